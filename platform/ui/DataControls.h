#pragma once

// Data-aware text controls: each shows one column of the current row of its data source and
// writes what the operator types back into it (typing puts the dataset into edit state).

#include "platform/ui/FieldLink.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

/// One-line text of a column; its length is limited to the column's size.
class DBEdit : public QLineEdit, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBEdit(QWidget* parent = nullptr);
    /// Read-only whatever the dataset allows (a code the counter gives).
    void setAlwaysReadOnly(bool on);

protected:
    FieldLink* link() const { return m_link; }
    bool m_alwaysReadOnly = false;
    virtual void showValue();
    virtual void writeValue();
    void focusOutEvent(QFocusEvent* e) override;

private:
};

/// A date typed and shown as dd/mm/yyyy; an empty date shows "  /  /    " and stores null.
class DBDateEdit final : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    static QString emptyText() { return QStringLiteral("  /  /    "); }

protected:
    void showValue() override;
    void writeValue() override;
};

/// Multi-line text of a column (memos).
class DBMemo final : public QPlainTextEdit, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBMemo(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool m_showing = false;
};

/// The value of a column as a label.
class DBText final : public QLabel, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBText(QWidget* parent = nullptr);

private:
};

} // namespace ui
