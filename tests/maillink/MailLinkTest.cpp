/*
 * Exercises the mail link window through the MailLinkTest fixture. Each test delivers messages to
 * the server and opens a window, then calls startScan or scanOnTimer, which finish before
 * returning. It then checks the candidate tables, the server's message count, the kept copies in
 * the app folder, the memo, the log files and what FakeServices collected as errors. Several tests
 * hook progressShown or the client's status signal to change conditions in the middle of a scan. A
 * small QTcpServer stands in for a POP3 server that drops a retrieval. Two openssl helpers make
 * the certificates for the TLS tests.
 */
#include "tests/maillink/MailLinkFixture.h"

#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QDateTime>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QSet>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace testing_support;

TEST_F(MailLinkTest, AnEmptyMailboxIsScannedAndTheLinkStaysActive)
{
    MailLinkWindow& w = open();
    w.startScan();
    EXPECT_EQ(label("updatedCountLabel"), QStringLiteral("0"));
    EXPECT_EQ(label("lastScanLabel"), QStringLiteral("13/12 09:30:00"));
    EXPECT_EQ(w.statusPanel(1), QStringLiteral("Ativo"));
    EXPECT_TRUE(w.timer().isActive());
    // Five minutes from the fixture's Varredura=5: 5 × 60000 = 300000 ms.
    EXPECT_EQ(w.timer().interval(), 300000);
    // The session is not left open between periods.
    EXPECT_FALSE(w.client().isConnected());
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(MailLinkTest, ThreeMessagesAreHandledLastFirstImportedAndDeleted)
{
    server.deliver(cvMessage(QStringLiteral("<1@web>"), cvText(1, QStringLiteral("Ana"))));
    server.deliver(cvMessage(QStringLiteral("<2@web>"), cvText(2, QStringLiteral("Bruno"))));
    server.deliver(cvMessage(QStringLiteral("<3@web>"), cvText(3, QStringLiteral("Carla"))));
    MailLinkWindow& w = open();
    QStringList progress;
    QObject::connect(&w, &MailLinkWindow::progressShown, [&](const QString& t) { progress << t; });
    w.findChild<QCheckBox*>(QStringLiteral("showLogBox"))->setChecked(true);
    w.startScan();
    // Messages are handled from the last to the first, so the count runs down from 3 / 3, and an
    // empty text clears the progress at the end.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Atualizando 3 / 3"), QStringLiteral("Atualizando 2 / 3"),
                                     QStringLiteral("Atualizando 1 / 3"), QString()}));
    EXPECT_EQ(label("updatedCountLabel"), QStringLiteral("3"));
    EXPECT_EQ(names(), QStringLiteral("Ana|Bruno|Carla"));
    EXPECT_EQ(server.messageCount(), 0);
    const QStringList memo = w.memoLines();
    // Six lines: the three identifiers in handling order, then one statement each, shown because
    // showLogBox is checked. The first statement belongs to the third message, which is handled
    // first.
    ASSERT_EQ(memo.size(), 6) << memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(memo.mid(0, 3), (QStringList{QStringLiteral("<3@web>"), QStringLiteral("<2@web>"), QStringLiteral("<1@web>")}));
    EXPECT_TRUE(memo[3].startsWith(QStringLiteral("INSERT into TCANDIDATO")));
    EXPECT_TRUE(memo[3].contains(QStringLiteral("'Carla'")));
}

TEST_F(MailLinkTest, MessagesWithoutAttachmentOrInLatin1)
{
    QByteArray latin = cvText(4, QStringLiteral("Márcia Gonçalves"));
    // Converting the UTF-8 text gives an attachment whose bytes really are ISO-8859-1.
    latin = QString::fromUtf8(latin).toLatin1();
    QByteArray latin2 = QString::fromUtf8(cvText(5, QStringLiteral("João Conceição"))).toLatin1();
    server.deliver(plainMessage(QStringLiteral("<sem-anexo@web>")));
    server.deliver(cvMessage(QStringLiteral("<qp@web>"), latin, "iso-8859-1", "quoted-printable"));
    server.deliver(cvMessage(QStringLiteral("<b64@web>"), latin2, "iso-8859-1", "base64"));
    open().startScan();
    EXPECT_EQ(names(), QStringLiteral("João Conceição|Márcia Gonçalves"));
    EXPECT_EQ(server.messageCount(), 0);
    // The message without a CV is deleted from the server too, so messageCount is still 0.
    EXPECT_EQ(label("keptCountLabel"), QStringLiteral("1"));  // the one without a CV, kept with its note
}

