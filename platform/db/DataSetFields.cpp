// The fields of a DataSet: finding them, and the lookup and calculated fields the program adds.

#include "platform/db/DataSet.h"

#include "platform/db/DbError.h"

namespace db {

namespace {

/// Codes compare as numbers when both are numbers (a SMALLINT code against an int list key).
bool codesEqual(const QVariant& a, const QVariant& b)
{
    // Null never equals anything, not even another null, so a row with no code gets no lookup
    // text.
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const qlonglong na = a.toLongLong(&okA);
    const qlonglong nb = b.toLongLong(&okB);
    // Values compare as numbers only when neither one is a QString. For example, a SMALLINT 3
    // against a qlonglong 3 gives 3 == 3. A string on either side falls back to comparing
    // formatted text.
    const bool numbers = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numbers && okA && okB)
        return na == nb;
    return formatValue(a) == formatValue(b);
}

} // namespace

// ---------------------------------------------------------------- fields

Field* DataSet::findField(const QString& name) const
{
    // The first field whose name matches without regard to case wins.
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DbError(dbText("%1: Field '%2' not found").arg(objectName(), name));
}

// The new field's index is its position in m_fields, and m_extras grows alongside it. extraValue
// relies on this and finds an extra field's entry at column minus m_dataFieldCount. A duplicate
// name throws before anything is added.
Field& DataSet::addExtraField(FieldDef def, FieldKind kind, ExtraField extra)
{
    if (findField(def.name))
        throw DbError(dbText("%1: there is a field '%2' already").arg(objectName(), def.name));
    m_fields.push_back(std::make_unique<Field>(this, int(m_fields.size()), std::move(def), kind));
    m_extras.push_back(std::move(extra));
    // Views of an open dataset are reset so that they pick up the added column.
    if (!m_controlsDisabled && isActive())
        emit rowsReset();
    return *m_fields.back();
}

// The text comes from another DataSet, matching its listKeyField against this row's keyField.
Field& DataSet::addLookupField(const QString& name, const QString& keyField, DataSet* list,
                               const QString& listKeyField, const QString& listResultField, int displayWidth)
{
    FieldDef def;
    def.name = name;
    def.type = FieldType::String;
    ExtraField x;
    x.keyField = keyField;
    x.list = list;
    x.listKeyField = listKeyField;
    x.listResultField = listResultField;
    Field& f = addExtraField(def, FieldKind::Lookup, std::move(x));
    f.setDisplayWidth(displayWidth);
    return f;
}

// The text comes from a fixed list of code and text pairs, and the first matching code wins.
Field& DataSet::addLookupField(const QString& name, const QString& keyField,
                               const QList<QPair<QVariant, QString>>& codes, int displayWidth)
{
    FieldDef def;
    def.name = name;
    def.type = FieldType::String;
    ExtraField x;
    x.keyField = keyField;
    x.codes = codes;
    Field& f = addExtraField(def, FieldKind::Lookup, std::move(x));
    f.setDisplayWidth(displayWidth);
    return f;
}

Field& DataSet::addCalculatedField(const QString& name, FieldType type, Calculation calculation, int size)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    ExtraField x;
    x.calculation = std::move(calculation);
    return addExtraField(def, FieldKind::Calculated, std::move(x));
}

// Scans rows from the first one onward, fetching 256 more each time the read rows run out. It
// returns empty when nothing matches once every row has been read.
QVariant DataSet::lookup(const QString& keyField, const QVariant& key, const QString& resultField)
{
    if (!isActive() || key.isNull())
        return {};
    const int k = fieldByName(keyField).index();
    const int r = fieldByName(resultField).index();
    for (int row = 0;; ++row) {
        if (row >= recordCount() && fetchMore(256) == 0)
            return {};
        if (codesEqual(valueAt(row, k), key))
            return valueAt(row, r);
    }
}

// A calculation takes precedence. Otherwise the key must be a data field with a non-null value,
// and a list DataSet is consulted before the fixed codes.
QVariant DataSet::extraValue(int row, int column) const
{
    const ExtraField& x = m_extras[size_t(column - m_dataFieldCount)];
    if (x.calculation)
        return x.calculation(*this, row);
    const Field* key = findField(x.keyField);
    if (!key || !key->isData())
        return {};
    const QVariant code = rowValue(row, key->index());
    if (code.isNull())
        return {};
    if (x.list)
        return x.list->lookup(x.listKeyField, code, x.listResultField);
    for (const auto& [c, text] : x.codes)
        if (codesEqual(code, c))
            return text;
    return {};
}

} // namespace db
