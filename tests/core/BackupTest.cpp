// Checked backups into a folder of backups, through the routine and through korvane-backup.

#include "core/BackupWindow.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "core/DatabaseBackup.h"
#include "platform/db/Query.h"
#include "platform/db/ServiceManager.h"
#include "platform/db/Transaction.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using testing_support::TestDatabase;

namespace {

// Turns the UTF-8 literals used in the Portuguese texts into QString.
QString str(const char* s) { return QString::fromUtf8(s); }

// The administrator login used for every backup and restore, with the data module's default
// password.
const backup::Login kAdministrator{QStringLiteral("SYSDBA"), DataModule::defaultPassword()};

QStringList namesIn(const QString& folder)
{
    // Files only, hidden ones included, sorted by name, so leftovers such as ".part" files are
    // seen too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Gives a file a name without giving it backup contents, so only its name can make it count.
void touch(const QString& path) { testing_support::writeFile(path, "not a backup"); }

} // namespace

TEST(BackupTest, ACheckedBackupIsNamedByItsTimeAndOnlyTheNewestAreKept)
{
    TestDatabase database{30};
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("Korvane_2020-01-01_10-00-00.fbk")));
    touch(folder.filePath(QStringLiteral("Korvane_2021-01-01_10-00-00.fbk")));
    touch(folder.filePath(QStringLiteral("Korvane_2022-01-01_10-00-00.fbk.part")));  // an interrupted one
    touch(folder.filePath(QStringLiteral("notes.txt")));
    QStringList steps;
    QList<int> percents;
    // Keeps the two newest; the callback records each step once, however many progress calls it
    // makes, and returns true to let the backup go on.
    const backup::Result result = backup::makeBackup(database.path(), kAdministrator, folder.path(), 2,
                                                     [&](const QString& step, int percent) {
                                                         if (steps.isEmpty() || steps.last() != step)
                                                             steps << step;
                                                         percents << percent;
                                                         return true;
                                                     });
    // The time is read back from the file name.
    const QDateTime taken = backup::takenAt(result.file);
    ASSERT_TRUE(taken.isValid()) << result.file.toStdString();
    EXPECT_LE(taken.secsTo(QDateTime::currentDateTime()), 60);
    EXPECT_GT(QFileInfo(result.file).size(), 100000);
    EXPECT_EQ(backup::backupsIn(folder.path()),
              QStringList({result.file, folder.filePath(QStringLiteral("Korvane_2021-01-01_10-00-00.fbk"))}));
    // Three backups against a keep of two: the oldest, 2020, is the one removed.
    EXPECT_EQ(result.removed, QStringList(folder.filePath(QStringLiteral("Korvane_2020-01-01_10-00-00.fbk"))));
    EXPECT_EQ(namesIn(folder.path()), QStringList({QStringLiteral("Korvane_2021-01-01_10-00-00.fbk"), QFileInfo(result.file).fileName(),
                                                   QStringLiteral("notes.txt")}))
        << "the interrupted backup and the check's database are gone";
    EXPECT_EQ(steps, QStringList({QStringLiteral("Copiando o banco de dados..."), QStringLiteral("Conferindo a cópia..."),
                                  QStringLiteral("Cópia concluída.")}));
    EXPECT_EQ(percents.last(), 100);
    QList<int> known;  // the copy's share done only grows
    for (int p : std::as_const(percents))
        if (p >= 0)
            known << p;
    EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
    // More than three known values, so progress was reported during the copy, not only at its end.
    EXPECT_GT(known.size(), 3);

    // The backup is the database: restored, it holds the same candidates.
    const QString restored = folder.filePath(QStringLiteral("restored.fdb"));
    // The backup is restored into a new file to check its contents against the live database.
    db::ServiceManager(database.path(), kAdministrator.user, kAdministrator.password).restore(result.file, restored);
    db::Connection copy;
    copy.setDatabaseName(restored);
    copy.setPassword(kAdministrator.password);
    db::Transaction t(&copy);
    db::Query count(&copy, &t);
    count.setSql(QStringLiteral("select count(*) from TCANDIDATO"));
    count.open();
    // Same candidate count in the restored copy as in the database.
    EXPECT_EQ(count.field(0).asInteger(), database.scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt());
    count.close();
    t.commit();
}