TEST_F(MailLinkTest, ConversationLogHoldsTheDialogueButNeverThePassword)
{
    server.deliver(cvMessage(QStringLiteral("<1@web>"), cvText(1, QStringLiteral("Ana"))));
    MailLinkWindow& w = open();
    // Shown, so the mouse click reaches the check box and its handler runs as it would for the
    // operator.
    w.show();
    auto* box = w.findChild<QCheckBox*>(QStringLiteral("writeLogBox"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    w.startScan();
    const QByteArray log = readFile(dir.path() + QStringLiteral("/KRVLink.txt"));
    EXPECT_TRUE(log.contains("Sent: USER seu_login")) << log.toStdString();
    // The PASS command is masked in the log.
    EXPECT_TRUE(log.contains("Sent: PASS ****"));
    EXPECT_TRUE(log.contains("Sent: STAT"));
    EXPECT_TRUE(log.contains("Sent: DELE 1"));
    EXPECT_FALSE(log.contains("qz81604927qz"));
    // The database log holds the statements the import ran.
    EXPECT_TRUE(readFile(dir.path() + QStringLiteral("/KRVLinkDB.txt")).contains("INSERT into TCANDIDATO"));
}

TEST_F(MailLinkTest, AnImportFailingAsAWholeKeepsTheAttachmentAndDeletes)
{
    const QByteArray cv = "A0#SCPF#SNOME\n";  // a header and no data: nothing can be stored
    server.deliver(cvMessage(QStringLiteral("<../../etc/x@web>"), cv));
    MailLinkWindow& w = open();
    w.startScan();
    // The path-like identifier is flattened into one file name inside appDir, and
    // keptAttachmentPath must give the same name the scan wrote.
    const QString kept = appDir + QStringLiteral("KorvaneWeb______etc_x@web_");
    EXPECT_EQ(w.keptAttachmentPath(QStringLiteral("<../../etc/x@web>")), kept);
    EXPECT_EQ(readFile(kept), cv);
    EXPECT_EQ(server.messageCount(), 0);
    // The import's failure is recorded in the message's own log.
    EXPECT_TRUE(w.messages().Item(0)->Log.Linhas.join(QLatin1Char('\n')).contains(QStringLiteral("Ocorreu erro 002")));
}

// Kept copies never replace one another: messages without identifier, identifiers that differ
// only after the cut, and a message sent twice.
TEST_F(MailLinkTest, KeptCopiesNeverOverwriteEachOther)
{
    const QString longId = QStringLiteral("<") + QString(300, QChar(0xE7));  // 'ç': two bytes each
    // Two empty identifiers, two identifiers that differ only after 300 'ç' characters (600 bytes
    // in UTF-8), and one identifier sent twice: each pair would clash if a copy were named from
    // the identifier alone.
    const QStringList ids{QString(), QString(), longId + QStringLiteral("1@web>"), longId + QStringLiteral("2@web>"),
                          QStringLiteral("<reenvio@web>"), QStringLiteral("<reenvio@web>")};
    QSet<QByteArray> sent;
    for (int i = 0; i < ids.size(); ++i) {
        // Each text carries its index, so the set of kept contents equals the set sent only if no
        // copy replaced another.
        const QByteArray cv = "A0#SCPF#SNOME\nCV sem dados " + QByteArray::number(i) + "\n";
        sent << cv;
        server.deliver(messageWith(ids[i], {cvAttachment(cv)}));
    }
    open().startScan();
    QSet<QByteArray> kept;
    for (const QFileInfo& f : QDir(appDir).entryInfoList({QStringLiteral("KorvaneWeb_*")}, QDir::Files))
        if (f.suffix() != QLatin1String("eml") && f.suffix() != QLatin1String("txt"))  // the CV texts alone
            kept << readFile(f.filePath());
    // Six distinct texts in, six distinct texts kept.
    EXPECT_EQ(kept, sent);
    EXPECT_EQ(server.messageCount(), 0);
}

TEST_F(MailLinkTest, AKeptCopyThatCannotBeWrittenLeavesTheMessageOnTheServer)
{
    server.deliver(cvMessage(QStringLiteral("<falha@web>"), "A0#SCPF#SNOME\n"));
    server.deliver(cvMessage(QStringLiteral("<ok@web>"), cvText(9, QStringLiteral("Vai"))));
    MailLinkWindow& w = open();
    QObject::connect(&w, &MailLinkWindow::progressShown, [&](const QString& t) {
        if (t == QLatin1String("Atualizando 1 / 2"))  // <falha@web> is next: its folder goes away
            QDir(appDir).removeRecursively();
    });
    w.show();
    w.startScan();
    // Exactly one error, raised by the copy that could not be written.
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].startsWith(QStringLiteral("ocorreu erro ao receber email e ao tentar gravar em disco o cv.\r")));
    EXPECT_EQ(server.messageCount(), 1);  // <falha@web> stays; <ok@web> was imported and deleted
    EXPECT_EQ(names(), QStringLiteral("Vai"));
    // Pending events run first, so the close requested by the scan can take effect before
    // visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());  // the window closes after the scan
}

