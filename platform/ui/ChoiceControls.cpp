/*
 * Binds a check box, two kinds of combo box and a radio group to a column through FieldLink: each
 * control hands its link a show callback (the row's value into the control) and a write callback
 * (the control's choice into the field). An operator's choice goes through tryBeginEdit and then
 * writeTyped, and the control shows the row's value again when either is refused. Stored values
 * and item values are matched by comparing sameValue results in item order, the first match
 * winning. DBLookupComboBox fills its items from a list dataset, keeping each row's key as the
 * item's data.
 */
#include "platform/ui/ChoiceControls.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/FieldLink.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

namespace {

/// Compares a stored value with a choice's value as the column's text, so 1, "1" and 1.0 meet.
bool sameValue(const QVariant& stored, const QVariant& choice)
{
    // A null column matches only an item whose value is null, so such an item is the one shown for
    // an empty column.
    if (stored.isNull())
        return choice.isNull();
    return db::formatValue(stored) == db::formatValue(choice);
}

/// The operator chose something: into edit state and into the row at once; when the dataset
/// cannot be edited the control shows the row's value again.
void writeChoice(FieldLink* link, const std::function<void()>& showAgain)
{
    // Without this the control would keep showing a choice that never reached the row.
    if (!link->tryBeginEdit()) {
        showAgain();
        return;
    }
    // When writeTyped returns false the value was not stored, so the control goes back to the
    // row's value.
    if (!link->writeTyped())
        showAgain();
}

} // namespace

// ---------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent)
    : QCheckBox(parent), DataBound(new FieldLink(
                             this,
                             [this] {
                                 db::Field* f = m_link->field();
                                 // No field, or any text other than m_checked (empty, "N" or
                                 // anything else), shows unchecked.
                                 setChecked(f && f->asString() == m_checked);
                             },
                             [this] {
                                 if (db::Field* f = m_link->field())
                                     f->setAsString(isChecked() ? m_checked : m_unchecked);
                             }))
{
    connect(this, &QCheckBox::clicked, this, [this] {
        if (!m_link->tryBeginEdit()) {
            // The click has already toggled the box; toggling it back undoes the operator's change
            // when the row cannot be edited.
            setChecked(!isChecked());
            return;
        }
        m_link->setModified(true);
        m_link->writeTyped();
    });
}

void DBCheckBox::setValues(const QString& checked, const QString& unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
}

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent), DataBound(new FieldLink(this, [this] { show(); }, [this] { write(); }))
{
    // Only the editable branch marks the link modified itself; the fixed-item branch goes through
    // writeChoice.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        if (!isEditable())
            return writeChoice(m_link, [this] { show(); });
        // A choice from the list of an editable box: its text is what was "typed".
        if (m_link->tryBeginEdit()) {
            m_link->setModified(true);
            if (!m_link->writeTyped())
                show();
        } else {
            show();
        }
    });
}

void DBComboBox::setTypingAllowed(bool on)
{
    // Returning early keeps the textEdited connection below from being made twice on the same line
    // edit.
    if (on == isEditable())
        return;
    setEditable(on);
    if (on) {
        // Typed text is never added as a new item, so it stays free text and is stored as typed.
        setInsertPolicy(QComboBox::NoInsert);
        // The first keystroke starts the row's edit; the text itself reaches the field in write,
        // for instance on focus out.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (m_link->tryBeginEdit())
                m_link->setModified(true);
            else
                show();
        });
    }
    show();
}

void DBComboBox::setSorted(bool on)
{
    m_sorted = on;
    // Rebuilds the items from their current texts and values so the new order applies.
    setItems(itemTexts(), m_values);
}

void DBComboBox::setItems(const QStringList& texts, const QVariantList& values)
{
    QList<std::pair<QString, QVariant>> items;
    for (int i = 0; i < texts.size(); ++i)
        items.append({texts[i], i < values.size() ? values[i] : QVariant(texts[i])});
    if (m_sorted)
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    clear();
    m_values.clear();
    // Decides in write whether typing an item's text stores that item's value instead of the text.
    m_hasValues = !values.isEmpty();
    for (const auto& [text, value] : items) {
        addItem(text);
        m_values << value;
    }
    show();
}

QStringList DBComboBox::itemTexts() const
{
    QStringList l;
    for (int i = 0; i < count(); ++i)
        l << itemText(i);
    return l;
}

QVariant DBComboBox::itemValue(int index) const
{
    // Items a window added itself (addItem) store their text.
    if (index < 0 || index >= count())
        return {};
    // Items added with addItem have no entry in m_values, so their text is their value.
    return index < m_values.size() ? m_values[index] : QVariant(itemText(index));
}

