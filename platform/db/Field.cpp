/*
 * Reads, converts and formats the value of one result column. A Field keeps no value of its own:
 * it reads and writes through the FieldValueSource at its index, so the row lives in the query or
 * dataset. The getters turn that QVariant into a C++ type and throw through notValid when they
 * cannot. setValue refuses read-only fields, then runs convert to map any input, often typed text,
 * to the column's representation. Display text uses the field's format or decimals, and otherwise
 * formatValue.
 */
#include "platform/db/Field.h"

#include "platform/db/DbError.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace db {

namespace {

// Being noreturn lets callers end a switch branch or a failed parse without a return. The raw text
// and the kind name are stored on the error as well as the translated message.
[[noreturn]] void notValid(const QVariant& v, const QString& what, const QString& field)
{
    DbError error(DbError::Kind::InvalidValue,
                  dbText("'%1' is not a valid %2 value for field '%3'").arg(v.toString(), dbText(qPrintable(what)), field), field);
    error.setInvalidValue(v.toString(), what);
    throw error;
}

// Unknown counts as text, so convert keeps an empty string for it instead of turning it into null.
bool isTextual(FieldType t) { return t == FieldType::String || t == FieldType::Memo || t == FieldType::Unknown; }

/// A number as a display pattern asks: decimals after the point, at least as many digits
/// before it as the pattern has zeros there, thousands grouped with "," when the pattern groups.
QString formatNumber(double d, const QString& pattern)
{
    // Example: d = -1234.5 with "#,##0.00" gives point 5, two decimals and one required integer
    // digit, the single '0' before the point. "1234.50" is grouped to "1,234.50" and then signed
    // to "-1,234.50". A pattern with no '.' gets no decimals and counts the zeros along its whole
    // length.
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const int minimumDigits = int(pattern.left(point < 0 ? pattern.size() : point).count(QLatin1Char('0')));
    QString text = QString::number(std::abs(d), 'f', decimals);
    qsizetype end = text.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = text.size();
    // Pads the integer part: 0.5 with "00.0" gives "0.5", end 1 < 2, so the result is "00.5".
    if (end < minimumDigits) {
        text.prepend(QString(minimumDigits - end, QLatin1Char('0')));
        end = minimumDigits;
    }
    if (pattern.contains(QLatin1Char(',')))
        for (qsizetype i = end - 3; i > 0; i -= 3)
            text.insert(i, QLatin1Char(','));
    // The sign is added last so that padding and grouping see only digits. A value that rounds to
    // zero, such as -0.001 with "0.00", shows "0.00" with no minus.
    if (d < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

// Uses fixed, locale-independent forms: dates day/month/year, 24-hour times, and doubles with up
// to 15 significant digits, so 0.1 shows "0.1". Byte arrays are read as UTF-8 and an invalid
// variant gives an empty text.
QString formatValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Field::asString() const { return formatValue(value()); }

// A non-null value that QVariant cannot turn into an int, such as "abc", throws through notValid.
// asLargeInt and asDouble work the same way.
int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    if (!ok)
        notValid(v, QStringLiteral("integer"), name());
    return i;
}

qlonglong Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong i = v.toLongLong(&ok);
    if (!ok)
        notValid(v, QStringLiteral("integer"), name());
    return i;
}

double Field::asDouble() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        notValid(v, QStringLiteral("floating point"), name());
    return d;
}

// A typed date passes through, and a date-time loses its time. Null gives an invalid QDate.
// Anything else is read as text, so "10/05/1980" works and "31/02/2000" throws.
QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.isNull())
        return {};
    if (auto d = parseDayMonthYear(v.toString()))
        return *d;
    notValid(v, QStringLiteral("date"), name());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.isNull())
        return {};
    if (auto d = parseDayMonthYearTime(v.toString()))
        return *d;
    notValid(v, QStringLiteral("date"), name());
}

bool isNumeric(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::BigInt || t == FieldType::Float ||
           t == FieldType::Numeric;
}

int Field::displayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (type()) {
    case FieldType::String:
        // A text column is as wide as its declared size, held between 1 and 40: a size of 100
        // gives 40 and a size of 0 gives 1.
        return std::clamp(m_def.size, 1, 40);
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 19;
    case FieldType::Memo:
        return 40;
    default:
        return 10;
    }
}