// The database fails under the import: nothing of the message is stored, nothing is kept, the
// message stays, the scan stops; the next period opens the connection again and imports all.
TEST_F(MailLinkTest, ADatabaseFailureLeavesTheMessagesForTheNextPeriod)
{
    for (int i = 1; i <= 3; ++i)
        server.deliver(cvMessage(QStringLiteral("<%1@web>").arg(i), cvText(i, QStringLiteral("N%1").arg(i))));
    MailLinkWindow& w = open();
    QObject::connect(&w, &MailLinkWindow::progressShown, [&](const QString& t) {
        if (t == QLatin1String("Atualizando 2 / 3")) {  // the database cannot be reached any more
            dataModule->connection.close();
            // Pointing the closed connection at a missing file makes every later open fail,
            // starting with the second message handled.
            dataModule->connection.setDatabaseName(dir.path() + QStringLiteral("/no-such-database.fdb"));
        }
    });
    w.startScan();
    // Handling runs 3, 2, 1: message 3 was imported and deleted before the break, so messages 2
    // and 1 remain, which makes 2.
    EXPECT_EQ(server.messageCount(), 2);
    EXPECT_TRUE(QDir(appDir).entryList({QStringLiteral("KorvaneWeb_*")}).isEmpty());
    EXPECT_TRUE(w.memoLines().last().contains(QStringLiteral("Falha do banco de dados")));
    // With the name restored, the reopen on the next period succeeds.
    dataModule->connection.setDatabaseName(database.path());
    w.scanOnTimer();
    EXPECT_EQ(server.messageCount(), 0);
    EXPECT_EQ(names(), QStringLiteral("N1|N2|N3"));
}

// The bytes decide, whatever the label says: valid UTF-8 is UTF-8, anything else ISO-8859-1.
TEST_F(MailLinkTest, WrongCharsetLabelsDoNotGarbleTheText)
{
    const QByteArray latin = QString::fromUtf8(cvText(11, QStringLiteral("Márcia Gonçalves"))).toLatin1();
    // Latin-1 bytes labelled UTF-8; the next message sends UTF-8 bytes labelled ISO-8859-1.
    server.deliver(cvMessage(QStringLiteral("<latin-como-utf8@web>"), latin, "utf-8"));
    server.deliver(cvMessage(QStringLiteral("<utf8-como-latin@web>"), cvText(12, QStringLiteral("João Conceição")), "iso-8859-1"));
    open().startScan();
    EXPECT_EQ(names(), QStringLiteral("João Conceição|Márcia Gonçalves"));
}

// Lines ending in CR alone; a CV given inline with a file name, or named only in its type; a CV
// followed by a picture and by a second CV: every CV is imported, in order, the picture logged.
TEST_F(MailLinkTest, EveryCvAttachmentIsFoundAndImported)
{
    QByteArray cr = cvText(21, QStringLiteral("Com CR"));
    // Every line ends in a CR alone.
    cr.replace('\n', '\r');
    server.deliver(messageWith(QStringLiteral("<cr@web>"), {cvAttachment(cr)}));
    // An inline part with a file name counts as a CV.
    server.deliver(messageWith(QStringLiteral("<inline@web>"),
                               {{"Content-Type: text/plain\r\nContent-Disposition: inline; filename=\"cv.txt\"\r\n", cvText(22, QStringLiteral("Inline"))}}));
    // No Content-Disposition at all: only the name parameter of the type marks the CV.
    server.deliver(messageWith(QStringLiteral("<nome@web>"), {{"Content-Type: text/plain; name=\"cv.txt\"\r\n", cvText(23, QStringLiteral("So Nome"))}}));
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    // One message of three parts: a CV, the picture, then a second CV.
    server.deliver(messageWith(QStringLiteral("<foto@web>"),
                               {cvAttachment(cvText(24, QStringLiteral("Antes da Foto"))),
                                {"Content-Type: image/png\r\nContent-Disposition: attachment; filename=\"foto.png\"\r\n", png},
                                cvAttachment(cvText(25, QStringLiteral("Depois da Foto")))}));
    MailLinkWindow& w = open();
    w.startScan();
    // Alphabetical, because names() orders by SNOME, not by import order.
    EXPECT_EQ(names(), QStringLiteral("Antes da Foto|Com CR|Depois da Foto|Inline|So Nome"));
    EXPECT_EQ(server.messageCount(), 0);
    const QStringList log = w.messages().Item(0)->Log.Linhas;  // <foto@web>, the last delivered, comes first
    ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("'Antes da Foto'")));
    // The ignored part is logged with its file name and type, between the two CVs it sat between.
    EXPECT_EQ(log[1], QStringLiteral("13/12 09:30: Anexo ignorado, não é um texto de CV: foto.png (image/png)"));
    EXPECT_TRUE(log[2].contains(QStringLiteral("'Depois da Foto'")));
}