void DBComboBox::show()
{
    db::Field* f = m_link->field();
    int index = -1;
    if (f) {
        const QVariant stored = f->value();
        for (int i = 0; i < count() && index < 0; ++i)
            if (sameValue(stored, itemValue(i)))
                index = i;
    }
    // An index of -1 leaves no item selected.
    setCurrentIndex(index);
    // Keeps free text that matches no item visible in an editable box.
    if (isEditable() && index < 0)
        setEditText(f ? f->displayText() : QString());
}

void DBComboBox::write()
{
    db::Field* f = m_link->field();
    if (!f)
        return;
    if (!isEditable()) {
        // With nothing selected the index is -1, itemValue returns a null QVariant and the column
        // becomes null.
        const int i = currentIndex();
        f->setValue(itemValue(i));
        return;
    }
    // Typing allowed: an item's text stores the item's value, any other text itself, and an
    // emptied box null.
    const QString typed = currentText();
    // Only an exact, case-sensitive match counts as choosing that item.
    const int i = findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0 && m_hasValues)
        f->setValue(itemValue(i));
    else if (typed.isEmpty())
        f->clear();
    else
        f->setAsString(typed);
}

void DBComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Whatever was typed or chosen reaches the row when focus leaves the box.
    m_link->writeTyped();
}

// ---------------------------------------------------------------- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), DataBound(new FieldLink(this, [this] { show(); }, [this] {
          if (db::Field* f = m_link->field())
              f->setValue(currentIndex() < 0 ? QVariant() : itemData(currentIndex()));
      }))
{
    setProperty(i18n::kItemsAreDataProperty, true);  // the rows of its list
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { writeChoice(m_link, [this] { show(); }); });
}

void DBLookupComboBox::setList(db::DataSet* list, const QString& keyField, const QString& listField)
{
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    reloadList();
}

void DBLookupComboBox::reloadList()
{
    clear();
    if (!m_list)
        return;
    // An open list is refreshed and a closed one opened; fetchAll then makes recordCount cover
    // every row.
    if (m_list->isActive())
        m_list->refresh();
    else
        m_list->open();
    m_list->fetchAll();
    db::Field& key = m_list->fieldByName(m_keyField);
    db::Field& text = m_list->fieldByName(m_listField);
    for (int row = 0; row < m_list->recordCount(); ++row)
        addItem(db::formatValue(m_list->valueAt(row, text.index())), m_list->valueAt(row, key.index()));
    show();
}

void DBLookupComboBox::show()
{
    db::Field* f = m_link->field();
    int index = -1;
    // A null column selects no item here, unlike DBComboBox, where an item with a null value
    // matches.
    if (f && !f->isNull())
        for (int i = 0; i < count() && index < 0; ++i)
            if (sameValue(f->value(), itemData(i)))
                index = i;
    setCurrentIndex(index);
}

// ---------------------------------------------------------------- DBRadioGroup

DBRadioGroup::DBRadioGroup(QWidget* parent)
    : QGroupBox(parent), DataBound(new FieldLink(this, [this] { show(); }, [this] {
          db::Field* f = m_link->field();
          const int i = itemIndex();
          if (!f || i < 0)
              return;
          // Same fallback as DBComboBox: a button with no given value stores its text.
          f->setValue(i < m_values.size() ? m_values[i] : QVariant(m_texts[i]));
      })),
      m_group(new QButtonGroup(this))
{
    // The layout belongs to the group box; setItems adds the buttons to it through layout().
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, [this] { writeChoice(m_link, [this] { show(); }); });
}

void DBRadioGroup::setItems(const QStringList& texts, const QVariantList& values)
{
    // The list is copied first because the loop removes buttons from the group.
    const auto old = m_group->buttons();
    for (QAbstractButton* b : old) {
        m_group->removeButton(b);
        delete b;
    }
    m_texts = texts;
    m_values = values;
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QRadioButton(texts[i], this);
        // Buttons are named after the group, e.g. a group "kind" gets "kind_item0", "kind_item1".
        b->setObjectName(objectName() + QStringLiteral("_item") + QString::number(i));
        layout()->addWidget(b);
        // The button's id is its item index, so checkedId returns the index, or -1 when none is
        // checked.
        m_group->addButton(b, i);
    }
    show();
}

int DBRadioGroup::itemIndex() const { return m_group->checkedId(); }

void DBRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while every button is cleared.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

void DBRadioGroup::show()
{
    db::Field* f = m_link->field();
    int index = -1;
    if (f && !f->isNull())
        for (int i = 0; i < m_texts.size() && index < 0; ++i)
            if (sameValue(f->value(), i < m_values.size() ? m_values[i] : QVariant(m_texts[i])))
                index = i;
    setItemIndex(index);
}

} // namespace ui
