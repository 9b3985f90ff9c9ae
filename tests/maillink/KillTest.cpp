#include "schema/PrepareDatabase.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

/// Under LeakSanitizer, its stop-the-world tracer now and then crashes at the exit of a process
/// whose work is all done ("Tracer caught signal"), which ends it with 1: a fault of the tool,
/// not of the program, as long as nothing was reported.
bool onlyTheLeakTracerFailed(const QByteArray& output)
{
    return output.contains("Tracer caught signal") && output.contains("LeakSanitizer has encountered a fatal error") &&
           !output.contains("ERROR: LeakSanitizer: detected") && !output.contains("ERROR: AddressSanitizer") &&
           !output.contains("runtime error:");
}

} // namespace

// A scan of 20 messages stopped dead right after the 7th message was stored and before it was
// deleted, then run again: every CV is stored exactly once, and the mailbox ends empty.
TEST(MailLinkKillTest, StoppedBetweenCommitAndDeletionLosesAndDoublesNothing)
{
    TestDatabase database;
    DovecotServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    writeProgramIni(appDir, database.path());
    writeFile(appDir + QStringLiteral("KRVLink.ini"),
              QStringLiteral("[Pop3]\nServerName=127.0.0.1\nServerPort=%1\nServerUser=seu_login\n").arg(server.port()).toUtf8());
    constexpr int kSent = 20;
    for (int i = 0; i < kSent; ++i) {
        const QString cpf = schema::cpfFromNineDigits(QStringLiteral("%1").arg(300000000 + i));
        server.deliver(cvMessage(QStringLiteral("<%1@web>").arg(i),
                                 QStringLiteral("A0#SCPF#SNOME\nA1#%1#Candidato %2\nD0#SCPF#SENTIDADE#SNOMECURSO\nD1#%1#Escola#Curso %2\n"
                                                "F0#SCPF#SCARGO#SNOMEEMPRESA\nF1#%1#Cargo#Empresa %2\n")
                                     .arg(cpf).arg(i).toUtf8()));
    }
    database.connection().close();  // the helper opens the embedded database alone
    auto candidates = [&] { return database.scalar(QStringLiteral("select count(distinct SCPF) from TCANDIDATO")).toInt(); };
    auto kept = [&] { return int(QDir(appDir).entryList({QStringLiteral("KorvaneWeb_*")}).size()); };

    QProcess first;
    first.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANE_MAILLINK_EXIT_BEFORE_DELETION"), QStringLiteral("7"));
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(KORVANE_SCAN_HELPER), {appDir});
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 99);  // it stopped where it was told to
    EXPECT_EQ(candidates(), 7);
    EXPECT_EQ(server.messageCount(), kSent);  // deletions apply only when the session ends normally
    database.connection().close();

    QProcess second;
    second.setWorkingDirectory(dir.path());
    second.setProcessChannelMode(QProcess::MergedChannels);  // a sanitizer's report, on failure
    second.start(QStringLiteral(KORVANE_SCAN_HELPER), {appDir});
    ASSERT_TRUE(second.waitForFinished(120000));
    const QByteArray output = second.readAll();
    if (!onlyTheLeakTracerFailed(output)) {
        EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
    }
    EXPECT_EQ(candidates() + server.messageCount() + kept(), kSent);
    EXPECT_EQ(server.messageCount(), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), kSent);  // nothing doubled
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATOCURSO")).toInt(), kSent);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TCANDIDATOEMPREGO")).toInt(), kSent);
}
