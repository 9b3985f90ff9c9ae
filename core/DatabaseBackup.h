#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

/// Backups of the program's database through the engine's online backup, into a folder of
/// backups named by their date and time ("Korvane_2026-12-14_20-35-00.fbk").
///
/// A backup is written under a temporary name (".fbk.part"), read back by a restore into a
/// temporary database whose every table is counted, and only then given its name: a file with
/// the backup name is always a good backup, and nothing else is ever listed as one. The older
/// backups beyond the number to keep are removed only after the new one is good.
namespace backup {

struct Login {
    QString user;
    QString password;
};

/// What the operator sees while it works: a step's text, and how far along it is (0..100, or
/// -1 when not known). Returns false to stop.
using Progress = std::function<bool(const QString& step, int percent)>;

struct Result {
    QString file;       // the good backup written
    QStringList removed; // older backups removed to keep the number asked for
};

/// Writes and checks a backup of `databaseName` (a file, or "host:/path" on a server; the
/// folder is then a folder of the server) into `folder`, then keeps the newest `keep` backups
/// there (0 keeps all). Throws std::runtime_error (db::DbError for the engine's) with the
/// operator's message; whatever it leaves behind is never taken for a backup.
Result makeBackup(const QString& databaseName, const Login& login, const QString& folder, int keep,
                  const Progress& progress = {});

struct Restored {
    QString keptDatabase;  // the database as it was before, kept beside it under another name
    QStringList tables;    // "TABLE: rows" of the restored database, as it was checked
};

/// Puts a backup in place of the database `databaseName` (a file of this computer, or of a
/// server on this computer): the backup is restored into a new file beside the database and
/// checked (it opens, every table counts its rows, no counter is below the highest key it
/// numbers); only then is the database renamed aside (kept, never removed) and the restored
/// file given its name. Nobody may be attached to the database but the caller, who must have
/// let it go (closed every attachment of his own) before calling: throws naming who is
/// attached otherwise. Any failure before the swap leaves the database as it was.
Restored restoreBackup(const QString& databaseName, const Login& login, const QString& backupFile,
                       const Progress& progress = {});
/// Who is attached to the database now, besides the asker ("NAME (address)").
QStringList attachedOthers(const QString& databaseName, const Login& login);

/// The good backups in a folder, newest first (full paths).
QStringList backupsIn(const QString& folder);
/// When a backup file was taken, from its name; invalid for another name.
QDateTime takenAt(const QString& backupFile);
/// Removes what interrupted backups left in the folder (temporary names); returns them.
QStringList removeLeftovers(const QString& folder);

} // namespace backup
