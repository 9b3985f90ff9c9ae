/*
 * Binds Qt text controls to one column of a dataset through a FieldLink given two callbacks, one
 * showing the field's value and one writing the control's text into it. Operator typing asks the
 * link to begin an edit and marks it modified, or puts the shown value back when no edit can
 * begin. The text is written on focus loss, for a line edit also on Enter, and when a calendar
 * date is picked. Empty text stores null through writeText. The date edit adds parsing and a
 * calendar popup, the memo a length limit.
 */
#include "platform/ui/DataControls.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/ui/FieldLink.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

/// The limit a column's size puts on typed text; 0 when it puts none.
int columnLimit(const db::Field* f)
{
    // Only string columns with a positive size give a limit: size 20 yields 20, while a memo or a
    // size of 0 yields 0.
    return (f && f->type() == db::FieldType::String && f->def().size > 0) ? f->def().size : 0;
}

/// Writes typed text into a column; an emptied control stores null.
void writeText(db::Field* f, const QString& text)
{
    if (text.isEmpty())
        f->clear();
    else
        f->setAsString(text);
}

} // namespace

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), DataBound(new FieldLink(this, [this] { showValue(); }, [this] { writeValue(); }))
{
    // textEdited comes only from operator edits, not from setText, so showValue's own setText
    // never reaches this handler.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (actsPlain())
            return;  // the text is the edit's own
        if (m_link->tryBeginEdit())
            m_link->setModified(true);
        else
            showValue();  // nothing to edit: the typed text does not stay
    });
    connect(this, &QLineEdit::returnPressed, m_link, &FieldLink::writeTyped);
}

void DBEdit::setAlwaysReadOnly(bool on)
{
    m_alwaysReadOnly = on;
    setReadOnly(on || !m_link->field());
}

// All three must hold: the plain flag on, no data source and an empty data field name.
bool DBEdit::actsPlain() const { return m_plainWhenUnbound && !m_link->dataSource() && m_link->dataField().isEmpty(); }

void DBEdit::showValue()
{
    if (actsPlain()) {
        setReadOnly(m_alwaysReadOnly);
        return;
    }
    db::Field* f = m_link->field();
    setReadOnly(m_alwaysReadOnly || !f);
    if (const int limit = columnLimit(f))
        setMaxLength(limit);
    setText(f ? f->displayText() : QString());
}

void DBEdit::writeValue()
{
    if (db::Field* f = m_link->field())
        writeText(f, text());
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    m_link->writeTyped();
}

// ---------------------------------------------------------------- DBDateEdit

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent)
{
    // Allows up to ten digits, slashes and spaces, enough for dd/mm/yyyy; whether they form a date
    // is checked only by typedDate.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/ ]{0,10}")), this));
    m_calendarAction = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_calendarAction->setObjectName(QStringLiteral("calendarButton"));
    connect(m_calendarAction, &QAction::triggered, this, &DBDateEdit::dropDownCalendar);
}

QWidget* DBDateEdit::calendarButton() const
{
    // The action's associated objects include this line edit and the button Qt made for the
    // action; the first other widget is returned.
    const auto widgets = m_calendarAction->associatedObjects();
    for (QObject* o : widgets)
        if (auto* w = qobject_cast<QWidget*>(o); w && w != this)
            return w;
    return nullptr;
}

QCalendarWidget* DBDateEdit::calendar() const
{
    return (m_popup && m_popup->isVisible()) ? m_popup->findChild<QCalendarWidget*>() : nullptr;
}

std::optional<QDate> DBDateEdit::typedDate() const
{
    QString t = text().trimmed();
    // remove changes t itself, so later checks see the text without spaces, and a text of only the
    // two slashes counts as empty.
    if (t.remove(QLatin1Char(' ')).isEmpty() || t == QLatin1String("//"))
        return std::nullopt;
    // Eight characters with no slash are cut into 2, 2 and the rest, so ddmmyyyy becomes
    // dd/mm/yyyy.
    if (t.size() == 8 && !t.contains(QLatin1Char('/')))
        t = t.left(2) + QLatin1Char('/') + t.mid(2, 2) + QLatin1Char('/') + t.mid(4);
    const auto d = db::parseDayMonthYear(t);
    if (!d)
        throw db::DbError(QCoreApplication::translate("ui", "'%1' não é uma data válida").arg(text()));
    return d;
}

