#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace schema {

/// Splits a script written for isql: statements end with the current terminator (";" unless a
/// "SET TERM" changes it); comments are dropped, quoted text is kept whole.
QStringList splitSqlScript(const QString& script);

/// Runs an isql-style script. Each statement runs in one transaction that is committed after a
/// statement that changes metadata and at every COMMIT, so later statements see new tables.
void runSqlScript(db::Connection& connection, const QString& script);

} // namespace schema
