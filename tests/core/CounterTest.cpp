// Record counters: the sequences behind TCONTREG, as the data module and the schooling trigger
// take numbers from them, and the update that brings a database with a counter table to them.

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using testing_support::readFile;
using testing_support::RecordingMessages;
using testing_support::TestDatabase;
using testing_support::writeFile;
using testing_support::writeProgramIni;

namespace {

const QStringList kCounters{
    QStringLiteral("TFUNCAO"),       QStringLiteral("TPRETESTE"),   QStringLiteral("TFORMARECEB"),
    QStringLiteral("TLISTADOC"),     QStringLiteral("TCANDIDATO"),  QStringLiteral("TCONFIGINFDIN"),
    QStringLiteral("TEMPRESA"),      QStringLiteral("TVAGA"),       QStringLiteral("TCANDIDATOCURSO"),
    QStringLiteral("TCURSOS"),       QStringLiteral("TBAIRRO"),     QStringLiteral("TCOR"),
    QStringLiteral("TINDICADOPOR"),  QStringLiteral("TAREAPRETEND"), QStringLiteral("TSTATUS"),
    QStringLiteral("TTPVAGA"),       QStringLiteral("TTPANUNCIO"),  QStringLiteral("TSEGMENTO"),
    QStringLiteral("TGRUPOINFDIN"),  QStringLiteral("TVAGACANDSTATUS")};

const QString kScriptSucesso = QStringLiteral("Script de atualização do BD executado com sucesso !");

const QString kInsertSchooling = QStringLiteral(
    "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO) values (%1, 1, 'Escola', 1, 1)");

/// Turns the database into one prepared by an earlier release: TCONTREG a table of one row, the
/// schooling trigger moving it in autonomous transactions, no sequences.
void makeCounterTable(TestDatabase& database)
{
    for (const char* sql : {"drop trigger TCONTREG_BU", "drop trigger TCONTREG_BID", "drop view TCONTREG",
                            "drop function TCONTREG_STEP", "drop exception E_TCONTREG"})
        database.exec(QString::fromUtf8(sql));
    QStringList columns, zeros;
    for (const QString& c : kCounters) {
        columns << QStringLiteral("WPROX_") + c;
        zeros << QStringLiteral("0");
    }
    database.exec(QStringLiteral("create table TCONTREG (%1 integer default 0)").arg(columns.join(QStringLiteral(" integer default 0, "))));
    database.exec(QStringLiteral("insert into TCONTREG (%1) values (%2)").arg(columns.join(QStringLiteral(", ")), zeros.join(QStringLiteral(", "))));
    database.exec(QStringLiteral("update TCONTREG set WPROX_TFORMARECEB = 1"));
    database.exec(QStringLiteral(
        "create or alter trigger TCANDIDATOCURSO_BI for TCANDIDATOCURSO active before insert position 0 as\n"
        "declare variable N integer;\n"
        "begin\n"
        "    if (NEW.DWCONTADOR is null or NEW.DWCONTADOR = 0) then\n"
        "    begin\n"
        "        in autonomous transaction do\n"
        "            update TCONTREG set WPROX_TCANDIDATOCURSO = coalesce(WPROX_TCANDIDATOCURSO, 0) + 1\n"
        "                returning WPROX_TCANDIDATOCURSO into :N;\n"
        "        if (N is null) then\n"
        "            select coalesce(max(DWCONTADOR), 0) + 1 from TCANDIDATOCURSO into :N;\n"
        "        NEW.DWCONTADOR = N;\n"
        "    end\n"
        "    else if (NEW.DWCONTADOR > (select coalesce(max(WPROX_TCANDIDATOCURSO), 0) from TCONTREG)) then\n"
        "        in autonomous transaction do\n"
        "            update TCONTREG set WPROX_TCANDIDATOCURSO = NEW.DWCONTADOR\n"
        "                where coalesce(WPROX_TCANDIDATOCURSO, 0) < NEW.DWCONTADOR;\n"
        "end"));
    for (const QString& c : kCounters)
        database.exec(QStringLiteral("drop sequence GEN_WPROX_") + c);
}

/// A data module on a fresh copy of the prepared database, with the program folder and the
/// current folder (where the script log goes) in a temporary folder, and a candidate for
/// schooling rows to belong to.
class CounterTest : public ::testing::Test {
protected:
    CounterTest()
    {
        writeProgramIni(appDir, database.path());
        previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        database.exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (1, 'Ana')"));
        dataModule = std::make_unique<DataModule>(appDir, &messages);
    }
    ~CounterTest() override
    {
        dataModule.reset();
        QDir::setCurrent(previousFolder);
    }
    int counter(const QString& name)
    {
        return database.scalar(QStringLiteral("select WPROX_%1 from TCONTREG").arg(name)).toInt();
    }
    bool counterTableIsAView()
    {
        return database.scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TCONTREG' "
                                              "and RDB$VIEW_BLR is not null")).toInt() == 1;
    }
    /// Lists the update script in KorvaneConvBD.INI under `key`, beside the program, and closes
    /// the test's own connection: the update runs with the program alone on the database.
    void listUpdateScript(const QString& key)
    {
        database.connection().close();
        const QString name = QStringLiteral("KorvaneConv002.sql");
        QFile::remove(appDir + name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/schema/updates/") + name, appDir + name));
        writeFile(appDir + QStringLiteral("KorvaneConvBD.INI"), QStringLiteral("[Database]\n%1=%2\n").arg(key, name).toUtf8());
    }
    QString log() { return QString::fromUtf8(readFile(dir.path() + QStringLiteral("/Korvane_updateBD.log"))); }

    TestDatabase database;
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    QString previousFolder;
    RecordingMessages messages;
    std::unique_ptr<DataModule> dataModule;
};

