#pragma once

// Data-aware choice controls: a check box, a combo box of fixed items, a combo box over a list
// dataset, and a group of radio buttons.

#include "platform/ui/FieldLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QStringList>

class QButtonGroup;

namespace db {
class DataSet;
}

namespace ui {

/// Checked when the column holds valueChecked ("S"), unchecked otherwise; writes "S" or "N".
class DBCheckBox final : public QCheckBox, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    void setValues(const QString& checked, const QString& unchecked);

private:
    QString m_checked = QStringLiteral("S");
    QString m_unchecked = QStringLiteral("N");
};

/// Fixed items; the column stores the chosen item's value (its text when no values are given).
/// An item whose value is null stands for an empty column ("Não Mencionado"). With typing
/// allowed the operator may also type a text that is no item: it is stored as typed, and an
/// emptied box stores null.
class DBComboBox final : public QComboBox, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool typingAllowed READ typingAllowed WRITE setTypingAllowed)
    Q_PROPERTY(bool sorted READ sorted WRITE setSorted)
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    /// The texts shown and, in the same order, the values stored (may be empty).
    void setItems(const QStringList& texts, const QVariantList& values = {});
    QStringList itemTexts() const;
    QVariant itemValue(int index) const;
    void setTypingAllowed(bool on);
    bool typingAllowed() const { return isEditable(); }
    /// Items in alphabetical order (each keeps its value).
    void setSorted(bool on);
    bool sorted() const { return m_sorted; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void show();
    void write();
    QVariantList m_values;  // one per item
    bool m_hasValues = false;
    bool m_sorted = false;
};

/// The rows of a list dataset: shows listField, stores keyField in the bound column.
class DBLookupComboBox final : public QComboBox, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void setList(db::DataSet* list, const QString& keyField, const QString& listField);
    /// Reads the list dataset again (after its table was edited).
    void reloadList();

private:
    void show();
    QPointer<db::DataSet> m_list;
    QString m_keyField, m_listField;
};

/// A group of radio buttons; the column stores the chosen button's value (its text when no
/// values are given).
class DBRadioGroup final : public QGroupBox, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    void setItems(const QStringList& texts, const QVariantList& values = {});
    int itemIndex() const;
    void setItemIndex(int index);

private:
    void show();
    QButtonGroup* m_group;
    QStringList m_texts;
    QVariantList m_values;
};

} // namespace ui