// The choice of writing the logs to files is kept in KRVLink.ini, so an unattended run (-AUTO)
// writes them too.
TEST_F(MailLinkTest, TheLogFileChoiceIsRememberedForUnattendedRuns)
{
    MailLinkWindow& first = open();
    first.show();
    auto* box = first.findChild<QCheckBox*>(QStringLiteral("writeLogBox"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    // The click writes GravarArquivo=1 to the [Log] section at once, with no scan and no
    // saveSettings.
    EXPECT_EQ(ini::IniFile(appDir + QStringLiteral("KRVLink.ini")).readString(QStringLiteral("Log"), QStringLiteral("GravarArquivo"), QString()),
              QStringLiteral("1"));

    server.deliver(cvMessage(QStringLiteral("<auto@web>"), cvText(41, QStringLiteral("Sem Operador"))));
    // Opening with -AUTO runs the scan during construction: without any startScan call, both log
    // files already hold this message.
    MailLinkWindow& automatic = open({QStringLiteral("korvane"), QStringLiteral("-AUTO")});
    EXPECT_TRUE(automatic.findChild<QCheckBox*>(QStringLiteral("writeLogBox"))->isChecked());
    EXPECT_TRUE(readFile(dir.path() + QStringLiteral("/KRVLinkDB.txt")).contains("'Sem Operador'"));
    EXPECT_TRUE(readFile(dir.path() + QStringLiteral("/KRVLink.txt")).contains("Sent: RETR 1"));
}

TEST_F(MailLinkTest, ServerDownOrWrongPasswordLeaveTheLinkInactive)
{
    // Port 1 is chosen unless Dovecot itself happens to be on it, in which case port 2 is used.
    configure(server.port() == 1 ? 2 : 1);  // nothing listens on port 1
    MailLinkWindow& down = open();
    down.startScan();
    // A timestamp line, then the connection failure.
    EXPECT_EQ(down.memoLines(), (QStringList{QStringLiteral("13/12 09:30:00"),
                                             QStringLiteral("Não foi possível estabelecer conexão com o servidor. Verifique se sua conexão "
                                                            "externa está funcionando ou se a configuração está correta ou se o servidor "
                                                            "esta online.")}));
    EXPECT_EQ(down.statusPanel(1), QStringLiteral("Inativo"));
    EXPECT_FALSE(down.timer().isActive());

    configure(server.port(), QStringLiteral("ServerPassword=errada\n"));
    MailLinkWindow& wrong = open();
    wrong.startScan();
    // The refusal is the third memo line, after the lines of the login attempt.
    ASSERT_EQ(wrong.memoLines().size(), 3);
    EXPECT_EQ(wrong.memoLines()[2], QStringLiteral("O servidor recusou o login: confira a conta e a senha em \"Configurar\"."));
    EXPECT_FALSE(wrong.timer().isActive());
}

TEST_F(MailLinkTest, ADatabaseThatCannotBeOpenedIsReported)
{
    // Set before the window exists, so the scan's first database open fails.
    dataModule->connection.setDatabaseName(dir.path() + QStringLiteral("/no-such-database.fdb"));
    MailLinkWindow& w = open();
    w.startScan();
    EXPECT_EQ(w.memoLines(), QStringList{QStringLiteral("Erro: 13/12 09:30:00: Não foi possível estabelecer conexão com o BD. ")});
    // A database that cannot be opened leaves the link inactive as well.
    EXPECT_FALSE(w.timer().isActive());
}

// A message whose transfer always breaks the connection ends the scan and is deleted by nobody;
// after its second failure the scans pass it by, and the message behind it is imported.
TEST_F(MailLinkTest, AConnectionDroppedDuringARetrievalEndsTheScanAndDeletesNothing)
{
    // A small server that answers the login and the listing, serves message 1, and hangs up in
    // the middle of message 2.
    const QByteArray first = messageWith(QStringLiteral("<um@web>"), {cvAttachment(cvText(700, QStringLiteral("Depois do Defeito")))});
    QTcpServer fake;
    // Port 0 lets the system pick a free port, which configure later reads through serverPort().
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
    QStringList commands;
    QObject::connect(&fake, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = fake.nextPendingConnection();
        s->write("+OK fake ready\r\n");
        // The socket is captured by value: the handler must keep the socket of its own connection,
        // since a later scan makes a new one.
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
            while (s->canReadLine()) {
                const QByteArray line = s->readLine().trimmed();
                commands << QString::fromLatin1(line);
                // The capability list names USER and no STLS, so the link logs in in the clear.
                if (line == "CAPA")
                    s->write("+OK\r\nUSER\r\n.\r\n");
                else if (line == "STAT")
                    s->write("+OK 2 400\r\n");
                else if (line == "LIST")
                    s->write("+OK\r\n1 " + QByteArray::number(first.size()) + "\r\n2 200\r\n.\r\n");
                else if (line == "UIDL")
                    s->write("+OK\r\n1 a\r\n2 b\r\n.\r\n");
                else if (line == "RETR 1")
                    s->write("+OK\r\n" + first + ".\r\n");
                else if (line.startsWith("RETR")) {
                    // Message 2 sends its headers and hangs up before the terminating dot, so its
                    // retrieval never completes.
                    s->write("+OK\r\nFrom: x@y\r\nSubject: meio\r\n");
                    s->flush();
                    s->disconnectFromHost();
                } else
                    s->write("+OK\r\n");
            }
        });
    });
    configure(fake.serverPort());
    MailLinkWindow& w = open();
    w.startScan();
    // Message 2 is handled first; the drop ends the scan before message 1 is retrieved, which is
    // why nothing is stored yet.
    ASSERT_EQ(services.errors.size(), 1);  // after the scan, naming the message
    EXPECT_TRUE(services.errors[0].startsWith(QStringLiteral("Ocorreu erro ao tentar ler a mensagem!\n\nmensagem 2 de 2")))
        << services.errors[0].toStdString();
    EXPECT_TRUE(commands.contains(QStringLiteral("RETR 2"))) << commands.join(QLatin1Char(',')).toStdString();
    // No DELE at all: the session never ended normally.
    EXPECT_FALSE(commands.join(QLatin1Char(',')).contains(QStringLiteral("DELE")));
    EXPECT_EQ(candidates(), 0);

    w.scanOnTimer();  // the second failure
    EXPECT_EQ(candidates(), 0);
    // The second failure of the same message is noted in the memo.
    EXPECT_TRUE(w.memoLines().join(QLatin1Char('\n')).contains(QStringLiteral("segunda falha")));
    commands.clear();
    // On the third period message 2 is passed by: it is not retrieved, and it is never deleted.
    w.scanOnTimer();  // passed by: message 1 is imported
    EXPECT_EQ(names(), QStringLiteral("Depois do Defeito"));
    EXPECT_FALSE(commands.contains(QStringLiteral("RETR 2"))) << commands.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(commands.contains(QStringLiteral("DELE 1")));
    EXPECT_FALSE(commands.contains(QStringLiteral("DELE 2")));
}

