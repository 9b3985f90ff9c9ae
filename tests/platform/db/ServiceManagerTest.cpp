/*
 * Exercises the service manager wrapper in four ways: a backup of a database in use with a restore
 * that must match table for table, stopping a backup from its progress callback, validating a
 * sound database, and splitting a database name into a manager name and a server path.
 * tableChecksums gives each user table a row count and a hash that does not depend on row order.
 * The backup test compares these before the backup and after the restore.
 */
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/ServiceManager.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::TestDatabase;

namespace {

/// Every table of the database with a checksum of its rows (in any order).
QMap<QString, QByteArray> tableChecksums(db::Connection& connection)
{
    // Keyed by table name; each value is the row count, a colon and the hex hash.
    QMap<QString, QByteArray> sums;
    db::Transaction t(&connection);
    db::Query tables(&connection, &t);
    // User tables only: system relations and views are left out.
    tables.setSql(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                 "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1"));
    QStringList names;
    for (tables.open(); !tables.eof(); tables.next())
        names << tables.field(0).asString();
    // Closed before the per-table queries reuse the same transaction.
    tables.close();
    for (const QString& name : names) {
        db::Query rows(&connection, &t);
        rows.setSql(QStringLiteral("select * from \"%1\"").arg(name));
        QList<QByteArray> hashes;
        for (rows.open(); !rows.eof(); rows.next()) {
            QCryptographicHash row(QCryptographicHash::Sha1);
            for (int i = 0; i < rows.fieldCount(); ++i)
                row.addData((rows.field(i).isNull() ? QStringLiteral("<null>") : rows.field(i).asString()).toUtf8() + '\x1f');
            hashes << row.result();
        }
        rows.close();
        // Sorting the row hashes makes the combined hash independent of the order in which rows
        // come back.
        std::sort(hashes.begin(), hashes.end());
        QCryptographicHash all(QCryptographicHash::Sha1);
        for (const QByteArray& h : std::as_const(hashes))
            all.addData(h);
        sums[name] = QByteArray::number(hashes.size()) + ':' + all.result().toHex();
    }
    // The reads are done; committing ends the transaction before the sums are returned.
    t.commit();
    return sums;
}

} // namespace

TEST(ServiceManagerTest, ABackupTakenWhileTheDatabaseIsInUseRestoresEveryTableRowForRow)
{
    TestDatabase database{30};
    // In use: an attachment with a transaction that has written and not committed.
    db::Transaction open(&database.connection());
    db::Query pending(&database.connection(), &open);
    pending.setSql(QStringLiteral("update TCANDIDATO set SCIDADE = 'Pendente' where DWCANDIDATO = 1"));
    pending.execSql();
    // Read through a connection of its own, which does not see the uncommitted update, so before
    // holds the committed state the backup must also capture.
    const QMap<QString, QByteArray> before = [&] {
        db::Connection reader;
        reader.setDatabaseName(database.path());
        reader.setPassword(DataModule::defaultPassword());
        return tableChecksums(reader);
    }();
    // Guards against comparing two nearly empty databases.
    ASSERT_GT(before.size(), 20);

    db::ServiceManager services(database.path(), QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    const QString backup = database.folder() + QStringLiteral("/copy.fbk");
    QStringList lines;
    // Each progress line is kept; returning true lets the backup go on.
    services.backup(backup, [&lines](const QString& line) {
        lines << line;
        return true;
    });
    EXPECT_GT(QFile(backup).size(), 0);
    EXPECT_GT(lines.size(), 10) << "no progress lines";
    open.rollback();

    const QString restored = database.folder() + QStringLiteral("/restored.fdb");
    // Restored to a new file beside the backup.
    services.restore(backup, restored);
    db::Connection copy;
    copy.setDatabaseName(restored);
    copy.setPassword(DataModule::defaultPassword());
    EXPECT_EQ(tableChecksums(copy), before);
    copy.close();

    // A restore never overwrites a file.
    EXPECT_THROW(services.restore(backup, restored), db::DbError);
}

TEST(ServiceManagerTest, AskingToStopEndsTheWorkWithAnError)
{
    TestDatabase database{30};
    database.connection().close();
    db::ServiceManager services(database.path(), QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    int seen = 0;
    const QString stopped = database.folder() + QStringLiteral("/stopped.fbk");
    // The callback returns true for the first two lines and false on the third, which stops the
    // backup and makes it throw; seen is then 3.
    EXPECT_THROW(services.backup(stopped, [&seen](const QString&) { return ++seen < 3; }), db::DbError);
    EXPECT_EQ(seen, 3);
    // The engine stopped writing when the call returned: the file is left as it was then.
    const qint64 size = QFileInfo(stopped).size();
    QThread::msleep(300);
    EXPECT_EQ(QFileInfo(stopped).size(), size);
    // A stopped backup leaves the source database without findings.
    EXPECT_EQ(services.validate(), QStringList());
    // A database that is not there is the engine's error, in its words.
    try {
        // Expected to throw before FAIL is reached.
        db::ServiceManager(database.folder() + QStringLiteral("/none.fdb"), QStringLiteral("SYSDBA"), DataModule::defaultPassword())
            .backup(database.folder() + QStringLiteral("/none.fbk"));
        FAIL() << "a backup of nothing";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(ServiceManagerTest, ASoundDatabaseValidatesWithoutAFinding)
{
    TestDatabase database{30};
    database.connection().close();
    db::ServiceManager services(database.path(), QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    EXPECT_EQ(services.validate(), QStringList());
}

TEST(ServiceManagerTest, TheManagerAndThePathAreTakenFromTheDatabaseName)
{
    const struct {
        const char* name;
        const char* manager;
        const char* path;
    } cases[] = {
        {"/srv/korvane/korvane.fdb", "service_mgr", "/srv/korvane/korvane.fdb"},
        {"server:/srv/korvane/korvane.fdb", "server:service_mgr", "/srv/korvane/korvane.fdb"},
        {"localhost/3051:/tmp/a.fdb", "localhost/3051:service_mgr", "/tmp/a.fdb"},
        {"C:\\Korvane\\ApBanco.gdb", "service_mgr", "C:\\Korvane\\ApBanco.gdb"},
        {"relative/ApBanco.gdb", "service_mgr", "relative/ApBanco.gdb"},
    };
    for (const auto& c : cases) {
        // A host prefix, with or without a port, stays in front of service_mgr and is removed from
        // the path. A local name or a drive-letter path keeps the whole path and a bare
        // service_mgr.
        EXPECT_EQ(db::ServiceManager::managerName(QString::fromLatin1(c.name)), QString::fromLatin1(c.manager)) << c.name;
        EXPECT_EQ(db::ServiceManager::pathOnServer(QString::fromLatin1(c.name)), QString::fromLatin1(c.path)) << c.name;
    }
}
