#include "platform/db/Field.h"

#include "platform/db/DbError.h"

#include <QDateTime>

namespace db {

namespace {

[[noreturn]] void notValid(const QVariant& v, const QString& what, const QString& field)
{
    throw DbError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(v.toString(), what, field));
}

bool isTextual(FieldType t) { return t == FieldType::String || t == FieldType::Memo || t == FieldType::Unknown; }

} // namespace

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

QString Field::displayText() const
{
    const QVariant v = value();
    if ((type() == FieldType::Numeric || type() == FieldType::Float) && !v.isNull() && m_displayDecimals >= 0)
        return QString::number(v.toDouble(), 'f', m_displayDecimals);
    return formatValue(v);
}

void Field::setValue(const QVariant& v) { m_source->setFieldValue(m_index, convert(v, type(), name())); }

QVariant Field::convert(const QVariant& v, FieldType type, const QString& fieldName)
{
    if (v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    if (isText && v.toString().isEmpty() && !isTextual(type))
        return {};
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(formatValue(v));
    case FieldType::SmallInt:
    case FieldType::Integer: {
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
        const QTime t = QTime::fromString(v.toString().trimmed(), QStringLiteral("h:mm:ss"));
        const QTime t2 = t.isValid() ? t : QTime::fromString(v.toString().trimmed(), QStringLiteral("h:mm"));
        if (!t2.isValid())
            notValid(v, QStringLiteral("time"), fieldName);
        return QVariant(t2);
    }
    case FieldType::Boolean:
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