TEST_F(MailLinkTest, SettingsFromKRVLinkIni)
{
    QFile::remove(appDir + QStringLiteral("KRVLink.ini"));
    MailLinkWindow& defaults = open();
    // With no KRVLink.ini the period defaults to one minute, 60000 ms, and the port to 110.
    EXPECT_EQ(defaults.timer().interval(), 60000);
    EXPECT_EQ(defaults.client().port(), 110);
    EXPECT_EQ(defaults.client().userName(), QStringLiteral("seu_login"));
    EXPECT_EQ(defaults.findChild<QLineEdit*>(QStringLiteral("scanPeriodEdit"))->text(), QStringLiteral("1"));

    // An unusable port and a zero period, to check what saveSettings keeps and what it applies.
    defaults.findChild<QLineEdit*>(QStringLiteral("portEdit"))->setText(QStringLiteral("abc"));
    defaults.findChild<QLineEdit*>(QStringLiteral("scanPeriodEdit"))->setText(QStringLiteral("0"));
    defaults.saveSettings();
    EXPECT_EQ(defaults.timer().interval(), 60000);  // never a scan without pause
    ini::IniFile ini(appDir + QStringLiteral("KRVLink.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Pop3"), QStringLiteral("ServerPort"), QString()), QStringLiteral("abc"));
    // The text is stored as typed, but the client keeps its valid port.
    EXPECT_EQ(defaults.client().port(), 110);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Pop3"), QStringLiteral("ServerPassword")));  // not typed: not written

    defaults.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("nova-senha"));
    defaults.saveSettings();
    EXPECT_EQ(ini.readString(QStringLiteral("Pop3"), QStringLiteral("ServerPassword"), QString()), QStringLiteral("nova-senha"));
    // The password field is emptied after saving.
    EXPECT_TRUE(defaults.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->text().isEmpty());  // never shown again
}

