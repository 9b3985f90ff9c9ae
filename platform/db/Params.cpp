/*
 * Holds statement parameters. Each Param takes its data type from the last value assigned, through
 * fieldTypeOf, unless that type is set explicitly. Params keeps the list ordered and
 * case-insensitive, and reset rebuilds it when the statement text changes.
 */
#include "platform/db/Params.h"

#include "platform/db/DbError.h"

#include <QDateTime>

namespace db {

FieldType fieldTypeOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldType::String;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        // Unsigned and long types map to the next wider signed kind, so an unsigned int value does
        // not have to fit Integer.
        return FieldType::BigInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

void Param::setValue(const QVariant& v)
{
    m_value = v;
    // Only an untyped, invalid QVariant leaves the data type alone. This means clear() and an
    // empty QVariant keep an explicitly set type.
    if (!v.isNull() || v.typeId() != QMetaType::UnknownType)
        m_dataType = fieldTypeOf(v);
}

// A null QString is replaced by an empty one, so this setter always stores a text.
void Param::setAsString(const QString& v) { setValue(QVariant(v.isNull() ? QString(QLatin1String("")) : v)); }
void Param::setAsInteger(int v) { setValue(QVariant(v)); }
void Param::setAsSmallInt(int v)
{
    // Bypasses setValue, because an int QVariant would make the type Integer.
    m_value = QVariant(v);
    m_dataType = FieldType::SmallInt;
}
void Param::setAsDouble(double v) { setValue(QVariant(v)); }
void Param::setAsDate(const QDate& v) { setValue(QVariant(v)); }
void Param::setAsDateTime(const QDateTime& v) { setValue(QVariant(v)); }

QString Param::asString() const
{
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return m_value.toString();
}

Param* Params::find(const QString& name)
{
    for (auto& p : m_items)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

// The const overload reuses the non-const search, so both share one loop.
const Param* Params::find(const QString& name) const { return const_cast<Params*>(this)->find(name); }

Param& Params::byName(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    throw DbError(dbText("Parameter '%1' not found").arg(name));
}

void Params::reset(const QStringList& names)
{
    std::vector<std::unique_ptr<Param>> items;
    for (const QString& n : names) {
        // Existing Param objects are moved into the new list, so their values and explicit data
        // types survive. Slots already moved out are null, and the p check skips them.
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) {
            return p && p->name().compare(n, Qt::CaseInsensitive) == 0;
        });
        if (it != m_items.end())
            items.push_back(std::move(*it));
        else
            items.push_back(std::make_unique<Param>(n));
    }
    m_items = std::move(items);
}

void Params::clearValues()
{
    for (auto& p : m_items)
        p->clear();
}

} // namespace db