TEST(BackupTest, ABackupStoppedOrFailedIsNeverListedAndTheOlderOnesStay)
{
    TestDatabase database{30};
    QTemporaryDir folder;
    touch(folder.filePath(QStringLiteral("Korvane_2021-01-01_10-00-00.fbk")));
    // Stopping at the copy and stopping at the check must both throw and leave only the backup
    // that was there before.
    for (const QString stopAt : {QStringLiteral("Copiando o banco de dados..."), QStringLiteral("Conferindo a cópia...")}) {
        EXPECT_ANY_THROW(backup::makeBackup(database.path(), kAdministrator, folder.path(), 1,
                                            [&stopAt](const QString& step, int) { return step != stopAt; }));
        EXPECT_EQ(namesIn(folder.path()), QStringList(QStringLiteral("Korvane_2021-01-01_10-00-00.fbk"))) << stopAt.toStdString();
    }
    try {
        backup::makeBackup(database.path(), kAdministrator, folder.filePath(QStringLiteral("gone")), 1);
        FAIL() << "a backup into a folder that is not there";
    } catch (const std::runtime_error& e) {
        // A missing target folder is refused with a message naming it.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("A pasta de cópias "))) << e.what();
    }
    // A database that does not exist fails as well, and the folder is left as it was.
    EXPECT_ANY_THROW(backup::makeBackup(folder.filePath(QStringLiteral("none.fdb")), kAdministrator, folder.path(), 1));
    EXPECT_EQ(namesIn(folder.path()), QStringList(QStringLiteral("Korvane_2021-01-01_10-00-00.fbk")));
}

// The tool killed while it writes: the database stays sound, nothing it left is a backup, and
// the next run clears what it left.
TEST(BackupTest, KillingTheToolMidBackupLeavesTheDatabaseSoundAndNoBackupListed)
{
    // 3000 candidates make the backup take long enough for its ".part" file to be seen before it
    // ends.
    TestDatabase database{3000};
    const int candidates = database.scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt();
    database.connection().close();  // the embedded engine gives the file to one process at a time
    QTemporaryDir folder;
    QProcess tool;
    tool.setProgram(QStringLiteral(KORVANE_BACKUP_TOOL));
    tool.setArguments({database.path(), folder.path()});
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start();
    ASSERT_TRUE(tool.waitForStarted());
    // Killed as soon as its backup file appears.
    QElapsedTimer clock;
    clock.start();
    bool writing = false;
    // Polls every 2 ms for up to 30 s for the partial file, stopping early if the tool ends.
    while (!writing && clock.elapsed() < 30000 && tool.state() == QProcess::Running) {
        for (const QString& name : namesIn(folder.path()))
            writing = writing || name.endsWith(QStringLiteral(".part"));
        if (!writing)
            QThread::msleep(2);
    }
    ASSERT_TRUE(writing) << "the tool ended before it could be killed";
    ::kill(pid_t(tool.processId()), SIGKILL);
    tool.waitForFinished();
    // The partial file left behind is not counted as a backup.
    EXPECT_TRUE(backup::backupsIn(folder.path()).isEmpty());

    db::ServiceManager services(database.path(), kAdministrator.user, kAdministrator.password);
    // An empty list of validation messages: the killed backup did not damage the database.
    EXPECT_EQ(services.validate(), QStringList());
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), candidates);
    database.connection().close();

    QProcess again;
    // With "--quiet" the tool prints only the path of the backup made, which is checked below.
    again.start(QStringLiteral(KORVANE_BACKUP_TOOL), {QStringLiteral("--quiet"), database.path(), folder.path()});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    const QStringList good = backup::backupsIn(folder.path());
    ASSERT_EQ(good.size(), 1);
    EXPECT_EQ(QString::fromUtf8(again.readAllStandardOutput()).trimmed(), good.front());
    // The next run removed the partial file left by the killed one; only its own backup is in the
    // folder.
    EXPECT_EQ(namesIn(folder.path()), QStringList(QFileInfo(good.front()).fileName()));
}

