#pragma once

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace schema {

/// What an operator may do: read and write every table the program uses, or only read them (the
/// consultations and reports). Each is a role of the database.
enum class OperatorRole { ReadWrite, ReadOnly };

/// The database role of a kind of operator: KORVANE_OPERADOR or KORVANE_CONSULTA.
QString roleName(OperatorRole role);

/// An operator of the server and the program's role he holds (empty: none).
struct OperatorEntry {
    QString name;
    QString role;
};

/// Whether a text may name an operator: a letter, then letters, digits or "_", at most 31 in
/// all (a plain name of the server's user list, which keeps it in capitals).
bool isOperatorName(const QString& name);

/// Operators are users of the Firebird server; these run through an attachment of its
/// administrator (SYSDBA) to the program's database. Each throws db::DbError with the server's
/// text, or for a name that is not an operator's name.
void addOperator(db::Connection& administrator, const QString& name, const QString& password, OperatorRole role);
void removeOperator(db::Connection& administrator, const QString& name);
void setOperatorRole(db::Connection& administrator, const QString& name, OperatorRole role);
/// Every user of the server but its administrator, by name.
QList<OperatorEntry> listOperators(db::Connection& administrator);

} // namespace schema
