/*
 * Reads column and primary-key metadata from the system tables for one table, with the table name
 * passed as a parameter. It also finds, by pattern, the table that an INSERT or UPDATE text writes
 * to.
 */
#include "platform/db/TableColumns.h"

#include "platform/db/Query.h"

#include <QRegularExpression>

namespace db {

TableColumns readTableColumns(Connection* connection, Transaction* transaction, const QString& table)
{
    Query q(connection, transaction);
    q.setSql(QStringList{
        QStringLiteral("select trim(rf.RDB$FIELD_NAME),"),
        QStringLiteral("  coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0),"),
        QStringLiteral("  iif(rf.RDB$DEFAULT_SOURCE is null and f.RDB$DEFAULT_SOURCE is null, 0, 1),"),
        QStringLiteral("  iif(f.RDB$COMPUTED_BLR is null, 0, 1)"),
        QStringLiteral("from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"),
        QStringLiteral("where rf.RDB$RELATION_NAME = :t order by rf.RDB$FIELD_POSITION")});
    q.paramByName(QStringLiteral("t")).setAsString(table);
    TableColumns out;
    for (q.open(); !q.eof(); q.next()) {
        const QString name = q.field(0).asString();
        out.names << name;
        // A column is required when it is NOT NULL and neither it nor its domain has a default. A
        // NOT NULL column with DEFAULT 0 is therefore not required.
        if (q.field(1).asInteger() != 0 && q.field(2).asInteger() == 0)
            out.required.insert(name);
        // A computed column is one whose domain carries computed BLR.
        if (q.field(3).asInteger() != 0)
            out.computed.insert(name);
    }
    return out;
}

QStringList readPrimaryKey(Connection* connection, Transaction* transaction, const QString& table)
{
    Query pk(connection, transaction);
    pk.setSql(QStringList{
        QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c"),
        QStringLiteral("join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"),
        QStringLiteral("where c.RDB$RELATION_NAME = :t and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        QStringLiteral("order by s.RDB$FIELD_POSITION")});
    pk.paramByName(QStringLiteral("t")).setAsString(table);
    QStringList key;
    for (pk.open(); !pk.eof(); pk.next())
        key << pk.field(0).asString();
    return key;
}

QString tableWrittenBy(const QString& sql)
{
    static const QRegularExpression statement(
        QStringLiteral(R"(^\s*(?:insert\s+into|update(?:\s+or\s+insert\s+into)?)\s+("[^"]+"|[A-Za-z][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = statement.match(sql);
    if (!m.hasMatch())
        return {};
    const QString name = m.captured(1);
    // 'insert into clientes' gives CLIENTES, while 'update "Mix" set' gives Mix with its case kept
    // and quotes removed.
    return name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name.toUpper();
}

} // namespace db
