#include "core/uMainDataModule.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using testing_support::writeFile;
using testing_support::writeProgramIni;

/// A Firebird server of our own on a free loopback port, with the SYSDBA password the Debian
/// package generated. Several operators share one database through it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile passwordFile(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
        if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")) || !passwordFile.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "no Firebird server here (package firebird3.0-server, readable SYSDBA.password)";
        for (const QByteArray& line : passwordFile.readAll().split('\n'))
            if (line.startsWith("ISC_PASSWORD="))
                password = QString::fromUtf8(line.mid(13)).remove(QLatin1Char('"')).trimmed();
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        probe.close();
        server.start(QStringLiteral("/usr/sbin/firebird"), {QStringLiteral("-p"), QString::number(port)});
        ASSERT_TRUE(server.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        bool up = false;
        while (!up && waited.elapsed() < 10000) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            up = s.waitForConnected(200);
            if (!up)
                QThread::msleep(100);
        }
        ASSERT_TRUE(up) << "the Firebird server did not listen";
        name = QStringLiteral("localhost/%1:%2/shared.fdb").arg(port).arg(dir.path());
    }
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
        }
    }
    std::unique_ptr<db::Connection> operatorConnection()
    {
        auto c = std::make_unique<db::Connection>();
        c->setDatabaseName(name);
        c->setPassword(password);
        return c;
    }

    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    QString password;
    QString name;
};

TEST_F(ServerTest, TwoOperatorsShareOneDatabaseThroughTheServer)
{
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
    schema::prepareDatabase(name, QStringLiteral("SYSDBA"), password);
    const QString appDir = dir.path() + QLatin1Char('/');
    writeProgramIni(appDir, name);
    qputenv("KORVANE_DB_PASSWORD", password.toUtf8());
    TDmAP001 a(appDir, nullptr);
    TDmAP001 b(appDir, nullptr);  // a second operator on another workstation
    qunsetenv("KORVANE_DB_PASSWORD");
    QList<int> numbers;
    for (int i = 0; i < 5; ++i) {
        numbers << a.NextCounter(QStringLiteral("TCANDIDATO"));
        numbers << b.NextCounter(QStringLiteral("TCANDIDATO"));
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}
