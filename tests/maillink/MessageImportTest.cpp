/*
 * Drives message import against a test database. The fixture writes the program ini into a
 * temporary folder and builds a DataModule over it. Its import helper parses raw bytes with
 * MimeMessage and hands both the result and the bytes to importMessage. One test runs the whole
 * corpus and checks stored or kept, the kept reason, stored candidates and refusals. One test
 * checks MimeMessage alone on malformed input. One test keeps a message's files twice, then
 * reimports a mended copy with the external tool, which needs the DataModule released first.
 */
#include "core/DataModule.h"
#include "maillink/KeptMessages.h"
#include "maillink/MessageImport.h"
#include "platform/mail/MimeMessage.h"
#include "tests/maillink/MessageCorpus.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class MessageImportTest : public ::testing::Test {
protected:
    MessageImportTest()
    {
        // The ini is written before the DataModule is built from the same folder, pointing it at
        // the test database.
        writeProgramIni(appDir, database.path());
        dataModule = std::make_unique<DataModule>(appDir, nullptr);
    }
    ~MessageImportTest() override { dataModule.reset(); }

    MessageImport import(const QByteArray& raw, CvMessage& email)
    {
        mail::MimeMessage message;
        const bool parsed = message.parse(raw);
        // When parsing fails, the message pointer is null and importMessage has only the raw bytes
        // to work from; this is the path the garbage entry takes.
        return importMessage(parsed ? &message : nullptr, raw, email);
    }
    QString scalar(const QString& sql) { return database.scalar(sql).toString(); }

    TestDatabase database;
    QTemporaryDir dir;
    // Members initialize in declaration order, so dir must stay above appDir, which is built from
    // its path with a trailing slash.
    QString appDir = dir.path() + QLatin1Char('/');
    std::unique_ptr<DataModule> dataModule;
};

} // namespace

