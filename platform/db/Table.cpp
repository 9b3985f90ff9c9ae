/*
 * Turns a table name, link fields and index fields into statement text for the DataSet base. Each
 * setter checks the names, closes the dataset and rebuilds the select at once. The update, delete
 * and refresh statements are built at the next open after the table name changes, from the primary
 * key and column metadata read in the dataset's own transaction. The insert text is rebuilt for
 * each posted row from the columns that hold a value, and its prepared statement is kept while
 * that text stays the same.
 */
#include "platform/db/Table.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/db/TableColumns.h"

#include <QRegularExpression>

namespace db {

Table::Table(QObject* parent) : DataSet(parent) {}

Table::~Table() = default;

void Table::checkIdentifiers(const QStringList& names)
{
    // Names become part of the statements: only plain identifiers are taken.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    // A name must be a letter followed by at most 62 letters, digits, '_' or '$', so quoted names
    // or names with spaces are refused before they reach any SQL text.
    for (const QString& name : names)
        if (!identifier.match(name).hasMatch())
            throw DbError(dbText("'%1' is not a valid name").arg(name));
}

void Table::setTableName(const QString& name)
{
    checkIdentifiers({name});
    close();
    // Upper-cased because the metadata readers take an unquoted, upper-case name.
    m_tableName = name.toUpper();
    m_built = false;
    // Key fields read from the previous table are dropped so the new table's own are read, while
    // key fields the program named are kept.
    if (m_keysFromTable) {
        setKeyFields({});
        m_keysFromTable = false;
    }
    rebuildSelect();
}

void Table::setMasterFields(const QStringList& detailFields, const QStringList& masterFields)
{
    const QStringList masters = masterFields.isEmpty() ? detailFields : masterFields;
    // Detail {IDC, LINE} with master {ID} fails here; an empty master list reuses the detail
    // names.
    if (masters.size() != detailFields.size())
        throw DbError(dbText("Each link field needs one master field"));
    checkIdentifiers(detailFields);
    checkIdentifiers(masters);
    close();
    m_detailFields = detailFields;
    m_masterFields = masters;
    rebuildSelect();
}

void Table::setIndexFieldNames(const QStringList& names)
{
    checkIdentifiers(names);
    close();
    m_indexFields = names;
    rebuildSelect();
}

void Table::rebuildSelect()
{
    if (m_tableName.isEmpty())
        return;
    QString sql = QStringLiteral("select * from ") + m_tableName;
    QStringList links;
    // Detail "idc" with master "id" gives "where IDC = :ID".
    for (qsizetype i = 0; i < m_detailFields.size(); ++i)
        links << m_detailFields[i].toUpper() + QStringLiteral(" = :") + m_masterFields[i].toUpper();
    if (!links.isEmpty())
        sql += QStringLiteral(" where ") + links.join(QStringLiteral(" and "));
    if (!m_indexFields.isEmpty())
        sql += QStringLiteral(" order by ") + m_indexFields.join(QStringLiteral(", ")).toUpper();
    setSelectSql(sql);
}

void Table::openCursor()
{
    // The metadata is read once per table name, not on every open.
    if (!m_built)
        buildStatements();
    DataSet::openCursor();
}

void Table::initNewRow()
{
    if (!master())
        return;
    for (qsizetype i = 0; i < m_detailFields.size(); ++i) {
        Field* mine = findField(m_detailFields[i]);
        Field* theirs = master()->findField(m_masterFields[i]);
        // Copied only when both fields exist and this one is a data field.
        if (mine && theirs && mine->isData())
            editBuffer()[size_t(mine->index())] = theirs->value();
    }
}

void Table::applyInsert()
{
    // Only the columns given a value: a null written explicitly would defeat the default.
    QStringList columns;
    for (int i = 0; i < dataFieldCount(); ++i) {
        const QString name = field(i).name();
        // A row with ID null and NAME set gives "insert into T (NAME) values (:NAME)", leaving ID
        // to its default or trigger.
        if (!m_computed.contains(name) && !editBuffer()[size_t(i)].isNull())
            columns << name;
    }
    QStringList values;
    for (const QString& c : columns)
        values << QLatin1Char(':') + c;
    const QString text = columns.isEmpty()
                             ? QStringLiteral("insert into %1 default values").arg(m_tableName)
                             : QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(m_tableName, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // A different column set needs a new statement; the same one reuses the prepared statement.
    if (text != m_insertText) {
        m_insert.reset();
        m_insertText = text;
    }
    runUpdate(m_insertText, m_insert, "insert");
}

void Table::buildStatements()
{
    if (m_tableName.isEmpty())
        throw DbError(dbText("Table name is missing"));
    m_primaryKey = readPrimaryKey(connection(), transaction(), m_tableName);

    const TableColumns table = readTableColumns(connection(), transaction(), m_tableName);
    if (table.names.isEmpty())
        throw DbError(dbText("Table '%1' does not exist").arg(m_tableName));
    m_computed = table.computed;

    Query columns(connection(), transaction());
    // "where 0 = 1" returns no rows, so preparing it gives the column types without reading data.
    columns.setSql(QStringLiteral("select * from ") + m_tableName + QStringLiteral(" where 0 = 1"));
    columns.prepare();
    QStringList keyCandidates;
    for (int i = 0; i < columns.fieldCount(); ++i) {
        const Field& f = columns.field(i);
        if (f.type() != FieldType::Memo && f.type() != FieldType::Blob && !m_computed.contains(f.name()))
            keyCandidates << f.name();
    }
    QStringList key = keyFields();
    checkIdentifiers(key);
    // The order of choice is the named key fields, then the primary key, then every column that is
    // not a blob, a memo or computed.
    if (key.isEmpty())
        key = m_primaryKey.isEmpty() ? keyCandidates : m_primaryKey;

    QStringList assignments, keyWhere, refreshWhere;
    for (const QString& n : table.names)
        if (!m_computed.contains(n))
            assignments << n + QStringLiteral(" = :") + n;
    for (const QString& k : key) {
        // "is not distinct from" also matches a null key value. The OLD_ parameters select the row
        // as it was before the edit, while refresh uses the current values.
        keyWhere << k.toUpper() + QStringLiteral(" is not distinct from :OLD_") + k.toUpper();
        refreshWhere << k.toUpper() + QStringLiteral(" is not distinct from :") + k.toUpper();
    }
    const QString where = keyWhere.join(QStringLiteral(" and "));
    // The insert text is dropped because the computed columns may have changed with the table.
    m_insertText.clear();
    m_insert.reset();
    setModifySql(QStringLiteral("update %1 set %2 where %3").arg(m_tableName, assignments.join(QStringLiteral(", ")), where));
    setDeleteSql(QStringLiteral("delete from %1 where %2").arg(m_tableName, where));
    setRefreshSql(QStringLiteral("select * from %1 where %2").arg(m_tableName, refreshWhere.join(QStringLiteral(" and "))));
    // Read keys are stored only when none were named, and the flag lets setTableName drop them
    // again.
    if (keyFields().isEmpty()) {
        setKeyFields(key);
        m_keysFromTable = true;
    }
    m_built = true;
}

} // namespace db
