// The mail link over a Firebird server of the test's own, for the failures of the database
// itself: the server killed in the middle of a scan, a read-only database, a lock conflict.

#include "core/DataModule.h"
#include "core/Localization.h"
#include "maillink/MailLinkWindow.h"
#include "platform/i18n/LanguageManager.h"
#include "schema/PrepareDatabase.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QByteArray cvText(int i)
{
    const QString cpf = schema::cpfFromNineDigits(QStringLiteral("%1").arg(400000000 + i));
    return QStringLiteral("A0#SCPF#SNOME\nA1#%1#Candidato %2\nD0#SCPF#SENTIDADE#SNOMECURSO\nD1#%1#Escola#Curso %2\n")
        .arg(cpf)
        .arg(i)
        .toUtf8();
}

} // namespace

class MailLinkServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FirebirdServer::available())
            GTEST_SKIP() << "no Firebird server here (packages firebird3.0-server and firebird3.0-utils)";
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        password = server.password();
        name = server.databaseName(prepared.path());
        writeProgramIni(appDir, name);
        ASSERT_TRUE(dovecot.start()) << dovecot.error().toStdString();
        writeFile(appDir + QStringLiteral("KRVLink.ini"),
                  QStringLiteral("[Pop3]\nServerName=127.0.0.1\nServerPort=%1\nServerUser=seu_login\n").arg(dovecot.port()).toUtf8());
        previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // An unattended link takes its login from the environment.
        qputenv("KORVANE_DB_PASSWORD", password.toUtf8());
        dataModule = std::make_unique<DataModule>(appDir, &services);
        qunsetenv("KORVANE_DB_PASSWORD");
        window = std::make_unique<MailLinkWindow>(AppContext{*dataModule, services, languages, appDir}, QStringList{QStringLiteral("korvane")});
    }
    void TearDown() override
    {
        window.reset();
        dataModule.reset();
        if (!previousFolder.isEmpty())
            QDir::setCurrent(previousFolder);
        server.stop();
    }
    void killServer() { server.stop(); }  // SIGKILL: the server dies with the connection open
    bool startServer() { return server.restart(); }
    /// A value read through a connection of its own.
    QVariant scalar(const QString& sql)
    {
        db::Connection c;
        c.setDatabaseName(name);
        c.setPassword(password);
        db::Transaction t(&c);
        db::Query q(&c, &t);
        q.setSql(sql);
        q.open();
        return q.field(0).value();
    }
    int kept() { return int(QDir(appDir).entryList({QStringLiteral("KorvaneWeb_*")}).size()); }
    bool gfix(const QStringList& arguments)
    {
        return QProcess::execute(QStringLiteral("gfix"), QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                                     QStringLiteral("-password"), password} +
                                                             arguments + QStringList{name}) == 0;
    }

    FirebirdServer server;
    TestDatabase prepared;  // never opened here: the server opens it
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    QString previousFolder;
    QString password;
    QString name;
    DovecotServer dovecot;
    FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<MailLinkWindow> window;
};

// The server is killed in the middle of a scan of 20 messages: the message being imported and
// those after it stay on the mail server, nothing is kept, nothing is half stored. Once the
// server is back, the next period reconnects and imports the rest.
TEST_F(MailLinkServerTest, ServerKilledMidScanLosesAndDoublesNothing)
{
    constexpr int kSent = 20;
    for (int i = 0; i < kSent; ++i)
        dovecot.deliver(cvMessage(QStringLiteral("<%1@web>").arg(i), cvText(i)));
    QObject::connect(window.get(), &MailLinkWindow::progressShown, [&](const QString& t) {
        if (t == QLatin1String("Atualizando 10 / 20"))
            killServer();
    });
    window->startScan();
    EXPECT_TRUE(window->memoLines().last().contains(QStringLiteral("Falha do banco de dados")));
    EXPECT_EQ(dovecot.messageCount(), 10);
    EXPECT_EQ(kept(), 0);
    EXPECT_TRUE(services.errors.isEmpty());

    ASSERT_TRUE(startServer()) << server.error().toStdString();
    const int stored = scalar(QStringLiteral("select count(distinct SCPF) from TCANDIDATO")).toInt();
    EXPECT_EQ(stored + dovecot.messageCount() + kept(), kSent);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATOCURSO")).toInt(), stored);  // no half CV

    window->scanOnTimer();
    EXPECT_EQ(dovecot.messageCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct SCPF) from TCANDIDATO")).toInt(), kSent);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), kSent);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATOCURSO")).toInt(), kSent);
    EXPECT_EQ(kept(), 0);
}

// A read-only database: the messages stay, nothing is kept; writable again, the next period
// imports them.
TEST_F(MailLinkServerTest, AReadOnlyDatabaseLeavesTheMessages)
{
    dovecot.deliver(cvMessage(QStringLiteral("<1@web>"), cvText(1)));
    dovecot.deliver(cvMessage(QStringLiteral("<2@web>"), cvText(2)));
    ASSERT_TRUE(gfix({QStringLiteral("-mode"), QStringLiteral("read_only")}));
    window->startScan();
    EXPECT_EQ(dovecot.messageCount(), 2);
    EXPECT_EQ(kept(), 0);
    EXPECT_TRUE(window->messages().Item(0)->databaseFailed()) << window->messages().Item(0)->Log.Linhas.join(QLatin1Char('\n')).toStdString();

    dataModule->connection.close();  // the mode changes only without attachments
    ASSERT_TRUE(gfix({QStringLiteral("-mode"), QStringLiteral("read_write")}));
    window->scanOnTimer();
    EXPECT_EQ(dovecot.messageCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), 2);
}

// The server restarts between two periods: the next period finds the connection dead, opens it
// again and imports, with no failed import in between.
TEST_F(MailLinkServerTest, AServerRestartedBetweenPeriodsIsReconnected)
{
    dovecot.deliver(cvMessage(QStringLiteral("<1@web>"), cvText(1)));
    window->startScan();
    ASSERT_EQ(dovecot.messageCount(), 0);
    killServer();
    ASSERT_TRUE(startServer());
    dovecot.deliver(cvMessage(QStringLiteral("<2@web>"), cvText(2)));
    window->scanOnTimer();
    EXPECT_EQ(dovecot.messageCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), 2);
    EXPECT_EQ(window->messages().Item(0)->Log.Linhas.size(), 2);  // its two statements, no failure
}