// Every message of the corpus is either stored whole or kept, never both and never neither; a
// CV a person would find in a malformed message is found; what was refused is named line by line.
TEST_F(MessageImportTest, EveryMessageIsStoredWholeOrKeptWithItsReason)
{
    // Only kept entries with a known reason are listed. Garbage has no entry here, so its reason
    // goes unchecked.
    const QMap<QString, QString> reasons{{QStringLiteral("date refused"), kept_reason::refusedLines},
                                         {QStringLiteral("course too long"), kept_reason::refusedLines},
                                         {QStringLiteral("cover letter"), kept_reason::notCv},
                                         {QStringLiteral("picture only"), kept_reason::notCv},
                                         {QStringLiteral("headers only"), kept_reason::empty}};
    for (const CorpusMessage& m : messageCorpus()) {
        SCOPED_TRACE(m.name);
        CvMessage email(*dataModule);
        const MessageImport outcome = import(m.raw, email);
        EXPECT_EQ(outcome.result, m.storedWhole ? MessageImport::Result::Stored : MessageImport::Result::Kept);
        if (reasons.contains(QString::fromLatin1(m.name))) {
            EXPECT_EQ(outcome.reason, reasons[QString::fromLatin1(m.name)]);
        }
        // Every corpus message goes into the same database, so a count of exactly 1 also relies on
        // the candidate names being distinct.
        if (!m.candidate.isEmpty()) {
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATO where SNOME = '%1'").arg(m.candidate)), QStringLiteral("1"));
        }
        // Holds for every entry: refusals are reported exactly when the reason is refused lines.
        EXPECT_EQ(outcome.refusals.isEmpty(), outcome.reason != kept_reason::refusedLines);
    }
    // The refused date: nothing of that candidate stored, its line and the server's reason kept.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATO where SNOME = 'Data Ruim'")), QStringLiteral("0"));
    CvMessage email(*dataModule);
    // Importing the refused date a second time again stores nothing and yields its single refusal
    // for inspection.
    const MessageImport refused = import(messageCorpus()[5].raw, email);
    ASSERT_EQ(refused.refusals.size(), 1);
    EXPECT_TRUE(refused.refusals[0].line.startsWith(QStringLiteral("A1#"))) << refused.refusals[0].line.toStdString();
    EXPECT_TRUE(refused.refusals[0].reason.contains(QStringLiteral("31/02/1990"))) << refused.refusals[0].reason.toStdString();
    EXPECT_TRUE(refused.cvTexts.contains("#Data Ruim#31/02/1990"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TCANDIDATOCURSO")), QStringLiteral("0"));  // the long course was refused
}

TEST(MimeMessageTest, HeadersOfAMalformedMessageAreStillRead)
{
    for (const CorpusMessage& m : messageCorpus()) {
        const QString name = QString::fromLatin1(m.name);
        if (name != QLatin1String("lines ended by CR alone") && name != QLatin1String("wrong boundary"))
            continue;
        SCOPED_TRACE(m.name);
        mail::MimeMessage message;
        ASSERT_TRUE(message.parse(m.raw));
        EXPECT_TRUE(message.messageId().endsWith(QStringLiteral("@web>"))) << message.messageId().toStdString();
        EXPECT_EQ(message.sender(), QStringLiteral("site@agencia.com.br"));
        EXPECT_EQ(message.subject(), QStringLiteral("Curriculo"));
        EXPECT_EQ(message.parts().size(), 2);
    }
    mail::MimeMessage garbage;
    // Garbage bytes must make parse return false, which is what sends importMessage a null message
    // in the fixture's helper.
    EXPECT_FALSE(garbage.parse(testing_support::garbage(2000)));
}

// A kept message's three files never replace another's, and the tool puts them aside once the
// message is imported whole.
TEST_F(MessageImportTest, AKeptMessageIsReimportedOnceItsCauseIsFixed)
{
    const KeptMessages kept(appDir);
    const QByteArray raw = messageCorpus()[5].raw;  // the refused date
    CvMessage email(*dataModule);
    const MessageImport outcome = import(raw, email);
    const QString first = kept.keep(QStringLiteral("<data@web>"), raw, outcome.cvTexts, QStringLiteral("nota"));
    const QString second = kept.keep(QStringLiteral("<data@web>"), raw, outcome.cvTexts, QStringLiteral("nota 2"));
    EXPECT_EQ(first, appDir + QStringLiteral("KorvaneWeb__data@web_.txt"));
    EXPECT_EQ(second, appDir + QStringLiteral("KorvaneWeb__data@web__2.txt"));
    EXPECT_EQ(readFile(appDir + QStringLiteral("KorvaneWeb__data@web_.eml")), raw);
    // Each kept message has a .txt, the raw .eml, and a file without extension that holds the CV
    // texts.
    EXPECT_EQ(readFile(appDir + QStringLiteral("KorvaneWeb__data@web_")), outcome.cvTexts);
    EXPECT_EQ(kept.count(), 2);

    // The operator mends the date in the kept message and imports it again.
    const QString fixed = appDir + QStringLiteral("KorvaneWeb__data@web_.eml");
    QByteArray mended = raw;
    // Replaces the base64 form of the date line, so the mend only takes effect while the
    // attachment carries that exact encoding. ASSERT_NE stops the test if nothing matched.
    mended.replace(QByteArray("#Data Ruim#31/02/1990").toBase64(), QByteArray("#Data Ruim#28/02/1990").toBase64());
    ASSERT_NE(mended, raw);
    QFile::remove(fixed);
    writeFile(fixed, mended);
    dataModule.reset();  // the tool opens the embedded database alone
    QProcess tool;
    tool.start(QStringLiteral(KORVANE_IMPORT_TOOL), {QStringLiteral("--database"), database.path(), fixed});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\nimported\n"))) << out.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select DTDATANASC from TCANDIDATO where SNOME = 'Data Ruim'")), QStringLiteral("1990-02-28"));
    // Reimport moves the first copy's .txt into reimportados and leaves the second, so the count
    // drops from 2 to 1.
    EXPECT_EQ(kept.count(), 1);  // the second copy is still there
    EXPECT_TRUE(QFile::exists(appDir + QStringLiteral("reimportados/KorvaneWeb__data@web_.txt")));
}
