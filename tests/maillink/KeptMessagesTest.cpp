#include "tests/maillink/MailLinkFixture.h"
#include "tests/maillink/MessageCorpus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QStringList keptNotes(const QString& folder)
{
    QStringList notes;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("KorvaneWeb_*.txt")}, QDir::Files, QDir::Name))
        notes << QString::fromUtf8(readFile(f.filePath()));
    return notes;
}

void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

} // namespace

// Every message delivered is, after one scan, either stored whole or kept with a note, and the
// window counts the kept ones.
TEST_F(MailLinkTest, EveryMessageIsStoredWholeOrKeptWithANote)
{
    const QList<CorpusMessage> corpus = messageCorpus();
    int keptExpected = 0;
    QStringList stored;
    for (const CorpusMessage& m : corpus) {
        server.deliver(m.raw);
        keptExpected += m.storedWhole ? 0 : 1;
        if (!m.candidate.isEmpty())
            stored << m.candidate;
    }
    MailLinkWindow& w = open();
    w.show();
    click(w.findChild<QPushButton*>(QStringLiteral("startButton")));
    EXPECT_EQ(server.messageCount(), 0);  // nothing left: each one stored or kept
    const QStringList notes = keptNotes(appDir);
    EXPECT_EQ(notes.size(), keptExpected) << notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(label("keptCountLabel"), QString::number(keptExpected));
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("openKeptButton"))->isEnabled());
    stored.sort();
    EXPECT_EQ(names(), stored.join(QLatin1Char('|')));
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    const QString all = notes.join(QLatin1Char('\n'));
    for (const QString& reason : {kept_reason::refusedLines, kept_reason::notCv, kept_reason::empty})
        EXPECT_TRUE(all.contains(QStringLiteral("Motivo: ") + reason)) << reason.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Message-ID: <data@web>")));
    EXPECT_TRUE(all.contains(QStringLiteral("31/02/1990")));  // the refused line and the server's reason
    EXPECT_EQ(w.memoLines().filter(QStringLiteral("Mensagem guardada (")).size(), keptExpected);
}

// One unreadable message among twenty valid ones: the twenty are stored in the same scan, the
// garbage is kept with its note, and the memo names it.
TEST_F(MailLinkTest, AGarbageMessageDoesNotStopTheScan)
{
    for (int i = 0; i < 20; ++i) {
        if (i == 10)
            server.deliver(garbage(2000));
        server.deliver(messageWith(QStringLiteral("<%1@web>").arg(i), {cvAttachment(cvText(300 + i, QStringLiteral("N%1").arg(i)))}));
    }
    open().startScan();
    EXPECT_EQ(candidates(), 20);
    EXPECT_EQ(server.messageCount(), 0);
    const QStringList notes = keptNotes(appDir);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("Mensagem: 11 de 21 no servidor")));
    EXPECT_TRUE(services.errors.isEmpty());
}

// Started for the link alone, the window never waits for a click: a POP3 server that goes away
// is reported in the memo and the next period goes on; a kept copy that cannot be written leaves
// the message on the server and the window open.
TEST_F(MailLinkTest, AnUnattendedRunNeverWaitsForAClick)
{
    // Its very first activation cannot connect: the link stays active for the next period.
    server.stop();
    MailLinkWindow& w = open({QStringLiteral("korvane"), QStringLiteral("-AUTO")});
    w.show();
    EXPECT_TRUE(w.timer().isActive());
    EXPECT_EQ(w.statusPanel(1), QStringLiteral("Ativo"));
    ASSERT_TRUE(server.start(server.port())) << server.error().toStdString();
    server.stop();
    w.scanOnTimer();
    EXPECT_TRUE(w.memoLines().join(QLatin1Char('\n')).contains(QStringLiteral("Não foi possível estabelecer conexão com o servidor")));
    ASSERT_TRUE(server.start(server.port())) << server.error().toStdString();
    server.deliver(messageWith(QStringLiteral("<volta@web>"), {cvAttachment(cvText(401, QStringLiteral("Depois da Queda")))}));
    w.scanOnTimer();
    EXPECT_EQ(names(), QStringLiteral("Depois da Queda"));

    server.deliver(plainMessage(QStringLiteral("<sem-pasta@web>")));
    QObject::connect(&w, &MailLinkWindow::progressShown, [&](const QString& t) {
        if (t == QLatin1String("Atualizando 1 / 1"))  // the folder of the kept messages goes away
            QDir(appDir).removeRecursively();
    });
    w.scanOnTimer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.timer().isActive());
    EXPECT_EQ(server.messageCount(), 1);
    EXPECT_TRUE(w.statusPanel(0).contains(QStringLiteral("<sem-pasta@web>"))) << w.statusPanel(0).toStdString();
}

// Pictures of both pages after a scan that kept a message, to look at (KORVANE_SHOTS=folder).
TEST_F(MailLinkTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SHOTS not set";
    QDir().mkpath(folder);
    server.deliver(plainMessage(QStringLiteral("<carta@web>")));
    MailLinkWindow& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.startScan();
    QTest::qWait(100);
    w.grab().save(folder + QStringLiteral("/maillink_principal.png"));
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pages"));
    pages->setCurrentIndex(1);
    QTest::qWait(100);
    w.grab().save(folder + QStringLiteral("/maillink_configurar.png"));
}
