#pragma once

// Free routines shared by the whole program.

#include <QString>

namespace db {
class Query;
}

/// Folder of the running program, ending with the path separator.
QString AppDir();

/// Checks a Brazilian taxpayer number (CPF): only digits, blanks, "-" and "."; an empty number is
/// accepted; otherwise eleven digits whose last two are the check digits of the first nine.
bool IsValidCPF(const QString& cpf);

/// Field n (from 1) of a "#"-separated record; "#EOF#" past the last field, empty for n <= 0.
QString GetToken(const QString& text, int n);

/// The query's statement with its parameter values written in, for logs (never executed).
QString SqlWithParams(const db::Query& query);