TEST_F(CounterTest, TwoConnectionsTakingNumbersAtOnceNeverShareOne)
{
    QTemporaryDir otherDir;
    const QString otherAppDir = otherDir.path() + QLatin1Char('/');
    writeProgramIni(otherAppDir, database.path());
    DataModule other(otherAppDir, nullptr);
    constexpr int kEach = 300;
    std::vector<int> mine, theirs;
    auto take = [](DataModule& module, std::vector<int>& numbers) {
        for (int i = 0; i < kEach; ++i)
            numbers.push_back(module.nextCounter(QStringLiteral("TCANDIDATO")));
    };
    // Each module settles its connection before the race starts.
    mine.push_back(dataModule->nextCounter(QStringLiteral("TCANDIDATO")));
    theirs.push_back(other.nextCounter(QStringLiteral("TCANDIDATO")));
    std::thread a([&] { take(*dataModule, mine); });
    std::thread b([&] { take(other, theirs); });
    a.join();
    b.join();
    std::set<int> all(mine.begin(), mine.end());
    all.insert(theirs.begin(), theirs.end());
    EXPECT_EQ(all.size(), size_t(2 * (kEach + 1)));
    EXPECT_EQ(*all.rbegin(), 2 * (kEach + 1));  // no number lost either
    EXPECT_EQ(counter(QStringLiteral("TCANDIDATO")), 2 * (kEach + 1));

    // The schooling trigger numbers rows of two connections at once, next to the data module.
    auto insertRows = [&](DataModule& module) {
        auto q = module.newQuery();
        q->setSql(kInsertSchooling.arg(0));
        for (int i = 0; i < 100; ++i) {
            q->execSql();
            module.transaction.commitRetaining();
        }
        module.transaction.commit();
    };
    QTemporaryDir thirdDir;
    const QString thirdAppDir = thirdDir.path() + QLatin1Char('/');
    writeProgramIni(thirdAppDir, database.path());
    DataModule third(thirdAppDir, nullptr);
    std::thread c([&] { insertRows(*dataModule); });
    std::thread d([&] { insertRows(other); });
    for (int i = 0; i < 50; ++i)  // as the web import numbers its rows
        database.exec(kInsertSchooling.arg(third.nextCounter(QStringLiteral("TCANDIDATOCURSO"))));
    c.join();
    d.join();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(distinct DWCONTADOR) from TCANDIDATOCURSO")).toInt(), 250);
    EXPECT_EQ(counter(QStringLiteral("TCANDIDATOCURSO")), 250);
}

TEST_F(CounterTest, ANumberRaisedByHandIsWhereCountingGoesOnAndNoCounterGoesBack)
{
    database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 5000, WPROX_TCANDIDATOCURSO = 7000"));
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 5001);
    database.exec(kInsertSchooling.arg(0));
    EXPECT_EQ(database.scalar(QStringLiteral("select max(DWCONTADOR) from TCANDIDATOCURSO")).toInt(), 7001);
    // A row that brings its own higher number moves the counter on to it.
    database.exec(kInsertSchooling.arg(7100));
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATOCURSO")), 7101);

    // Setting a counter back could hand out a number twice: refused, with the reason.
    try {
        database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 10"));
        FAIL() << "a counter went back";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot go back from 5001 to 10"))) << e.message().toStdString();
    }
    EXPECT_THROW(database.exec(QStringLiteral("delete from TCONTREG")), db::DbError);
    EXPECT_EQ(counter(QStringLiteral("TCANDIDATO")), 5001);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 5002);
}

