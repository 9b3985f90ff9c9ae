#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

/// The database engine's own services: an online backup of a database (it stays in use while
/// the backup runs), a restore into a new file, and a validation. They run inside this process
/// for a database file opened by the embedded engine, and on the server for a database named
/// "host:/path" (the backup file is then a path on the server).
///
/// Each takes the engine's progress lines as they come. A backup's `onLine` returns false to stop
/// it: the engine ends it at once and closes its file, and the call throws DbError. A restore
/// goes on to its end once started (its `onLine` tells how far it is). A failure of the engine
/// throws DbError with its text. The output files are the engine's: a
/// caller that must never show a half-written file writes under a temporary name.
class ServiceManager {
public:
    using LineHandler = std::function<bool(const QString& line)>;

    /// `databaseName` as a Connection takes it: a file path, or "host:/path" (or
    /// "host/port:/path") on a server; the login is the server's user with the right to do it.
    ServiceManager(QString databaseName, QString user, QString password);

    void backup(const QString& backupFile, const LineHandler& onLine = {});
    /// Restores `backupFile` into `newDatabase` (named as a Connection names it, on the same
    /// engine or server); fails when that file exists. Runs to its end.
    void restore(const QString& backupFile, const QString& newDatabase, const LineHandler& onLine = {});
    /// A full validation of the database's pages and records, changing nothing; the engine's
    /// report of what it found (empty when the database is sound). Needs the database to
    /// itself.
    QStringList validate();

    /// The services manager's name and the database's name on it, split from a Connection's
    /// database name.
    static QString managerName(const QString& databaseName);
    static QString pathOnServer(const QString& databaseName);

private:
    void run(const QByteArray& request, const LineHandler& onLine);

    QString m_databaseName;
    QString m_user;
    QString m_password;
};

} // namespace db
