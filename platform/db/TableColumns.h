#pragma once

// Internal to the data layer: what the database declares about the columns of one table.

#include <QSet>
#include <QStringList>

namespace db {

class Connection;
class Transaction;

struct TableColumns {
    QStringList names;      // in the table's order
    QSet<QString> required; // NOT NULL without a default: a null is refused on posting
    QSet<QString> computed; // COMPUTED BY: never written
};

/// Reads the columns of `table` (an unquoted, upper-case name) from the system tables.
TableColumns readTableColumns(Connection* connection, Transaction* transaction, const QString& table);

/// The primary key columns of `table` (an unquoted, upper-case name), in the key's order; empty
/// when it has none.
QStringList readPrimaryKey(Connection* connection, Transaction* transaction, const QString& table);

/// The table an INSERT or UPDATE statement writes to (upper case), or empty.
QString tableWrittenBy(const QString& sql);

} // namespace db
