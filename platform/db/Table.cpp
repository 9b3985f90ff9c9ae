#include "platform/db/Table.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace db {

void Table::setTableName(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!identifier.match(name).hasMatch())
        throw DbError(QStringLiteral("'%1' is not a valid table name").arg(name));
    close();
    m_tableName = name.toUpper();
    m_built = false;
    setSelectSql(QStringLiteral("select * from ") + m_tableName);
}

void Table::openCursor()
{
    if (!m_built)
        buildStatements();
    DataSet::openCursor();
}

void Table::buildStatements()
{
    if (m_tableName.isEmpty())
        throw DbError(QStringLiteral("Table name is missing"));
    Query pk(connection(), transaction());
    pk.setSql(QStringList{
        QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c"),
        QStringLiteral("join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"),
        QStringLiteral("where c.RDB$RELATION_NAME = :t and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        QStringLiteral("order by s.RDB$FIELD_POSITION")});
    pk.paramByName(QStringLiteral("t")).setAsString(m_tableName);
    m_primaryKey.clear();
    for (pk.open(); !pk.eof(); pk.next())
        m_primaryKey << pk.field(0).asString();
    pk.close();

    Query columns(connection(), transaction());
    columns.setSql(QStringLiteral("select * from ") + m_tableName + QStringLiteral(" where 0 = 1"));
    columns.prepare();
    QStringList names;
    QStringList keyCandidates;
    for (int i = 0; i < columns.fieldCount(); ++i) {
        const Field& f = columns.field(i);
        names << f.name();
        if (f.type() != FieldType::Memo && f.type() != FieldType::Blob)
            keyCandidates << f.name();
    }
    const QStringList key = m_primaryKey.isEmpty() ? keyCandidates : m_primaryKey;

    QStringList assignments, placeholders, keyWhere, refreshWhere;
    for (const QString& n : names) {
        assignments << n + QStringLiteral(" = :") + n;
        placeholders << QLatin1Char(':') + n;
    }
    for (const QString& k : key) {
        keyWhere << k + QStringLiteral(" is not distinct from :OLD_") + k;
        refreshWhere << k + QStringLiteral(" is not distinct from :") + k;
    }
    const QString where = keyWhere.join(QStringLiteral(" and "));
    setInsertSql(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(m_tableName, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
    setModifySql(QStringLiteral("update %1 set %2 where %3").arg(m_tableName, assignments.join(QStringLiteral(", ")), where));
    setDeleteSql(QStringLiteral("delete from %1 where %2").arg(m_tableName, where));
    setRefreshSql(QStringLiteral("select * from %1 where %2").arg(m_tableName, refreshWhere.join(QStringLiteral(" and "))));
    m_built = true;
}

} // namespace db
