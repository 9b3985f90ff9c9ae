/*
 * Makes and restores backups of the database through the engine's service manager, and lists,
 * dates and cleans the backup files of a folder. makeBackup writes the backup under a ".fbk.part"
 * name, verifyBackup restores it into a scratch database that is counted and then dropped, and
 * only after that is the file renamed to its dated ".fbk" name and the older backups beyond `keep`
 * removed. restoreBackup restores a backup into a file beside the live database, checks its tables
 * and counters with checkRestoredDatabase, and swaps it in by two renames, but only while no other
 * attachment is open. Failures throw through fail, after the temporary files made so far are
 * removed. The name constants below are shared by the writer, by takenAt and backupsIn, and by
 * removeLeftovers, so all of them must change together.
 */
#include "core/DatabaseBackup.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/ServiceManager.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>

#include <stdexcept>

namespace backup {

namespace {

const QString kPrefix = QStringLiteral("Korvane_");
// This stamp has no ':' and so is valid in a file name. Its fields run from the year down to the
// second, so names sort in time order, and backupsIn relies on that when it sorts names in reverse
// to put the newest first.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString kSuffix = QStringLiteral(".fbk");
// The temporary suffixes do not end in kSuffix, so the pattern of backupsIn ("prefix*.fbk") never
// matches a backup in progress or its scratch database.
const QString kPartSuffix = QStringLiteral(".fbk.part");
const QString kVerifySuffix = QStringLiteral(".verify.fdb");

// The Portuguese text is the source key in the "backup" context, and it comes back unchanged when
// no translation is loaded.
QString backupText(const char* text) { return QCoreApplication::translate("backup", text); }

// Each failure of this file leaves as a std::runtime_error whose what() holds the operator's
// message in UTF-8.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

bool isServerName(const QString& databaseName)
{
    // A local database's manager name is the bare "service_mgr". Any other name carries a host in
    // front of it and marks a server database.
    return db::ServiceManager::managerName(databaseName) != QStringLiteral("service_mgr");
}

/// The name by which a file of the backup folder is reached: a path here, or on the server.
QString onTheSameEngine(const QString& databaseName, const QString& path)
{
    if (!isServerName(databaseName))
        return path;
    const QString manager = db::ServiceManager::managerName(databaseName);
    // This cuts the trailing "service_mgr" off the manager name and keeps the host prefix in front
    // of the path. For example, "srv:service_mgr" with "/data/x.fdb" gives "srv:/data/x.fdb".
    return manager.left(manager.size() - int(qstrlen("service_mgr"))) + path;
}

void connectAs(db::Connection& connection, const QString& databaseName, const Login& login)
{
    // Every attachment this file makes is set up here from the same three settings.
    connection.setDatabaseName(databaseName);
    connection.setUserName(login.user);
    connection.setPassword(login.password);
}

/// The backup and its check are files the engine writes where it runs: on a server, only a
/// folder of that same machine can be checked and managed from here.
void checkEngineIsHere(const QString& databaseName)
{
    if (!isServerName(databaseName))
        return;
    // The host is taken up to the first ':' and then up to the first '/'. For example,
    // "srv/3050:service_mgr" gives "srv/3050" and then "srv".
    QString host = db::ServiceManager::managerName(databaseName).section(QLatin1Char(':'), 0, 0).section(QLatin1Char('/'), 0, 0);
    const QStringList here{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"), QSysInfo::machineHostName()};
    // The comparison ignores case, so "LOCALHOST", or this machine's name written in any case,
    // counts as here.
    if (!here.contains(host, Qt::CaseInsensitive))
        fail(backupText("O banco de dados está no servidor %1: a cópia é feita no próprio servidor (korvane-backup).").arg(host));
}

/// The first value a query gives, read on an attachment of its own.
qint64 firstValue(const QString& databaseName, const Login& login, const QString& sql)
{
    // A separate attachment and transaction keep this read apart from the data module's
    // connection; the transaction is committed once the value is read.
    db::Connection connection;
    connectAs(connection, databaseName, login);
    db::Transaction t(&connection);
    db::Query query(&connection, &t);
    query.setSql(sql);
    query.open();
    const qint64 value = query.field(0).asLargeInt();
    query.close();
    t.commit();
    return value;
}

/// The database's size in bytes, as the engine counts its pages.
qint64 databaseBytes(const QString& databaseName, const Login& login)
{
    // The value is page size times page count, so it includes the free pages as well. That is the
    // size of the file rather than of the data.
    return firstValue(databaseName, login, QStringLiteral("SELECT MON$PAGE_SIZE * MON$PAGES FROM MON$DATABASE"));
}

/// A backup and the database restored from it to check it take up to twice the database.
void checkFreeSpace(const QString& folder, qint64 needed)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        fail(backupText("A pasta de cópias %1 não está disponível.").arg(QDir::toNativeSeparators(folder)));
    // The amount needed is rounded up to whole MB and the amount available is rounded down. For
    // example, needed = 1 048 577 bytes shows as 2 MB.
    if (storage.bytesAvailable() < needed)
        fail(backupText("Não há espaço livre suficiente em %1 para a cópia: são necessários %2 MB, há %3 MB.")
                 .arg(QDir::toNativeSeparators(folder))
                 .arg((needed + (1 << 20) - 1) >> 20)
                 .arg(storage.bytesAvailable() >> 20));
}

/// Every table of the database with its rows counted; with `counters`, the counters
/// (GEN_WPROX_<table>) checked against the highest key of the table they number.
QStringList checkRestoredDatabase(db::Connection& copy, bool counters)
{
    db::Transaction t(&copy);
    db::Query tables(&copy, &t);
    // Only user tables are listed (system flag 0 or null, no view BLR), sorted by name.
    tables.setSql(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    QStringList names;
    for (tables.open(); !tables.eof(); tables.next())
        names << tables.field(0).asString();
    // The list of names is read in full and its cursor closed before any count starts.
    tables.close();
    if (names.isEmpty())
        fail(backupText("A cópia restaurada não tem nenhuma tabela."));
    QStringList counted;
    for (const QString& name : std::as_const(names)) {
        db::Query count(&copy, &t);
        // Any '"' in a table name is doubled, so a quoted identifier such as A"B becomes "A""B".
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))));
        count.open();
        counted << name + QStringLiteral(": ") + QString::number(count.field(0).asLargeInt());
        count.close();
    }
    // Without the counter check, the rows have still been read and counted, which is all that
    // verifyBackup asks for.
    if (!counters) {
        t.commit();
        return counted;
    }
    // A counter numbers the single-column primary key of the table it is named after.
    db::Query numbered(&copy, &t);
    // The subquery keeps only primary keys of exactly one segment, and the join keeps only
    // generators named GEN_WPROX_ followed by that table's name.
    numbered.setSql(QStringLiteral(
        "SELECT TRIM(G.RDB$GENERATOR_NAME), TRIM(C.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) "
        "FROM RDB$GENERATORS G "
        "JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "  AND G.RDB$GENERATOR_NAME = 'GEN_WPROX_' || TRIM(C.RDB$RELATION_NAME) "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS X WHERE X.RDB$INDEX_NAME = C.RDB$INDEX_NAME) = 1"));
    // The triples are collected first, so the catalogue cursor is closed before each comparison
    // query runs.
    QList<QStringList> pairs;
    for (numbered.open(); !numbered.eof(); numbered.next())
        pairs << QStringList{numbered.field(0).asString(), numbered.field(1).asString(), numbered.field(2).asString()};
    numbered.close();
    for (const QStringList& p : std::as_const(pairs)) {
        db::Query compare(&copy, &t);
        compare.setSql(QStringLiteral("SELECT GEN_ID(\"%1\", 0), (SELECT MAX(\"%3\") FROM \"%2\") FROM RDB$DATABASE").arg(p[0], p[1], p[2]));
        compare.open();
        // GEN_ID with step 0 reads the counter without moving it. An empty table gives a null MAX
        // and never fails. With the counter at 41 and the highest key at 42 the check fails; at 42
        // it passes.
        const bool low = !compare.field(1).isNull() && compare.field(0).asLargeInt() < compare.field(1).asLargeInt();
        // Both values are read before the query closes, for use in the message.
        const qint64 counter = compare.field(0).asLargeInt(), highest = compare.field(1).asLargeInt();
        compare.close();
        if (low)
            fail(backupText("Na cópia restaurada o contador %1 (%2) está abaixo da maior chave de %3 (%4).")
                     .arg(p[0]).arg(counter).arg(p[1]).arg(highest));
    }
    t.commit();
    return counted;
}

