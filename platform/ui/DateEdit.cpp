#include "platform/ui/DateEdit.h"

#include <optional>

namespace ui {

namespace {

/// The day the date system counts from: an empty date edit stands for it in comparisons.
const QDate kDayZero(1899, 12, 30);

bool isBlankMask(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/'))
            return false;
    return true;
}

/// The date a period check compares, or nothing for an invalid date.
std::optional<QDate> comparable(const DateEdit& edit)
{
    switch (edit.state()) {
    case DateEdit::State::Empty:
        return kDayZero;
    case DateEdit::State::Valid:
        return edit.date();
    case DateEdit::State::Invalid:
        break;
    }
    return std::nullopt;
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    // A blank stands for each position not yet typed, so an empty edit reads "  /  /    ".
    setInputMask(QStringLiteral("99/99/9999; "));
}

DateEdit::State DateEdit::state() const
{
    const QString t = text();
    if (isBlankMask(t))
        return State::Empty;
    return parse(t).isValid() ? State::Valid : State::Invalid;
}

QDate DateEdit::date() const
{
    return parse(text());
}

void DateEdit::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

QDate DateEdit::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString p = parts[i];
        if (p.size() != (i == 2 ? 4 : 2))
            return {};
        for (QChar c : p)
            if (!c.isDigit())
                return {};
        values[i] = p.toInt();
    }
    const int day = values[0], month = values[1], year = values[2];
    if (year < 1 || year > 9999)
        return {};
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

QStringList checkPeriod(const DateEdit& first, const DateEdit& last)
{
    QStringList messages;
    if (first.isEmpty() || last.isEmpty())
        messages << QStringLiteral("MSGINFPERIO");
    if (first.state() == DateEdit::State::Invalid || last.state() == DateEdit::State::Invalid)
        messages << QStringLiteral("ERRDTINVALI");
    const std::optional<QDate> from = comparable(first);
    const std::optional<QDate> to = comparable(last);
    if (from && to && *to < *from)
        messages << QStringLiteral("ERRDTINVERT");
    return messages;
}

} // namespace ui