TEST_F(MailLinkTest, AutoSwitchInAnyCaseActivatesAtCreation)
{
    // The switch matches in any case but only as a whole argument, so -autox does not count.
    EXPECT_TRUE(open({QStringLiteral("korvane"), QStringLiteral("-auto")}).timer().isActive());
    EXPECT_TRUE(open({QStringLiteral("korvane"), QStringLiteral("-AUTO")}).timer().isActive());
    EXPECT_FALSE(open({QStringLiteral("korvane"), QStringLiteral("-autox")}).timer().isActive());
    EXPECT_FALSE(open({QStringLiteral("korvane")}).timer().isActive());
}

TEST_F(MailLinkTest, DeactivatingAndClosingStopThePolling)
{
    MailLinkWindow& w = open();
    w.startScan();
    ASSERT_TRUE(w.timer().isActive());
    // Stopping turns the timer off and shows Inativo in the status panel.
    w.stopScan();
    EXPECT_FALSE(w.timer().isActive());
    EXPECT_EQ(w.statusPanel(1), QStringLiteral("Inativo"));
    // Reactivated, so the check after close shows that closing stopped it.
    w.startScan();
    w.show();
    w.close();
    EXPECT_FALSE(w.timer().isActive());
}

TEST_F(MailLinkTest, MinimisingLeavesOnlyTheTrayIconAndExibirBringsTheProgramBack)
{
    mainWindow.show();
    MailLinkWindow& w = open();
    w.show();
    // Hiding takes the main window away and leaves the tray icon, named txtiKRV.
    w.hideMainWindow();
    EXPECT_FALSE(mainWindow.isVisible());
    ASSERT_NE(w.trayIcon(), nullptr);
    EXPECT_EQ(w.trayIcon()->objectName(), QStringLiteral("txtiKRV"));
    // The tray menu's miExibir action brings back both the main window and the link window.
    w.findChild<QAction*>(QStringLiteral("miExibir"))->trigger();
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MailLinkTest, TimerPeriodsAndPressesDuringAScanAreDropped)
{
    for (int i = 1; i <= 3; ++i)
        server.deliver(cvMessage(QStringLiteral("<%1@web>").arg(i), cvText(i, QStringLiteral("N%1").arg(i))));
    MailLinkWindow& w = open();
    int reentered = 0;
    QObject::connect(&w, &MailLinkWindow::progressShown, [&](const QString& t) {
        if (t.isEmpty())
            return;
        // In the middle of a scan: another period, another press, a close.
        w.scanOnTimer();
        w.startScan();
        reentered += w.scanning() ? 1 : 0;
    });
    int connects = 0;
    QObject::connect(&w.client(), &mail::Pop3Client::status, [&](const QString& s) {
        if (!s.startsWith(QLatin1String("Connecting")))
            return;
        ++connects;
        // Presses and periods while connecting must not open a second connection, so Connecting is
        // seen once.
        w.startScan();  // pressed again while connecting
        w.scanOnTimer();
    });
    w.startScan();
    // One re-entry attempt per message: 3.
    EXPECT_EQ(reentered, 3);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(candidates(), 3);
    EXPECT_EQ(server.messageCount(), 0);
}

