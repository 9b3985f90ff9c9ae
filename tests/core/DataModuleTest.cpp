/*
 * Tests of the data module: how it reads or writes its database name in AP001.INI, opens queries
 * on its one connection and default transaction, hands out counters that are committed at once,
 * runs scripts split on '@' and counts and logs their errors, works through the update scripts
 * listed in KorvaneConvBD.INI, picks a language script, and tells a server database from a local
 * file. Each fixture test builds the module on a fresh copy of the prepared database. The program
 * folder and the current folder both sit in one temporary folder, which the fixture's destructor
 * gives back after dropping the module.
 */
#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::RecordingMessages;
using testing_support::TestDatabase;
using testing_support::writeFile;
using testing_support::writeProgramIni;

namespace {
// The shown error message is this text with the error count and a space in front, as in "2 " +
// kErrAtualiBD in the script tests.
const QString kErrAtualiBD = QStringLiteral(" erro(s) ocorreu(ram) ao tentar atualizar a BD do sistema. Avise o suporte!");
const QString kScriptSucesso = QStringLiteral("Script de atualização do BD executado com sucesso !");
} // namespace

TEST(DataModuleCreateTest, MissingIniIsCreatedWithTheDefaultDatabaseBesideTheProgram)
{
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    RecordingMessages messages;
    DataModule dataModule(appDir, &messages);
    EXPECT_EQ(dataModule.connection.databaseName(), appDir + QStringLiteral("ApBanco.gdb"));
    EXPECT_FALSE(dataModule.connection.isOpen()); // the connection opens on first use only
    EXPECT_EQ(readFile(appDir + QStringLiteral("AP001.INI")),
              (QStringLiteral("[DataBase]\nPathDataBase=") + appDir + QStringLiteral("ApBanco.gdb\n")).toUtf8());
}

TEST(DataModuleCreateTest, ConfiguredDatabaseIsKeptAndThePasswordNeverWritten)
{
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    writeFile(appDir + QStringLiteral("AP001.INI"), "[DataBase]\nPathDataBase=server:/srv/korvane.fdb\n");
    DataModule dataModule(appDir, nullptr);
    EXPECT_EQ(dataModule.connection.databaseName(), QStringLiteral("server:/srv/korvane.fdb"));
    // Reading an INI that already names a database leaves it as written, with no password key or
    // value added.
    EXPECT_FALSE(readFile(appDir + QStringLiteral("AP001.INI")).contains("stonegate"));
    EXPECT_FALSE(readFile(appDir + QStringLiteral("AP001.INI")).contains("Password"));
}

/// A data module on a fresh copy of the prepared database, with the program folder and the
/// current folder (where the script log goes) in a temporary folder.
class DataModuleTest : public ::testing::Test {
protected:
    DataModuleTest()
    {
        writeProgramIni(appDir, database.path());
        previousFolder = QDir::currentPath();
        // log() reads Korvane_updateBD.log from dir, so the current folder must point there before
        // the module is built and any script runs.
        QDir::setCurrent(dir.path());
        dataModule = std::make_unique<DataModule>(appDir, &messages);
    }
    ~DataModuleTest() override
    {
        // Members would otherwise be destroyed after the body, so resetting here makes sure the
        // module is gone before the current folder is put back.
        dataModule.reset();
        QDir::setCurrent(previousFolder);
    }
    int count(const QString& table) { return database.scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    QString log() { return QString::fromUtf8(readFile(dir.path() + QStringLiteral("/Korvane_updateBD.log"))); }

    TestDatabase database;
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    QString previousFolder;
    RecordingMessages messages;
    std::unique_ptr<DataModule> dataModule;
};

TEST_F(DataModuleTest, NewQueryUsesTheConnectionAndTheDefaultTransaction)
{
    auto q = dataModule->newQuery();
    EXPECT_EQ(q->connection(), &dataModule->connection);
    EXPECT_EQ(q->transaction(), &dataModule->transaction);
    EXPECT_TRUE(q->sql().isEmpty());
    q->setSql(QStringLiteral("select count(*) from TGRAUINSTRUCAO"));
    q->open();
    // The prepared database holds seven grades of schooling, so 7 shows the query reached it
    // through the module's connection.
    EXPECT_EQ(q->field(0).asInteger(), 7);
}

TEST_F(DataModuleTest, NextCounterHandsOutTheNextNumberAndCommitsItAtOnce)
{
    database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 41"));
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 42);
    EXPECT_EQ(database.scalar(QStringLiteral("select WPROX_TCANDIDATO from TCONTREG")).toInt(), 42);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 43);
    // With a count of 5 the call returns the first number of the block: 44 is returned and the
    // counter is left at 48, so the next single call gives 49.
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO"), 5), 44);  // 44 to 48, all taken at once
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 49);
    // TBAIRRO's counter starts at 0 in the prepared database, so its first number is 1.
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TBAIRRO")), 1);

    // A number taken while the default transaction is rolled back stays taken.
    auto q = dataModule->newQuery();
    q->setSql(QStringLiteral("insert into TBAIRRO values (:k, 'Centro')"));
    q->paramByName(QStringLiteral("k")).setAsInteger(dataModule->nextCounter(QStringLiteral("TBAIRRO")));
    q->execSql();
    dataModule->transaction.rollback();
    EXPECT_EQ(count(QStringLiteral("TBAIRRO")), 0);
    // Trace: 1 was taken above, 2 went into the rolled-back insert, and the rollback does not undo
    // the counter, so the next number is 3.
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TBAIRRO")), 3);
}