/// Reads the backup back: restored into a new database whose every table is counted, which is
/// then dropped. Throws when any of it fails.
void verifyBackup(const QString& databaseName, const Login& login, const QString& backupFile, const QString& scratch,
                  const Progress& progress)
{
    db::ServiceManager services(databaseName, login.user, login.password);
    const QString restored = onTheSameEngine(databaseName, scratch);
    // The engine's restore goes on to its end once started, whatever its caller does: a stop
    // asked for meanwhile is honoured when it is done, and its database dropped.
    bool stopAsked = false;
    // The callback always returns true, so the restore is never cut short. An operator's false
    // from progress is only recorded in stopAsked, with percent -1 because a restore reports no
    // share.
    services.restore(backupFile, restored, [&](const QString&) {
        stopAsked = stopAsked || (progress && !progress(backupText("Conferindo a cópia..."), -1));
        return true;
    });
    db::Connection copy;
    connectAs(copy, restored, login);
    try {
        if (stopAsked)
            fail(backupText("A cópia foi interrompida."));
        // A backup is the data as it is: counters behind their keys are the restore's to refuse.
        checkRestoredDatabase(copy, false);
        // The scratch database is dropped on success as well, so a verified backup leaves nothing
        // behind but the ".part" file.
        copy.dropDatabase();
    } catch (...) {
        try {
            // A failed drop is swallowed so that the original error is the one rethrown.
            copy.dropDatabase();
        } catch (...) {
        }
        throw;
    }
}

} // namespace