FieldAlignment Field::alignment() const
{
    if (m_alignment)
        return *m_alignment;
    return isNumeric(type()) ? FieldAlignment::Right : FieldAlignment::Left;
}

QString Field::displayTextOf(const QVariant& v) const
{
    if (v.isNull())
        return {};
    const FieldType t = type();
    // A display format overrides everything else. Numbers treat it as a formatNumber pattern,
    // while dates and times treat it as a QDateTime format. On text or boolean columns it has no
    // effect.
    if (!m_displayFormat.isEmpty()) {
        if (isNumeric(t))
            return formatNumber(v.toDouble(), m_displayFormat);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(m_displayFormat);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(m_displayFormat);
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(m_displayFormat);
    }
    // With no format, Float and Numeric show m_displayDecimals fixed decimals, two unless set, so
    // 3.14159 shows "3.14". Setting -1 hands them to formatValue.
    if ((t == FieldType::Numeric || t == FieldType::Float) && m_displayDecimals >= 0)
        return QString::number(v.toDouble(), 'f', m_displayDecimals);
    return formatValue(v);
}

void Field::setValue(const QVariant& v)
{
    // Read-only is checked before conversion, so a lookup or calculated field refuses even a valid
    // value.
    if (isReadOnly())
        throw DbError(DbError::Kind::ReadOnlyField, dbText("Field '%1' cannot be modified").arg(displayLabel()), name());
    m_source->setFieldValue(m_index, convert(v, type(), name()));
}

QVariant Field::convert(const QVariant& v, FieldType type, const QString& fieldName)
{
    if (v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    // An empty text sent to a non-text column means null, so clearing a numeric or date control
    // empties the field instead of failing.
    if (isText && v.toString().isEmpty() && !isTextual(type))
        return {};
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(formatValue(v));
    case FieldType::SmallInt:
    case FieldType::Integer: {
        // Text is trimmed first, so " 42 " becomes 42. Other variant types rely on QVariant's own
        // conversion.
        const int i = isText ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
        if (!ok)
            notValid(v, QStringLiteral("integer"), fieldName);
        return QVariant(i);
    }
    case FieldType::BigInt: {
        const qlonglong i = isText ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            notValid(v, QStringLiteral("integer"), fieldName);
        return QVariant(i);
    }
    case FieldType::Float:
    case FieldType::Numeric: {
        double d = 0;
        if (isText) {
            QString t = v.toString().trimmed();
            // A decimal comma is accepted by turning it into a point: "3,5" becomes 3.5.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            d = t.toDouble(&ok);
        } else {
            d = v.toDouble(&ok);
        }
        if (!ok)
            notValid(v, QStringLiteral("floating point"), fieldName);
        return QVariant(d);
    }
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        if (auto d = parseDayMonthYear(v.toString()))
            return QVariant(*d);
        notValid(v, QStringLiteral("date"), fieldName);
    }
    case FieldType::DateTime: {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QVariant(v.toDate().startOfDay());
        if (auto d = parseDayMonthYearTime(v.toString()))
            return QVariant(*d);
        notValid(v, QStringLiteral("date"), fieldName);
    }
    case FieldType::Time: {
        if (v.typeId() == QMetaType::QTime)
            return v;
        // Seconds are optional: "9:30" fails the first pattern and is read as 09:30:00 by the
        // second.
        const QTime t = QTime::fromString(v.toString().trimmed(), QStringLiteral("h:mm:ss"));
        const QTime t2 = t.isValid() ? t : QTime::fromString(v.toString().trimmed(), QStringLiteral("h:mm"));
        if (!t2.isValid())
            notValid(v, QStringLiteral("time"), fieldName);
        return QVariant(t2);
    }
    case FieldType::Boolean:
        // Text never fails here. After trimming and upper-casing, only "1", "TRUE" and "S" are
        // true; anything else, such as "0", is false.
        if (isText) {
            const QString t = v.toString().trimmed().toUpper();
            return QVariant(t == QLatin1String("1") || t == QLatin1String("TRUE") || t == QLatin1String("S"));
        }
        return QVariant(v.toBool());
    case FieldType::Blob:
        return isText ? QVariant(v.toString().toUtf8()) : QVariant(v.toByteArray());
    case FieldType::Unknown:
        return v;
    }
    return v;
}

} // namespace db