TEST_F(DataModuleTest, NextCounterErrorsReachTheCaller)
{
    EXPECT_THROW(dataModule->nextCounter(QStringLiteral("TNADA")), db::DbError);
    // A name that carries extra SQL fails as a whole instead of setting WPROX_TVAGA, which the
    // next line checks is still 0.
    EXPECT_THROW(dataModule->nextCounter(QStringLiteral("TCANDIDATO = 0, WPROX_TVAGA")), db::DbError);
    EXPECT_EQ(database.scalar(QStringLiteral("select WPROX_TVAGA from TCONTREG")).toInt(), 0);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TVAGA")), 1); // nothing was left locked
}

TEST_F(DataModuleTest, ScriptRunsOnlyStatementsEndedByAnAt)
{
    // Only text closed by '@' counts as a statement: the third insert has no '@', so it is dropped
    // and two rows result.
    dataModule->runScript(QStringLiteral("insert into TCOR values (1, 'Branca')@\ninsert into TCOR values (2, 'Parda')@\n"
                                 "insert into TCOR values (3, 'Preta')"));
    EXPECT_EQ(count(QStringLiteral("TCOR")), 2);
    EXPECT_TRUE(messages.shown.isEmpty());

    // The second '@' closes an empty statement, which is counted as one error, while the insert
    // before it still runs, giving three rows.
    dataModule->runScript(QStringLiteral("insert into TCOR values (4, 'Amarela')@@"));
    EXPECT_EQ(count(QStringLiteral("TCOR")), 3);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("1 ") + kErrAtualiBD});
}