void DBDateEdit::showValue()
{
    db::Field* f = link()->field();
    setReadOnly(m_alwaysReadOnly || !f);
    m_calendarAction->setEnabled(!isReadOnly());
    const QDate d = f ? f->asDate() : QDate();
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void DBDateEdit::writeValue()
{
    db::Field* f = link()->field();
    if (!f)
        return;
    // A text that is no date throws out of here before the field is changed.
    const std::optional<QDate> d = typedDate();
    if (d)
        f->setAsDate(*d);
    else
        f->clear();
}

void DBDateEdit::dropDownCalendar()
{
    if (isReadOnly())
        return;
    // Built on the first drop-down and kept as a child of this edit for later ones; Qt::Popup
    // hides it on a click outside.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(2, 2, 2, 2);
        auto* title = new QLabel(m_popup);
        title->setObjectName(QStringLiteral("calendarTitle"));
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto* calendar = new QCalendarWidget(m_popup);
        calendar->setObjectName(QStringLiteral("calendar"));
        calendar->setGridVisible(true);
        layout->addWidget(calendar);
        connect(calendar, &QCalendarWidget::activated, this, &DBDateEdit::pickDate);
        connect(calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pickDate);
    }
    m_popup->findChild<QLabel*>(QStringLiteral("calendarTitle"))->setText(shownCalendarTitle());
    auto* calendar = m_popup->findChild<QCalendarWidget*>();
    std::optional<QDate> shown;
    try {
        shown = typedDate();
    } catch (const db::DbError&) {
        // A half-typed date: the calendar opens on today.
    }
    calendar->setSelectedDate(shown.value_or(QDate::currentDate()));
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

QString DBDateEdit::shownCalendarTitle() const
{
    // Looked up each time it drops down: the language may have changed since the last time.
    return m_calendarTitle.isEmpty() ? QCoreApplication::translate("ui", "Selecione uma Data") : m_calendarTitle;
}

void DBDateEdit::pickDate(const QDate& date)
{
    if (m_popup)
        m_popup->hide();
    // When no edit can begin, the pick is dropped and the field's value is shown again; otherwise
    // the date is written at once, not at focus loss.
    if (!m_link->tryBeginEdit())
        return showValue();
    setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    m_link->setModified(true);
    m_link->writeTyped();
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), DataBound(new FieldLink(this, [this] { showValue(); }, [this] {
          if (db::Field* f = m_link->field())
              writeText(f, toPlainText());
      }))
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for setPlainText and for enforceMaxLength's own removal;
        // m_showing makes the handler skip those.
        if (m_showing)
            return;
        // The text is cut to the limit before the edit begins, so what gets marked modified
        // already fits.
        enforceMaxLength();
        if (m_link->tryBeginEdit())
            m_link->setModified(true);
        else
            showValue();
    });
}

void DBMemo::setMaxLength(int characters)
{
    // Negative values count as 0, and the current text is cut to the new limit at once.
    m_maxLength = std::max(0, characters);
    enforceMaxLength();
}

int DBMemo::maxLength() const { return m_maxLength > 0 ? m_maxLength : columnLimit(m_link->field()); }

void DBMemo::setAlwaysReadOnly(bool on)
{
    m_alwaysReadOnly = on;
    setReadOnly(on || !m_link->field());
}

void DBMemo::showValue()
{
    m_showing = true;
    db::Field* f = m_link->field();
    setReadOnly(m_alwaysReadOnly || !f);
    setPlainText(f ? f->asString() : QString());
    m_showing = false;
}

void DBMemo::enforceMaxLength()
{
    const int limit = maxLength();
    const int excess = limit > 0 ? toPlainText().size() - limit : 0;
    if (excess <= 0)
        return;
    // What was just typed or pasted ends at the cursor: the characters that do not fit go.
    const bool wasShowing = m_showing;
    m_showing = true;
    QTextCursor cursor = textCursor();
    // With limit 10 and 13 characters: a paste of 3 ending at cursor 5 removes positions 2 to 5;
    // with the cursor at 1, end becomes 13 and the last 3 characters go.
    const int end = cursor.position() >= excess ? cursor.position() : limit + excess;  // else: the end
    cursor.setPosition(end - excess);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    // The flag is put back as it was, not cleared, so a caller already inside a guarded section
    // keeps it.
    m_showing = wasShowing;
}

void DBMemo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
        // Ctrl+Tab types a tab only when the memo is editable, and it is consumed either way, so
        // it never moves focus.
        if (!isReadOnly())
            insertPlainText(QStringLiteral("\t"));
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    m_link->writeTyped();
}

// ---------------------------------------------------------------- DBText

DBText::DBText(QWidget* parent)
    : QLabel(parent), DataBound(new FieldLink(
                          this,
                          [this] {
                              // Shows the field's display text; the write callback after this one
                              // does nothing, as a label takes no typing.
                              db::Field* f = m_link->field();
                              setText(f ? f->displayText() : QString());
                          },
                          [] {}))
{
}

} // namespace ui