namespace {

/// A self-signed certificate for 127.0.0.1, made with openssl.
bool makeCertificate(const QString& folder)
{
    return QProcess::execute(QStringLiteral("openssl"),
                             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                              QStringLiteral("-nodes"), QStringLiteral("-keyout"), folder + QStringLiteral("/key.pem"),
                              QStringLiteral("-out"), folder + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                              QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")}) == 0;
}

/// A self-signed certificate with these names, valid for two days or expired in 2020.
bool makeCertificate(const QString& folder, const QString& names, bool expired)
{
    const QString key = folder + QStringLiteral("/key.pem");
    const QString request = folder + QStringLiteral("/req.pem");
    // A minimal CA database for openssl ca: an empty index and a first serial of 01.
    // copy_extensions carries the request's subjectAltName into the certificate, and the policy
    // only asks for a commonName.
    writeFile(folder + QStringLiteral("/index.txt"), {});
    writeFile(folder + QStringLiteral("/serial"), "01\n");
    writeFile(folder + QStringLiteral("/ca.cnf"), "[ca]\ndefault_ca = d\n[d]\ndatabase = index.txt\nserial = serial\nnew_certs_dir = .\n"
                                                 "default_md = sha256\npolicy = p\ncopy_extensions = copy\n[p]\ncommonName = supplied\n");
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // First a key and a signing request carrying the given names.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                             QStringLiteral("-keyout"), key, QStringLiteral("-out"), request, QStringLiteral("-subj"),
                                             QStringLiteral("/CN=korvane-test"), QStringLiteral("-addext"),
                                             QStringLiteral("subjectAltName=") + names});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    // A valid window from a day back to two days ahead, in the yyyyMMddhhmmssZ form -startdate and
    // -enddate take; the expired case uses a fixed window already past.
    const QString start = expired ? QStringLiteral("20200101000000Z") : QDateTime::currentDateTimeUtc().addDays(-1).toString(QStringLiteral("yyyyMMddhhmmss'Z'"));
    const QString end = expired ? QStringLiteral("20200102000000Z") : QDateTime::currentDateTimeUtc().addDays(2).toString(QStringLiteral("yyyyMMddhhmmss'Z'"));
    // openssl ca -selfsign signs the request with its own key and sets the explicit dates that an
    // expired certificate needs.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
                                             QStringLiteral("-selfsign"), QStringLiteral("-keyfile"), key, QStringLiteral("-in"), request,
                                             QStringLiteral("-out"), folder + QStringLiteral("/cert.pem"), QStringLiteral("-startdate"), start,
                                             QStringLiteral("-enddate"), end});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

} // namespace