TEST_F(DataModuleTest, ScriptErrorsAreCountedLoggedAndTheRestCommitted)
{
    const QString bad1 = QStringLiteral("\ninsert into TCOR values (1, 'Repetida')");
    const QString bad2 = QStringLiteral("\nupdate TNADA set X = 1");
    // Five statements: bad1 repeats key 1 and bad2 names a table that does not exist, while the
    // three good inserts are committed in spite of them.
    dataModule->runScript(QStringLiteral("insert into TCOR values (1, 'Branca')@") + bad1 + QLatin1Char('@') +
                  QStringLiteral("\ninsert into TCOR values (2, 'Parda')@") + bad2 +
                  QStringLiteral("@\ninsert into TCOR values (3, 'Preta')@"));
    EXPECT_EQ(count(QStringLiteral("TCOR")), 3);
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("2 ") + kErrAtualiBD});
    const QStringList lines = log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString text = log();
    // Each log entry keeps the statement text as it was split, leading newline included, followed
    // by " -> " and the engine's message, in the order the failures happened.
    EXPECT_TRUE(text.startsWith(bad1 + QStringLiteral(" -> violation of PRIMARY or UNIQUE KEY constraint"))) << text.toStdString();
    EXPECT_TRUE(text.contains(bad2 + QStringLiteral(" -> "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TNADA")));
}

TEST_F(DataModuleTest, ScriptsMayHoldProcedureBodies)
{
    // The block contains ';' but no '@' until its end, so it goes to the engine as a single
    // statement.
    dataModule->runScript(QStringLiteral("execute block as declare n integer = 0; begin while (n < 3) do begin n = n + 1; "
                                 "insert into TCOR values (:n, 'Cor ' || :n); end end@"));
    EXPECT_EQ(count(QStringLiteral("TCOR")), 3);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(DataModuleTest, UpdateScriptsRunThoseStillListedAndPresent)
{
    // Trace: ArqConv1 names a missing file and is kept; ArqConv2 and ArqConv3 run and are emptied;
    // there is no ArqConv4, so conv5.sql is never reached.
    writeFile(appDir + QStringLiteral("KorvaneConvBD.INI"),
              "[Database]\nArqConv1=falta.sql\nArqConv2=conv2.sql\nArqConv3=conv3.sql\n\nArqConv5=conv5.sql\n");
    // A script ending in CRLF runs just like one ending in a plain newline.
    writeFile(appDir + QStringLiteral("conv2.sql"), "insert into TCOR values (1, 'Branca')@\r\n");
    writeFile(appDir + QStringLiteral("conv3.sql"), "insert into TCOR values (2, 'Parda')@\n");
    writeFile(appDir + QStringLiteral("conv5.sql"), "insert into TCOR values (5, 'Nunca')@\n");
    dataModule->runUpdateScripts();
    EXPECT_EQ(count(QStringLiteral("TCOR")), 2);
    EXPECT_EQ(messages.shown, QStringList{kScriptSucesso});
    ini::IniFile list(appDir + QStringLiteral("KorvaneConvBD.INI"));
    EXPECT_EQ(list.readString(QStringLiteral("Database"), QStringLiteral("ArqConv1"), QString()), QStringLiteral("falta.sql"));
    // The default "?" tells an emptied key from an absent one: an empty string back means the key
    // is still there but blank.
    EXPECT_EQ(list.readString(QStringLiteral("Database"), QStringLiteral("ArqConv2"), QStringLiteral("?")), QString());
    EXPECT_EQ(list.readString(QStringLiteral("Database"), QStringLiteral("ArqConv3"), QStringLiteral("?")), QString());

    // The next run stops at the first emptied key: nothing runs again, the message shows again.
    dataModule->runUpdateScripts();
    EXPECT_EQ(count(QStringLiteral("TCOR")), 2);
    // The success message is shown once per run, even when no script runs.
    EXPECT_EQ(messages.shown.size(), 2);
}

TEST_F(DataModuleTest, UpdateScriptsWithoutAListStillReportSuccess)
{
    dataModule->runUpdateScripts();
    EXPECT_EQ(messages.shown, QStringList{kScriptSucesso});
}

TEST_F(DataModuleTest, LanguageScriptFollowsTheLanguage)
{
    writeFile(appDir + QStringLiteral("KorvaneBD_PTB.lng"),
              "update TGRAUINSTRUCAO set SDESCRGRAU = 'Primeiro Grau' where BYGRAUINSTRUCAO = 1@");
    writeFile(appDir + QStringLiteral("KorvaneBD_EN.lng"),
              "update TGRAUINSTRUCAO set SDESCRGRAU = 'Elementary school' where BYGRAUINSTRUCAO = 1@");
    const auto grade = [&] {
        return database.scalar(QStringLiteral("select SDESCRGRAU from TGRAUINSTRUCAO where BYGRAUINSTRUCAO = 1")).toString();
    };
    // These are Windows locale ids: 1033 selects the _EN file and 1046 the _PTB file.
    dataModule->runLanguageScript(1033);
    EXPECT_EQ(grade(), QStringLiteral("Elementary school"));
    dataModule->runLanguageScript(1046);
    EXPECT_EQ(grade(), QStringLiteral("Primeiro Grau"));
    dataModule->runLanguageScript(3082); // a language without a script of its own runs the English one
    EXPECT_EQ(grade(), QStringLiteral("Elementary school"));
    QFile::remove(appDir + QStringLiteral("KorvaneBD_PTB.lng"));
    // With the PTB file gone the grade keeps the value from the last run, and no message is shown.
    dataModule->runLanguageScript(1046); // no file: nothing happens
    EXPECT_EQ(grade(), QStringLiteral("Elementary school"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A database name reaches a server when it names a host (with a port or not); a file path of
// either system opens the file with the embedded engine, which asks nobody to log in.
TEST(DataModuleNamesTest, AServerDatabaseIsTheOneWhoseNameHasAHost)
{
    const std::pair<const char*, bool> cases[] = {
        {"/srv/korvane/korvane.fdb", false}, {"korvane.fdb", false},           {"C:\\Korvane\\ApBanco.gdb", false},
        {"localhost:/srv/korvane.fdb", true}, {"servidor/3051:/dados/k.fdb", true}, {"inet://servidor/dados/k.fdb", true},
        {"192.168.0.10:korvane", true}};
    for (const auto& [databaseName, server] : cases) {
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        testing_support::writeProgramIni(appDir, QString::fromUtf8(databaseName));
        DataModule module(appDir, nullptr);
        EXPECT_EQ(module.isServerDatabase(), server) << databaseName;
        // In every case a login is needed exactly when the database is on a server.
        EXPECT_EQ(module.needsLogin(), server) << databaseName;
    }
}