// The window: the folder chosen once, a backup made by a click and listed, the settings kept;
// and the program's end makes a backup only when the newest is older than the interval.
TEST(BackupWindowTest, TheFolderIsChosenOnceAndTheProgramsEndBacksUpOnlyWhenDue)
{
    TestDatabase database{30};
    database.connection().close();
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    // Writes the program's INI file so the data module finds the test database.
    testing_support::writeProgramIni(appDir, database.path());
    testing_support::FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    DataModule dataModule(appDir, &services);
    const AppContext context{dataModule, services, languages, appDir};
    QTemporaryDir folder;
    // Reads the INI back each time, since the window writes its settings as they change.
    const auto ini = [&appDir] { return QString::fromUtf8(testing_support::readFile(appDir + QStringLiteral("AP001.INI"))); };
    {
        BackupWindow window(context);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_TRUE(window.folderEdit()->text().isEmpty());
        EXPECT_EQ(window.backupList()->topLevelItemCount(), 0);
        // No folder yet: the first backup asks for one.
        services.paths.push_back(folder.path());
        QTest::mouseClick(window.backUpButton(), Qt::LeftButton);
        const QStringList made = backup::backupsIn(folder.path());
        ASSERT_EQ(made.size(), 1) << window.statusText().toStdString();
        EXPECT_EQ(window.statusText(), str("Cópia concluída e conferida: ") + QDir::toNativeSeparators(made.front()));
        EXPECT_EQ(window.backupList()->topLevelItemCount(), 1);
        // The folder chosen is kept in the INI, so it is asked for only once.
        EXPECT_TRUE(ini().contains(QStringLiteral("Pasta=") + folder.path()));
        EXPECT_TRUE(window.backUpButton()->isEnabled());
        // Stop is enabled only while a backup runs.
        EXPECT_FALSE(window.stopButton()->isEnabled());

        // Weekly, chosen with the keys.
        window.automaticBox()->setFocus();
        QTest::keyClick(window.automaticBox(), Qt::Key_Down);
        EXPECT_TRUE(ini().contains(QStringLiteral("IntervaloDias=7")));
        window.keepBox()->setFocus();
        // One step down in the keep box gives 6 backups kept.
        QTest::keyClick(window.keepBox(), Qt::Key_Down);
        EXPECT_TRUE(ini().contains(QStringLiteral("Manter=6")));
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    // A backup of today: nothing is due at the end.
    BackupWindow::backUpIfDue(context, nullptr);
    ASSERT_EQ(backup::backupsIn(folder.path()).size(), 1);
    // The newest eight days old: the end makes one.
    const QString old = folder.filePath(QStringLiteral("Korvane_") + QDateTime::currentDateTime().addDays(-8).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".fbk"));
    ASSERT_TRUE(QFile::rename(backup::backupsIn(folder.path()).front(), old));
    BackupWindow::backUpIfDue(context, nullptr);
    const QStringList after = backup::backupsIn(folder.path());
    ASSERT_EQ(after.size(), 2);
    // The new backup comes first, as backupsIn lists newest first.
    EXPECT_LE(backup::takenAt(after.front()).secsTo(QDateTime::currentDateTime()), 60);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

// A restore through the window: the backup in place of the database, the database as it was
// kept beside it, and the program's connection working again on the restored data.
TEST(BackupWindowTest, ARestorePutsTheBackupInPlaceAndKeepsTheDatabaseAsItWas)
{
    TestDatabase database{30};
    database.connection().close();
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    testing_support::writeProgramIni(appDir, database.path());
    testing_support::FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    DataModule dataModule(appDir, &services);
    const AppContext context{dataModule, services, languages, appDir};
    QTemporaryDir folder;
    const auto nameOfFirst = [&dataModule] {
        std::unique_ptr<db::Query> q = dataModule.newQuery();
        q->setSql(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 1"));
        q->open();
        const QString name = q->field(0).asString();
        // The module's transaction commits when its last query closes, so the next read sees
        // committed data.
        q->close();  // the module's transaction commits when its last user closes
        return name;
    };
    const QString original = nameOfFirst();

    BackupWindow window(context);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    services.paths.push_back(folder.path());
    QTest::mouseClick(window.backUpButton(), Qt::LeftButton);
    ASSERT_EQ(backup::backupsIn(folder.path()).size(), 1) << window.statusText().toStdString();

    // A change after the backup, and the program still attached, as it is while it runs.
    {
        std::unique_ptr<db::Query> change = dataModule.newQuery();
        change->setSql(QStringLiteral("update TCANDIDATO set SNOME = 'Depois da Copia' where DWCANDIDATO = 1"));
        change->execSql();
        // Commits while keeping the transaction open, so the program stays attached to the
        // database, as it is while running.
        dataModule.transaction.commitRetaining();
    }
    ASSERT_EQ(nameOfFirst(), QStringLiteral("Depois da Copia"));

    // Answers the restore question with No; nothing may change.
    services.answers.push_back(ui::Answer::No);
    QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
    EXPECT_EQ(nameOfFirst(), QStringLiteral("Depois da Copia")) << "answered No";
    {
        // "Restaurar Cópia" opens on the list: Enter on the newest backup asks about it.
        BackupWindow restoring(context);
        restoring.showForRestoring();
        restoring.show();
        restoring.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&restoring));
        // Opened for restoring, the window puts the focus on the backup list.
        EXPECT_TRUE(restoring.backupList()->hasFocus());
        services.answers.push_back(ui::Answer::No);
        // Enter on the list asks about restoring the selected backup; the queued No declines.
        QTest::keyClick(restoring.backupList(), Qt::Key_Return);
        ASSERT_FALSE(services.questions.isEmpty());
        EXPECT_TRUE(services.questions.last().startsWith(str("Pôr a cópia de "))) << services.questions.last().toStdString();
    }

    services.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
    // Yes: the restore goes ahead while the program's own connection was open.
    ASSERT_TRUE(window.statusText().startsWith(str("Cópia restaurada."))) << window.statusText().toStdString();
    // The program's connection reads the restored data: the name from before the change.
    EXPECT_EQ(nameOfFirst(), original);
    const QStringList kept = QDir(database.folder()).entryList({QStringLiteral("test.fdb.antes-da-restauracao-*")}, QDir::Files);
    // The database as it was before the restore is kept beside it under one dated name, and the
    // status names that file.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(window.statusText().contains(kept.front()));
    db::Connection before;
    before.setDatabaseName(QDir(database.folder()).filePath(kept.front()));
    before.setPassword(kAdministrator.password);
    db::Transaction t(&before);
    db::Query q(&before, &t);
    q.setSql(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 1"));
    q.open();
    // The kept file holds the change made after the backup.
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Depois da Copia"));
    q.close();
    t.commit();
    // No partially restored file is left beside the database.
    EXPECT_TRUE(QDir(database.folder()).entryList({QStringLiteral("*.restaurado-*")}, QDir::Files).isEmpty());
}

TEST(BackupTest, ARestoreIsRefusedWhileOthersAreAttachedOrWhenItsCountersAreBehind)
{
    TestDatabase database{30};
    QTemporaryDir folder;
    // A keep count of 0 is passed, and the backup made is still used below.
    const QString good = backup::makeBackup(database.path(), kAdministrator, folder.path(), 0).file;
    // Someone attached: nothing is swapped, and he is named.
    database.scalar(QStringLiteral("select 1 from RDB$DATABASE"));
    try {
        backup::restoreBackup(database.path(), kAdministrator, good);
        FAIL() << "restored under an attached operator";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("SYSDBA"))) << e.what();
    }
    // Neither a restored file nor a kept copy of the database was made.
    EXPECT_TRUE(QDir(database.folder()).entryList({QStringLiteral("*.restaurado-*"), QStringLiteral("*.antes-da-*")}, QDir::Files).isEmpty());

    // A backup whose candidate counter is below its highest candidate would hand out a taken key.
    database.exec(QStringLiteral("alter sequence GEN_WPROX_TCANDIDATO restart with 1"));
    const QString behind = backup::makeBackup(database.path(), kAdministrator, folder.path(), 0).file;
    database.connection().close();
    try {
        backup::restoreBackup(database.path(), kAdministrator, behind);
        FAIL() << "a backup with a counter behind its keys was put in place";
    } catch (const std::runtime_error& e) {
        // The refusal names the sequence that is behind.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("GEN_WPROX_TCANDIDATO"))) << e.what();
    }
    EXPECT_TRUE(QDir(database.folder()).entryList({QStringLiteral("*.restaurado-*"), QStringLiteral("*.antes-da-*")}, QDir::Files).isEmpty());
}

