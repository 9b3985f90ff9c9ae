/*
 * Parses dates typed by the operator. Both public functions call parse, which tries day/month/year
 * first and then ISO year-month-day. It validates the date and any time through QDate and QTime
 * before either function splits off the date or combines the two.
 */
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QRegularExpression>

namespace db {

namespace {

struct DateParts {
    QDate date;
    QTime time;
};

std::optional<DateParts> parse(const QString& input)
{
    const QString text = input.trimmed();
    // The separator is captured, and \2 requires the same one again, so "10/05/1980" matches and
    // "10/05-1980" does not. The year must have exactly four digits.
    static const QRegularExpression dmy(
        QStringLiteral(R"(^(\d{1,2})([/.\-])(\d{1,2})\2(\d{4})(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,4}))?)?)?$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,4}))?)?)?$)"));
    int d = 0, m = 0, y = 0, timeGroup = 0;
    QRegularExpressionMatch match = dmy.match(text);
    if (match.hasMatch()) {
        d = match.captured(1).toInt();
        m = match.captured(3).toInt();
        y = match.captured(4).toInt();
        // timeGroup is the capture index of the hour: 5 here and 4 in the ISO pattern. Minutes,
        // seconds and fraction follow at the same offsets.
        timeGroup = 5;
    } else {
        match = iso.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
        timeGroup = 4;
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (!match.captured(timeGroup).isEmpty()) {
        QString frac = match.captured(timeGroup + 3);
        // The fraction is padded, then cut to milliseconds: ".5" becomes 500 ms and ".1234"
        // becomes 123.
        const int ms = frac.isEmpty() ? 0 : (frac + QStringLiteral("000")).left(3).toInt();
        time = QTime(match.captured(timeGroup).toInt(), match.captured(timeGroup + 1).toInt(),
                     match.captured(timeGroup + 2).toInt(), ms);
        if (!time.isValid())
            return std::nullopt;
    }
    return DateParts{date, time};
}

} // namespace

std::optional<QDate> parseDayMonthYear(const QString& text)
{
    const auto p = parse(text);
    if (!p)
        return std::nullopt;
    return p->date;
}

std::optional<QDateTime> parseDayMonthYearTime(const QString& text)
{
    const auto p = parse(text);
    if (!p)
        return std::nullopt;
    return QDateTime(p->date, p->time);
}

} // namespace db
