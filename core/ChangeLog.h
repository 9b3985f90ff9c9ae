#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class DataModule;

/// Reading the change log (TLOGALTERACAO), which the database's triggers write on every insert,
/// change and delete of the logged tables: who did it and when.
namespace changelog {

struct Entry {
    QString operatorName;
    QDateTime when;
    QChar operation;  // 'I'nsert, 'U'pdate or 'D'elete
};

/// The last entry of one record of a table (its key as the log writes it: the key's columns
/// joined by "/"). None on a database without the log.
std::optional<Entry> lastOfRecord(DataModule& dataModule, const QString& table, const QString& recordKey);
/// The last entry of a candidate or of any of his records.
std::optional<Entry> lastOfCandidate(DataModule& dataModule, const QVariant& candidate);

/// The logged tables as the operator knows their records ("TCANDIDATOCURSO": "Escolaridade"), in
/// the program's base language; the same table's name when it is not one of them.
QString recordName(const QString& table);
/// The logged tables, in the order the consultation offers them.
const QStringList& loggedTables();

} // namespace changelog