// The tool killed while it restores: the database is the one it was, sound, and the next
// restore clears what the killed one left and puts the backup in place.
TEST(BackupTest, KillingTheToolMidRestoreLeavesTheDatabaseAsItWas)
{
    // 3000 candidates make the restore long enough for its partial file to be caught.
    TestDatabase database{3000};
    QTemporaryDir folder;
    const QString good = backup::makeBackup(database.path(), kAdministrator, folder.path(), 0).file;
    // A change after the backup, so the database can be told apart from the backup afterwards.
    database.exec(QStringLiteral("update TCANDIDATO set SNOME = 'Depois da Copia' where DWCANDIDATO = 1"));
    database.connection().close();

    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(KORVANE_BACKUP_TOOL), {QStringLiteral("--quiet"), QStringLiteral("--restore"), good, database.path()});
    ASSERT_TRUE(tool.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    bool restoring = false;
    while (!restoring && clock.elapsed() < 30000 && tool.state() == QProcess::Running) {
        // The restore writes into a "test.fdb.restaurado-*" file beside the database; its
        // appearance means the restore is under way.
        restoring = !QDir(database.folder()).entryList({QStringLiteral("test.fdb.restaurado-*")}, QDir::Files).isEmpty();
        if (!restoring)
            QThread::msleep(2);
    }
    ASSERT_TRUE(restoring) << "the tool ended before it could be killed";
    ::kill(pid_t(tool.processId()), SIGKILL);
    tool.waitForFinished();

    EXPECT_EQ(db::ServiceManager(database.path(), kAdministrator.user, kAdministrator.password).validate(), QStringList());
    // The database still has the change made after the backup: the killed restore replaced
    // nothing.
    EXPECT_EQ(database.scalar(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 1")).toString(), QStringLiteral("Depois da Copia"));
    database.connection().close();

    QProcess again;
    again.start(QStringLiteral(KORVANE_BACKUP_TOOL), {QStringLiteral("--quiet"), QStringLiteral("--restore"), good, database.path()});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    // The tool's output reports 3000 rows in TCANDIDATO, the count of the test database.
    EXPECT_TRUE(QString::fromUtf8(again.readAllStandardOutput()).contains(QStringLiteral("TCANDIDATO: 3000")));
    // The name differs from the post-backup change, so the backup's data is now in place.
    EXPECT_NE(database.scalar(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 1")).toString(), QStringLiteral("Depois da Copia"));
    EXPECT_TRUE(QDir(database.folder()).entryList({QStringLiteral("test.fdb.restaurado-*")}, QDir::Files).isEmpty());
    // The killed restore's partial file is gone, and a single copy of the database as it was
    // before is kept.
    EXPECT_EQ(QDir(database.folder()).entryList({QStringLiteral("test.fdb.antes-da-restauracao-*")}, QDir::Files).size(), 1);
}
