#pragma once

// Data-aware text controls: each shows one column of the current row of its data source and
// writes what the operator types back into it (typing puts the dataset into edit state). A
// control the operator empties stores NULL, as the classic data-aware controls do: searches
// for an empty column ("is null") rely on it.

#include "platform/ui/FieldLink.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>

class QCalendarWidget;
class QFrame;

namespace ui {

/// One-line text of a column; its length is limited to the column's size.
class DBEdit : public QLineEdit, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBEdit(QWidget* parent = nullptr);
    /// Read-only whatever the dataset allows (a code the counter gives).
    void setAlwaysReadOnly(bool on);
    /// On: while bound to no data source and no field, the edit keeps what is typed, as a plain
    /// line edit does. Off (the default), an unbound data edit takes no typing.
    void setPlainWhenUnbound(bool on) { m_plainWhenUnbound = on; }

protected:
    FieldLink* link() const { return m_link; }
    /// Plain when unbound, and bound to nothing.
    bool actsPlain() const;
    bool m_alwaysReadOnly = false;
    bool m_plainWhenUnbound = false;
    virtual void showValue();
    virtual void writeValue();
    void focusOutEvent(QFocusEvent* e) override;
};

/// A date typed and shown as dd/mm/yyyy (eight digits are read as ddmmyyyy), with a button
/// that drops down a calendar. A null date shows an empty text; emptying the text stores null.
class DBDateEdit final : public DBEdit {
    Q_OBJECT
    Q_PROPERTY(QString calendarTitle READ calendarTitle WRITE setCalendarTitle)
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    /// The title over the dropped-down calendar as the window set it; empty: the control's own
    /// title ("Selecione uma Data"), in the interface language.
    QString calendarTitle() const { return m_calendarTitle; }
    void setCalendarTitle(const QString& title) { m_calendarTitle = title; }
    /// The button that drops the calendar down.
    QWidget* calendarButton() const;
    /// The calendar while dropped down; null otherwise.
    QCalendarWidget* calendar() const;
    /// The date the text stands for; nullopt when empty, throws DbError when it is no date.
    std::optional<QDate> typedDate() const;

protected:
    void showValue() override;
    void writeValue() override;

private:
    void dropDownCalendar();
    void pickDate(const QDate& date);
    QString shownCalendarTitle() const;
    QString m_calendarTitle;
    QAction* m_calendarAction;
    QFrame* m_popup = nullptr;
};

/// Multi-line text of a column (memos). Tab moves to the next control as in every other
/// control (Ctrl+Tab types a tab); Enter starts a new line.
class DBMemo final : public QPlainTextEdit, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
public:
    explicit DBMemo(QWidget* parent = nullptr);
    /// At most this many characters (0: no limit, or the column's size for a text column).
    void setMaxLength(int characters);
    int maxLength() const;
    /// Read-only whatever the dataset allows (a memo that only shows).
    void setAlwaysReadOnly(bool on);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showValue();
    void enforceMaxLength();
    bool m_showing = false;
    bool m_alwaysReadOnly = false;
    int m_maxLength = 0;
};

/// The value of a column as a label.
class DBText final : public QLabel, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBText(QWidget* parent = nullptr);
};

} // namespace ui
