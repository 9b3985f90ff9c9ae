#pragma once

// Text routines shared by the whole program: the CPF check, the fields of a "#"-separated
// record, a statement written out for a log.

#include <QString>

namespace db {
class Query;
}

/// Checks a Brazilian taxpayer number (CPF): only digits, blanks, "-" and "."; an empty number is
/// accepted; otherwise eleven digits whose last two are the check digits of the first nine.
bool IsValidCPF(const QString& cpf);

/// Field n (from 1) of a "#"-separated record; "#EOF#" past the last field, empty for n <= 0.
QString GetToken(const QString& text, int n);

/// The query's statement with its parameter values written in, for logs (never executed).
QString SqlWithParams(const db::Query& query);
