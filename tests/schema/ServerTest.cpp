#include "core/DataModule.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using testing_support::FirebirdServer;
using testing_support::TestDatabase;
using testing_support::writeProgramIni;

/// A Firebird server of the test's own on a free loopback port, serving a prepared database (a
/// copy of the tests' template: preparing one through the server costs seconds). Several
/// operators share the database through it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FirebirdServer::available())
            GTEST_SKIP() << "no Firebird server here (packages firebird3.0-server and firebird3.0-utils)";
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        password = server.password();
        name = server.databaseName(prepared.path());
    }
    std::unique_ptr<db::Connection> operatorConnection()
    {
        auto c = std::make_unique<db::Connection>();
        c->setDatabaseName(name);
        c->setPassword(password);
        return c;
    }

    FirebirdServer server;
    TestDatabase prepared;  // never opened here: the server opens it
    QString password;
    QString name;
};

TEST_F(ServerTest, TwoOperatorsShareOneDatabasePreparedThroughTheServer)
{
    QTemporaryDir folder;
    name = server.databaseName(folder.path() + QStringLiteral("/shared.fdb"));
    schema::prepareDatabase(name, QStringLiteral("SYSDBA"), password);
    auto first = operatorConnection();
    auto second = operatorConnection();
    first->open();
    second->open();  // both attached at once: the server serves both

    // Operator 1 registers a function and confirms it (commit-retaining, as the windows do).
    db::Transaction t1(first.get());
    db::DataSet functions;
    functions.setConnection(first.get());
    functions.setTransaction(&t1);
    functions.setSelectSql(QStringLiteral("select * from TFUNCAO"));
    functions.setInsertSql(QStringLiteral("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (:WFUNCAO, :SDESCRFUNCAO)"));
    functions.open();
    functions.append();
    functions.fieldByName(QStringLiteral("WFUNCAO")).setAsInteger(1);
    functions.fieldByName(QStringLiteral("SDESCRFUNCAO")).setAsString(QStringLiteral("Recepcionista"));
    functions.post();
    t1.commitRetaining();

    // Operator 2 sees it.
    db::Transaction t2(second.get());
    db::Query q(second.get(), &t2);
    q.setSql(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = 1"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Recepcionista"));
}

TEST_F(ServerTest, TheDataModuleReachesTheServerByTheConfiguredName)
{
    QTemporaryDir programFolder;
    const QString appDir = programFolder.path() + QLatin1Char('/');
    writeProgramIni(appDir, name);
    qputenv("KORVANE_DB_PASSWORD", password.toUtf8());
    DataModule a(appDir, nullptr);
    DataModule b(appDir, nullptr);  // a second operator on another workstation
    qunsetenv("KORVANE_DB_PASSWORD");
    QList<int> numbers;
    for (int i = 0; i < 5; ++i) {
        numbers << a.nextCounter(QStringLiteral("TCANDIDATO"));
        numbers << b.nextCounter(QStringLiteral("TCANDIDATO"));
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ServerTest, TheServerChecksLoginsAgainstItsOwnSecurityDatabase)
{
    auto intruder = operatorConnection();
    intruder->setPassword(password + QStringLiteral("x"));
    try {
        intruder->open();
        FAIL() << "a wrong password was accepted";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("28000")) << e.message().toStdString();
    }
}
