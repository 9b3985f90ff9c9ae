/*
 * Manages the program's operators as users of the database server, through a connection of its
 * administrator. Each name is checked and put in capitals before it is written into statements,
 * because the server's user commands take no parameters. `addOperator`, `removeOperator` and
 * `setOperatorRole` each build a list of statements and hand it to `execute`, which runs the whole
 * list in one transaction. `rolesOf` and `listOperators` read role membership (privilege 'M') from
 * `RDB$USER_PRIVILEGES`, and both look only at the two roles named here.
 */
#include "schema/Operators.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace schema {

namespace {

// These names also appear written out in the SQL of `rolesOf` and `listOperators`, so renaming a
// role means changing it in all three places.
const QString kReadWriteRole = QStringLiteral("KORVANE_OPERADOR");
const QString kReadOnlyRole = QStringLiteral("KORVANE_CONSULTA");

/// The name as the server keeps it, after checking it: it is written into statements that take
/// no parameters (the server's user management is DDL).
QString checkedName(const QString& name)
{
    if (!isOperatorName(name))
        throw db::DbError(QStringLiteral("'%1' is not an operator's name: a letter, then letters, digits or '_', at most 31").arg(name));
    // The server keeps plain user names in capitals, and `rolesOf` compares `RDB$USER` with this
    // text, so "ana_1" must become "ANA_1".
    return name.toUpper();
}

// Makes a SQL string literal by doubling each single quote: o'k becomes 'o''k'.
QString quoted(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Runs the statements in order and commits only after the last one, so an error in any statement
// stops the loop before the commit. Parameter checking is off because these statements carry no
// parameters.
void execute(db::Connection& administrator, const QStringList& statements)
{
    db::Transaction transaction(&administrator);
    db::Query query(&administrator, &transaction);
    query.setParamCheck(false);
    for (const QString& statement : statements) {
        query.setSql(statement);
        query.execSql();
        query.unprepare();
    }
    transaction.commit();
}

/// The program's roles the user holds.
QStringList rolesOf(db::Connection& administrator, const QString& user)
{
    // Uses a separate transaction, committed here. `TRIM` removes the padding of the fixed-width
    // system columns so the names compare equal to the role constants.
    db::Transaction transaction(&administrator);
    db::Query query(&administrator, &transaction);
    query.setSql(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :U AND "
                                "RDB$PRIVILEGE = 'M' AND RDB$RELATION_NAME IN ('KORVANE_OPERADOR', 'KORVANE_CONSULTA')"));
    query.paramByName(QStringLiteral("U")).setAsString(user);
    QStringList roles;
    for (query.open(); !query.eof(); query.next())
        roles << query.field(0).asString();
    query.close();
    transaction.commit();
    return roles;
}

// Makes one REVOKE for each program role the user holds. A user with no role gives an empty list,
// so the callers only drop the user or only grant the role.
QStringList revocations(db::Connection& administrator, const QString& user)
{
    QStringList statements;
    for (const QString& role : rolesOf(administrator, user))
        statements << QStringLiteral("REVOKE %1 FROM %2").arg(role, user);
    return statements;
}

} // namespace

QString roleName(OperatorRole role) { return role == OperatorRole::ReadWrite ? kReadWriteRole : kReadOnlyRole; }

bool isOperatorName(const QString& name)
{
    // One letter plus at most 30 more gives 31 characters in all: "a1" matches, while "1a" and a
    // 32-character name do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return plain.match(name).hasMatch();
}

void addOperator(db::Connection& administrator, const QString& name, const QString& password, OperatorRole role)
{
    const QString user = checkedName(name);
    if (password.isEmpty())
        throw db::DbError(QStringLiteral("An operator needs a password"));
    // Creating the user and granting the role run in one transaction.
    execute(administrator, {QStringLiteral("CREATE USER %1 PASSWORD %2").arg(user, quoted(password)),
                            QStringLiteral("GRANT %1 TO %2").arg(roleName(role), user)});
}

void removeOperator(db::Connection& administrator, const QString& name)
{
    const QString user = checkedName(name);
    // The roles are read first in their own transaction. The revocations and the DROP USER then
    // commit together.
    execute(administrator, revocations(administrator, user) << QStringLiteral("DROP USER %1").arg(user));
}

void setOperatorRole(db::Connection& administrator, const QString& name, OperatorRole role)
{
    const QString user = checkedName(name);
    // Revokes every program role and then grants the one asked for, so a user moved from read-only
    // to read-write ends up holding only the read-write role.
    execute(administrator, revocations(administrator, user) << QStringLiteral("GRANT %1 TO %2").arg(roleName(role), user));
}

QList<OperatorEntry> listOperators(db::Connection& administrator)
{
    db::Transaction transaction(&administrator);
    db::Query query(&administrator, &transaction);
    // The subquery `FIRST 1` gives at most one role per user. The administrator account is left
    // out, and the rows are ordered by name.
    query.setSql(QStringLiteral(
        "SELECT TRIM(U.SEC$USER_NAME), (SELECT FIRST 1 TRIM(P.RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES P "
        "WHERE P.RDB$USER = U.SEC$USER_NAME AND P.RDB$PRIVILEGE = 'M' AND "
        "P.RDB$RELATION_NAME IN ('KORVANE_OPERADOR', 'KORVANE_CONSULTA')) "
        "FROM SEC$USERS U WHERE U.SEC$USER_NAME <> 'SYSDBA' ORDER BY 1"));
    QList<OperatorEntry> operators;
    for (query.open(); !query.eof(); query.next())
        operators.append({query.field(0).asString(), query.field(1).asString()});
    query.close();
    transaction.commit();
    return operators;
}

} // namespace schema
