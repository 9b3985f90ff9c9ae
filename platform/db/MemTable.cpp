/*
 * Collects column definitions while the table is closed. openCursor hands them to the dataset,
 * which is why adding a field to an open table throws.
 */
#include "platform/db/MemTable.h"

#include "platform/db/DbError.h"

namespace db {

void MemTable::addField(const QString& name, FieldType type, int size, bool required)
{
    if (isActive())
        throw DbError(dbText("Cannot add a field to an open table"));
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    d.required = required;
    m_defs.push_back(d);
}

void MemTable::clearFields()
{
    close();
    m_defs.clear();
}

void MemTable::openCursor() { setFieldDefs(m_defs); }

void MemTable::appendRecord(const QVariantList& values)
{
    append();
    try {
        // Values beyond the field count are ignored. A failing conversion or post cancels the
        // pending row before the error is rethrown.
        for (int i = 0; i < values.size() && i < fieldCount(); ++i)
            field(i).setValue(values[i]);
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

} // namespace db