// TLS: POP3S on its own port and STLS on the plain one, the server's certificate verified
// against the configured CA file.
TEST_F(MailLinkTest, TlsSettingsReachAServerThatRequiresIt)
{
    QTemporaryDir certs;
    ASSERT_TRUE(makeCertificate(certs.path()));
    DovecotServer tlsServer;
    // TLS is enabled before start, so the server comes up with the certificate.
    tlsServer.enableTls(certs.path() + QStringLiteral("/cert.pem"), certs.path() + QStringLiteral("/key.pem"));
    ASSERT_TRUE(tlsServer.start()) << tlsServer.error().toStdString();
    tlsServer.deliver(cvMessage(QStringLiteral("<tls@web>"), cvText(31, QStringLiteral("Por POP3S"))));
    // Trusting the self-signed certificate directly as the CA file.
    const QString ca = QStringLiteral("CaFile=") + certs.path() + QStringLiteral("/cert.pem\n");

    // Tls=pop3s on the TLS port gives implicit TLS.
    configure(tlsServer.tlsPort(), QStringLiteral("Tls=pop3s\n") + ca);
    MailLinkWindow& pop3s = open();
    EXPECT_EQ(pop3s.client().tls(), mail::Pop3Client::Tls::Implicit);
    pop3s.startScan();
    EXPECT_EQ(names(), QStringLiteral("Por POP3S"));
    EXPECT_EQ(tlsServer.messageCount(), 0);

    tlsServer.deliver(cvMessage(QStringLiteral("<stls@web>"), cvText(32, QStringLiteral("Por STLS"))));
    // Tls=stls on the plain port upgrades the connection after the greeting, which the log shows
    // as a sent STLS.
    configure(tlsServer.port(), QStringLiteral("Tls=stls\n") + ca);
    MailLinkWindow& stls = open();
    stls.show();
    auto* box = stls.findChild<QCheckBox*>(QStringLiteral("writeLogBox"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    stls.startScan();
    EXPECT_EQ(names(), QStringLiteral("Por POP3S|Por STLS"));
    EXPECT_TRUE(readFile(dir.path() + QStringLiteral("/KRVLink.txt")).contains("Sent: STLS"));

    // Without the CA file the self-signed certificate is not trusted: no connection.
    tlsServer.deliver(cvMessage(QStringLiteral("<nao@web>"), cvText(33, QStringLiteral("Sem CA"))));
    configure(tlsServer.tlsPort(), QStringLiteral("Tls=pop3s\n"));
    MailLinkWindow& untrusted = open();
    untrusted.startScan();
    EXPECT_FALSE(untrusted.timer().isActive());
    // The untrusted connection fails, so the message stays and the link goes inactive.
    EXPECT_EQ(tlsServer.messageCount(), 1);
}

// A server that offers STLS gets it without being asked; a link that requires TLS never logs in
// over a connection in the clear; a refused certificate names its reason to the operator.
TEST_F(MailLinkTest, StlsWhenOfferedAndRefusedCertificatesNameTheirReason)
{
    struct Case {
        const char* names;
        bool expired;
        bool trusted;
        QString expected;  // in the memo; empty: the scan works over STLS
    };
    const QList<Case> cases{
        {"IP:127.0.0.1", false, true, QString()},
        {"IP:127.0.0.1", false, false, QStringLiteral("não foi emitido por uma autoridade conhecida")},
        {"DNS:outro.exemplo", false, true, QStringLiteral("o nome do servidor não confere")},
        {"IP:127.0.0.1", true, true, QStringLiteral("está vencido")},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Names the case in any failure inside this loop.
        SCOPED_TRACE(c.names + std::string(c.expired ? " expired" : "") + (c.trusted ? "" : " untrusted"));
        QTemporaryDir certs;
        ASSERT_TRUE(makeCertificate(certs.path(), QString::fromLatin1(c.names), c.expired));
        DovecotServer tlsServer;
        tlsServer.enableTls(certs.path() + QStringLiteral("/cert.pem"), certs.path() + QStringLiteral("/key.pem"));
        ASSERT_TRUE(tlsServer.start()) << tlsServer.error().toStdString();
        // Each case gets its own identifier and CPF number.
        tlsServer.deliver(cvMessage(QStringLiteral("<%1@web>").arg(i), cvText(600 + i, QStringLiteral("Seguro %1").arg(i))));
        ++i;
        // The untrusted case writes no CaFile.
        configure(tlsServer.port(), c.trusted ? QStringLiteral("CaFile=") + certs.path() + QStringLiteral("/cert.pem\n") : QString());
        // Removed, so the STLS check sees only this case's dialogue.
        QFile::remove(dir.path() + QStringLiteral("/KRVLink.txt"));
        MailLinkWindow& w = open();
        EXPECT_FALSE(w.client().requireTls());  // a configuration from before the setting: TLS when offered
        w.show();
        auto* box = w.findChild<QCheckBox*>(QStringLiteral("writeLogBox"));
        // A click toggles the box, so it is made only when the box is unchecked.
        if (!box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        w.startScan();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(tlsServer.messageCount(), 0);
            EXPECT_TRUE(readFile(dir.path() + QStringLiteral("/KRVLink.txt")).contains("Sent: STLS"));
        } else {
            EXPECT_EQ(tlsServer.messageCount(), 1);
            EXPECT_TRUE(w.memoLines().join(QLatin1Char('\n')).contains(c.expected)) << w.memoLines().join(QLatin1Char('\n')).toStdString();
        }
    }

    // The plain server offers no STLS: with TLS required, the password is never sent.
    server.deliver(cvMessage(QStringLiteral("<claro@web>"), cvText(650, QStringLiteral("Em Claro"))));
    // RequireTls=1 against the plain server, which offers no STLS.
    configure(server.port(), QStringLiteral("RequireTls=1\n"));
    QFile::remove(dir.path() + QStringLiteral("/KRVLink.txt"));
    MailLinkWindow& required = open();
    EXPECT_TRUE(required.findChild<QCheckBox*>(QStringLiteral("requireTlsBox"))->isChecked());
    required.show();
    auto* box = required.findChild<QCheckBox*>(QStringLiteral("writeLogBox"));
    if (!box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    required.startScan();
    EXPECT_EQ(server.messageCount(), 1);
    EXPECT_TRUE(required.memoLines().join(QLatin1Char('\n')).contains(QStringLiteral("não oferece conexão segura")));
    // PASS is never sent, not even masked.
    EXPECT_FALSE(readFile(dir.path() + QStringLiteral("/KRVLink.txt")).contains("PASS"));

    // A new configuration requires TLS.
    QFile::remove(appDir + QStringLiteral("KRVLink.ini"));
    // Without any KRVLink.ini, TLS is required by default.
    EXPECT_TRUE(open().client().requireTls());
}