TEST_F(CounterTest, TheDefaultTransactionReadsTheNumbersGivenSinceItStarted)
{
    auto window = dataModule->newQuery();  // an open window keeps the session's transaction alive
    window->setSql(QStringLiteral("select count(*) from TGRAUINSTRUCAO"));
    window->open();
    auto q = dataModule->newQuery();
    q->setSql(QStringLiteral("select WPROX_TVAGA from TCONTREG"));
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 0);
    q->close();
    dataModule->nextCounter(QStringLiteral("TVAGA"), 3);
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 3);  // the same snapshot, yet the number given since
    q->close();
    // A number taken while the default transaction is rolled back stays taken.
    dataModule->transaction.rollbackRetaining();
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TVAGA")), 4);
}

TEST_F(CounterTest, ADatabaseWithACounterTableKeepsCountingFromItsRow)
{
    makeCounterTable(database);
    database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 41"));
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 42);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO"), 5), 43);
    EXPECT_EQ(counter(QStringLiteral("TCANDIDATO")), 47);

    // Without a row in TCONTREG the number is 1 and nothing is written.
    database.exec(QStringLiteral("delete from TCONTREG"));
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 1);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCONTREG")).toInt(), 0);
}

TEST_F(CounterTest, TheUpdateScriptMovesEveryNumberIntoSequencesOnceAndOnlyOnce)
{
    makeCounterTable(database);
    database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 41, WPROX_TCANDIDATOCURSO = 7, WPROX_TBAIRRO = 3"));
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 42);  // counted from the row

    listUpdateScript(QStringLiteral("ArqConv1"));
    dataModule->runUpdateScripts();
    EXPECT_EQ(messages.shown, QStringList{kScriptSucesso});
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
    EXPECT_TRUE(counterTableIsAView());
    for (const QString& c : kCounters) {
        const int expected = c == QLatin1String("TCANDIDATO") ? 42 : c == QLatin1String("TCANDIDATOCURSO") ? 7
                             : c == QLatin1String("TBAIRRO")  ? 3 : c == QLatin1String("TFORMARECEB") ? 1 : 0;
        EXPECT_EQ(counter(c), expected) << c.toStdString();
    }
    // The same data module goes on from the sequences, and so does the schooling trigger.
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 43);
    EXPECT_EQ(database.scalar(QStringLiteral("select GEN_ID(GEN_WPROX_TCANDIDATO, 0) from RDB$DATABASE")).toInt(), 43);
    database.exec(kInsertSchooling.arg(0));
    EXPECT_EQ(database.scalar(QStringLiteral("select DWCONTADOR from TCANDIDATOCURSO")).toInt(), 8);

    // Run again (listed anew), it finds the database up to date and changes nothing.
    messages.shown.clear();
    listUpdateScript(QStringLiteral("ArqConv1"));
    dataModule->runUpdateScripts();
    EXPECT_EQ(messages.shown, QStringList{kScriptSucesso});
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
    EXPECT_EQ(counter(QStringLiteral("TCANDIDATO")), 43);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 44);
}

TEST_F(CounterTest, ACounterTableIsLeftAsItIsWhileOthersAreConnectedOrWithColumnsOfItsOwn)
{
    makeCounterTable(database);
    listUpdateScript(QStringLiteral("ArqConv1"));
    database.exec(QStringLiteral("update TCONTREG set WPROX_TCANDIDATO = 8"));  // another connection, open
    dataModule->runUpdateScripts();
    EXPECT_TRUE(log().contains(QStringLiteral("Other connections are open"))) << log().toStdString();
    EXPECT_FALSE(counterTableIsAView());
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 9);

    database.exec(QStringLiteral("alter table TCONTREG add WPROX_TMINHA integer default 0"));
    database.exec(QStringLiteral("update TCONTREG set WPROX_TMINHA = 4"));
    listUpdateScript(QStringLiteral("ArqConv2"));
    dataModule->runUpdateScripts();
    EXPECT_TRUE(log().contains(QStringLiteral("TCONTREG has columns of its own"))) << log().toStdString();
    EXPECT_FALSE(counterTableIsAView());
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TMINHA")), 5);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TCANDIDATO")), 10);
    database.exec(kInsertSchooling.arg(0));  // the schooling trigger still draws from the row
    EXPECT_EQ(counter(QStringLiteral("TCANDIDATOCURSO")), 1);
}

} // namespace