QStringList attachedOthers(const QString& databaseName, const Login& login)
{
    db::Connection connection;
    connectAs(connection, databaseName, login);
    db::Transaction t(&connection);
    db::Query who(&connection, &t);
    // CURRENT_CONNECTION leaves out this query's own attachment, and a system flag of 0 leaves out
    // the engine's internal attachments.
    who.setSql(QStringLiteral("SELECT TRIM(MON$USER), TRIM(COALESCE(MON$REMOTE_ADDRESS, '')) FROM MON$ATTACHMENTS "
                              "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
    QStringList others;
    for (who.open(); !who.eof(); who.next())
        others << (who.field(1).asString().isEmpty() ? who.field(0).asString()
                                                      : who.field(0).asString() + QStringLiteral(" (") + who.field(1).asString() + QLatin1Char(')'));
    who.close();
    t.commit();
    // The attachment is closed before returning, so it is gone when the caller acts on the answer.
    connection.close();
    return others;
}

Restored restoreBackup(const QString& databaseName, const Login& login, const QString& backupFile, const Progress& progress)
{
    // This runs before any file is touched, so a database on a remote server fails without
    // changes.
    checkEngineIsHere(databaseName);
    const QString path = db::ServiceManager::pathOnServer(databaseName);
    const QFileInfo live(path);
    if (!live.exists())
        fail(backupText("O banco de dados %1 não foi encontrado.").arg(QDir::toNativeSeparators(path)));
    if (!QFileInfo(backupFile).isFile())
        fail(backupText("A cópia %1 não foi encontrada.").arg(QDir::toNativeSeparators(backupFile)));
    // What an interrupted restore left beside the database was never put in its place.
    const QFileInfoList leftovers = live.absoluteDir().entryInfoList({live.fileName() + QStringLiteral(".restaurado-*")}, QDir::Files);
    for (const QFileInfo& f : leftovers)
        QFile::remove(f.absoluteFilePath());
    // A restore needs room beside the database for one more file of its size.
    checkFreeSpace(live.absolutePath(), live.size());

    // One stamp names both the restored file and the kept file, so the two can be paired.
    const QString stamp = QDateTime::currentDateTime().toString(kStampFormat);
    const QString restoredPath = live.absoluteFilePath() + QStringLiteral(".restaurado-") + stamp;
    const QString keptPath = live.absoluteFilePath() + QStringLiteral(".antes-da-restauracao-") + stamp;
    db::ServiceManager services(databaseName, login.user, login.password);
    Restored result;
    try {
        // The return value of progress is ignored here, so a restore cannot be stopped once
        // started.
        services.restore(backupFile, onTheSameEngine(databaseName, restoredPath), [&progress](const QString&) {
            if (progress)
                progress(backupText("Restaurando a cópia..."), -1);
            return true;
        });
        if (progress)
            progress(backupText("Conferindo o banco restaurado..."), -1);
        db::Connection copy;
        connectAs(copy, onTheSameEngine(databaseName, restoredPath), login);
        // Unlike verifyBackup, this check includes the counters, so a database whose counters sit
        // below their keys is never put in place.
        result.tables = checkRestoredDatabase(copy, true);
        copy.close();
    } catch (...) {
        // Any failure before the swap removes only the restored file; the live database has not
        // been touched yet.
        QFile::remove(restoredPath);
        throw;
    }

    // The swap, with nobody attached: the database aside (kept), the restored one in its place.
    const QStringList others = attachedOthers(databaseName, login);
    if (!others.isEmpty()) {
        QFile::remove(restoredPath);
        fail(backupText("A cópia não pode ser posta no lugar do banco de dados enquanto outros estão conectados: %1.")
                 .arg(others.join(QStringLiteral(", "))));
    }
    // First step of the swap: the live file moves to its kept name, and if that fails the live
    // file is still in place.
    if (!QFile::rename(live.absoluteFilePath(), keptPath)) {
        QFile::remove(restoredPath);
        fail(backupText("O banco de dados %1 não pôde ser renomeado para dar lugar à cópia.").arg(QDir::toNativeSeparators(path)));
    }
    if (!QFile::rename(restoredPath, live.absoluteFilePath())) {
        // If the restored file cannot take the live name, the old file is renamed back, so the
        // database stays where it was.
        QFile::rename(keptPath, live.absoluteFilePath());
        QFile::remove(restoredPath);
        fail(backupText("A cópia restaurada não pôde ser posta no lugar do banco de dados."));
    }
    // The restored file gets the old file's permissions, so whatever could open the database
    // before can still open it.
    QFile::setPermissions(live.absoluteFilePath(), QFile(keptPath).permissions());
    result.keptDatabase = keptPath;
    if (progress)
        progress(backupText("Cópia restaurada."), 100);
    return result;
}

QDateTime takenAt(const QString& backupFile)
{
    const QString name = QFileInfo(backupFile).fileName();
    // Names that lack the prefix or the suffix give an invalid QDateTime. A full path works too,
    // because only the file name is read.
    if (!name.startsWith(kPrefix) || !name.endsWith(kSuffix))
        return {};
    // The text between prefix and suffix must match kStampFormat exactly.
    // "Korvane_2026-12-14_20-35-00.fbk" gives 2026-12-14 20:35:00, while "Korvane_copy.fbk" gives
    // an invalid date.
    return QDateTime::fromString(name.mid(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()), kStampFormat);
}

QStringList backupsIn(const QString& folder)
{
    QStringList found;
    // The names are sorted in reverse, which by the stamp format means newest first.
    const QFileInfoList files = QDir(folder).entryInfoList({kPrefix + QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name | QDir::Reversed);
    // Files that match the pattern but have no readable stamp are left out, so they are never
    // counted or removed as backups.
    for (const QFileInfo& f : files)
        if (takenAt(f.fileName()).isValid())
            found << f.absoluteFilePath();
    return found;
}

QStringList removeLeftovers(const QString& folder)
{
    QStringList removed;
    // Hidden files are included, and only the two temporary suffixes are matched, never kSuffix.
    const QFileInfoList files = QDir(folder).entryInfoList({kPrefix + QStringLiteral("*") + kPartSuffix, kPrefix + QStringLiteral("*") + kVerifySuffix},
                                                           QDir::Files | QDir::Hidden);
    // Only the files actually removed are returned; a file still in use stays and is left out of
    // the list.
    for (const QFileInfo& f : files)
        if (QFile::remove(f.absoluteFilePath()))
            removed << f.absoluteFilePath();
    return removed;
}

Result makeBackup(const QString& databaseName, const Login& login, const QString& folder, int keep, const Progress& progress)
{
    checkEngineIsHere(databaseName);
    if (!QFileInfo(folder).isDir())
        fail(backupText("A pasta de cópias %1 não existe.").arg(QDir::toNativeSeparators(folder)));
    // The size is read first, so an unreachable database fails before any file is touched.
    const qint64 bytes = databaseBytes(databaseName, login);
    removeLeftovers(folder);
    // Twice the size is needed, because the backup and its scratch restore exist on disk at the
    // same time.
    checkFreeSpace(folder, 2 * bytes);

    const QString stamp = QDateTime::currentDateTime().toString(kStampFormat);
    const QString base = QDir(folder).filePath(kPrefix + stamp);
    const QString part = base + kPartSuffix;
    const QString scratch = base + kVerifySuffix;
    const QString finalName = base + kSuffix;

    // The engine counts what it has written in its verbose lines ("writing data for table X", "N
    // records written"): the share of the tables done is the progress.
    int tablesTotal = 0;
    int tablesDone = 0;
    try {
        // Failing to count the tables is not fatal: a total of 0 makes the percent -1, shown as
        // not known.
        tablesTotal = int(firstValue(databaseName, login,
                                     QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                                    "AND RDB$VIEW_BLR IS NULL")));
    } catch (const db::DbError&) {
        tablesTotal = 0;
    }
    static const QRegularExpression tableLine(QStringLiteral("writing data for table"), QRegularExpression::CaseInsensitiveOption);
    try {
        db::ServiceManager(databaseName, login.user, login.password).backup(part, [&](const QString& line) {
            if (tableLine.match(line).hasMatch())
                ++tablesDone;
            // The percent is capped at 99, so 100 comes only after the checks. For example, 7 of
            // 20 tables gives 7*100/20 = 35.
            const int percent = tablesTotal > 0 ? std::min(99, tablesDone * 100 / tablesTotal) : -1;
            // The operator's answer goes back to the engine; with no progress callback the backup
            // always goes on.
            return !progress || progress(backupText("Copiando o banco de dados..."), percent);
        });
        // The engine has been seen to end a backup without an error and without its file.
        if (QFileInfo(part).size() == 0)
            fail(backupText("O mecanismo do banco de dados não gravou a cópia."));
        verifyBackup(databaseName, login, part, scratch, progress);
    } catch (...) {
        // Any failure removes both temporary files, so no partial backup stays under any name.
        QFile::remove(part);
        QFile::remove(scratch);
        throw;
    }
    // The rename happens only after verification, so a file with the backup name is always one
    // that was read back.
    if (!QFile::rename(part, finalName)) {
        QFile::remove(part);
        fail(backupText("A cópia não pôde receber o seu nome em %1.").arg(QDir::toNativeSeparators(folder)));
    }

    Result result;
    result.file = finalName;
    // The list includes the new backup at index 0. With keep = 3 and 5 backups, indices 3 and 4
    // (the two oldest) are removed, and keep <= 0 removes none.
    if (keep > 0) {
        const QStringList all = backupsIn(folder);
        for (int i = keep; i < all.size(); ++i)
            if (QFile::remove(all[i]))
                result.removed << all[i];
    }
    if (progress)
        progress(backupText("Cópia concluída."), 100);
    return result;
}

} // namespace backup
