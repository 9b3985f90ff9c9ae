#include "schema/PrepareDatabase.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace testing_support;

// A scan of 20 messages killed at a random moment, then run again: every CV is stored exactly
// once, and the mailbox ends empty. Nothing is lost.
TEST(MailLinkKillTest, AKilledScanLosesNoCv)
{
    TestDatabase database;
    DovecotServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    writeProgramIni(appDir, database.path());
    writeFile(appDir + QStringLiteral("KRVLink.ini"),
              QStringLiteral("[Pop3]\nServerName=127.0.0.1\nServerPort=%1\nServerUser=seu_login\n").arg(server.port()).toUtf8());
    QStringList cpfs;
    for (int i = 0; i < 20; ++i) {
        cpfs << schema::cpfFromNineDigits(QStringLiteral("%1").arg(300000000 + i));
        server.deliver(cvMessage(QStringLiteral("<%1@web>").arg(i),
                                 QStringLiteral("A0#SCPF#SNOME\nA1#%1#Candidato %2\nD0#SCPF#SENTIDADE#SNOMECURSO\nD1#%1#Escola#Curso %2\n")
                                     .arg(cpfs.last()).arg(i).toUtf8()));
    }
    database.connection().close();  // the helper opens the embedded database alone

    QProcess first;
    first.setWorkingDirectory(dir.path());
    first.start(QStringLiteral(KORVANE_SCAN_HELPER), {appDir});
    ASSERT_TRUE(first.waitForStarted());
    QThread::msleep(QRandomGenerator::global()->bounded(300, 1500));
    first.kill();
    first.waitForFinished();
    const int left = server.messageCount();

    QProcess second;
    second.setWorkingDirectory(dir.path());
    second.start(QStringLiteral(KORVANE_SCAN_HELPER), {appDir});
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(server.messageCount(), 0) << "left after the kill: " << left;
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), 20);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(distinct SCPF) from TCANDIDATO")).toInt(), 20);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATOCURSO")).toInt(), 20);
}
