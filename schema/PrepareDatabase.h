#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Connection;
}

namespace schema {

/// The database definition shipped with the program (korvane.sql).
QString schemaScript();

/// The operators' roles and rights and the change log (the update script KorvaneConv003.sql).
QString accessScript();

/// Consent, merged documents and the record of erasures of a person's data (KorvaneConv004.sql).
QString personDataScript();

/// Runs a script of statements each ended by '@' (the update scripts' form), committing each.
void runUpdateScript(db::Connection& connection, const QString& script);

/// Creates a database with every table and reference row of the program, the operators' roles
/// and the change log. `databaseName` is a file path (embedded engine) or "host:/path" (server).
/// Throws db::DbError.
void prepareDatabase(const QString& databaseName, const QString& user, const QString& password);

/// Fills a prepared database with a living agency: catalogs and lists, companies, vacancies,
/// `candidates` candidates with schooling, jobs, wanted functions, evaluations, dynamic values
/// and selection processes. The same seed gives the same data. Counters end at the highest keys.
void fillDemoData(db::Connection& connection, int candidates, unsigned seed = 1046);

struct DemoDatabaseTimes {
    qint64 preparedMs = 0;
    qint64 filledMs = 0;
};

/// Creates a database and fills it with demo data of `candidates` candidates (as fillDemoData),
/// at the speed of the engine: forced writes off and a large page cache while it fills, both
/// switched back at the end. Linear in the count; a million candidates in minutes. Throws
/// db::DbError.
DemoDatabaseTimes prepareDemoDatabase(const QString& databaseName, const QString& user, const QString& password,
                                      int candidates, unsigned seed = 1046);

/// Adds `count` bare candidates (personal data only) numbered after the highest key; for
/// measurements on large bases.
void addBareCandidates(db::Connection& connection, int count, unsigned seed = 7);

/// A CPF that passes the check, formatted ###.###.###-##, built from nine digits.
QString cpfFromNineDigits(const QString& nineDigits);

} // namespace schema
