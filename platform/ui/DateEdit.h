#pragma once

#include <QDate>
#include <QLineEdit>
#include <QStringList>

namespace ui {

/// A date typed as dd/mm/yyyy into a mask, bound to nothing: it may be empty (it then shows
/// "  /  /    "), hold a real date, or hold a text that is no date ("31/02/2003", half typed).
class DateEdit final : public QLineEdit {
    Q_OBJECT
public:
    enum class State { Empty, Valid, Invalid };

    explicit DateEdit(QWidget* parent = nullptr);

    /// The text an empty date edit shows.
    static QString emptyText() { return QStringLiteral("  /  /    "); }

    State state() const;
    bool isEmpty() const { return state() == State::Empty; }
    /// The date read day/month/year; an invalid QDate unless the state is Valid.
    QDate date() const;
    /// Shows a date; a null or invalid date empties the edit.
    void setDate(const QDate& date);
    void clearDate() { setDate(QDate()); }

    /// Reads "dd/mm/yyyy" as a calendar date (year 1 to 9999, the day within its month); an
    /// invalid QDate for anything else. Nothing is carried over: 31/02 is no date.
    static QDate parse(const QString& text);
};

/// The checks of a period typed into two date edits, all run in this order; each names the
/// message constant to show:
///  1. "MSGINFPERIO" when either date is empty;
///  2. "ERRDTINVALI" when either date is not a real calendar date;
///  3. "ERRDTINVERT" when the last date is before the first.
/// An empty date counts as the first day of the date system (before any real date), so a
/// period with only its first date gives "MSGINFPERIO" then "ERRDTINVERT"; an invalid date takes
/// part in no comparison. An empty result is a valid period (equal dates are valid).
QStringList checkPeriod(const DateEdit& first, const DateEdit& last);

} // namespace ui
