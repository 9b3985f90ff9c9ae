#include "maillink/MailLinkWindow.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include "ui_MailLinkWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kPop3 = QStringLiteral("Pop3");
const QString kTimer = QStringLiteral("Timer");
const QString kLog = QStringLiteral("Log");
const QString kWriteLog = QStringLiteral("GravarArquivo");
const QString kDefaultHost = QStringLiteral("pop.suaagencia.com.br");
const QString kDefaultPassword = QStringLiteral("qz81604927qz");
constexpr int kMinute = 60000;

/// A whole number read the way the configuration expects it; throws the conversion error.
int toWholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(("'" + text + "' is not a valid integer value").toStdString());
    return v;
}

mail::Pop3Client::Tls tlsFromSetting(const QString& s)
{
    if (s.compare(QLatin1String("pop3s"), Qt::CaseInsensitive) == 0)
        return mail::Pop3Client::Tls::Implicit;
    if (s.compare(QLatin1String("stls"), Qt::CaseInsensitive) == 0)
        return mail::Pop3Client::Tls::StartTls;
    return mail::Pop3Client::Tls::None;
}

/// The message identifier as a file name: nothing that leaves the program's folder or that a
/// file system refuses.
QString safeFileName(const QString& id)
{
    QString name;
    for (QChar c : id)
        name += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    // Cut by bytes, not characters: file systems limit a name to 255 bytes, and the prefix and
    // a suffix come on top.
    while (name.toUtf8().size() > 180)
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("sem-identificador") : name;
}

/// Makes a folder's new entries durable.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

MailLinkWindow::MailLinkWindow(AppContext context, const QStringList& arguments, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::MailLinkWindow>())
{
    m_ui->setupUi(this);
    for (int width : {200, 50, 200}) {
        auto* panel = new QLabel(this);
        panel->setMinimumWidth(width);
        m_ui->statusBar->addWidget(panel, width == 50 ? 0 : 1);
        m_panels << panel;
    }
    m_ui->splitter->setStretchFactor(0, 1);
    m_ui->splitter->setStretchFactor(1, 1);

    m_client.setPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
    connect(&m_client, &mail::Pop3Client::status, this, [this](const QString& text) {
        setStatus(2, text);  // MailReceiveStatus
        QCoreApplication::processEvents();
    });
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, [this] { ui::guarded(m_context.services, [this] { scanOnTimer(); }); });
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, [this] { m_ui->clockLabel->setText(now("hh:mm:ss")); });
    m_clock.start();
    m_ui->clockLabel->setText(now("hh:mm:ss"));

    auto guard = [this](auto handler) { return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); }; };
    connect(m_ui->startButton, &QPushButton::clicked, this, guard(&MailLinkWindow::startScan));
    connect(m_ui->stopButton, &QPushButton::clicked, this, guard(&MailLinkWindow::stopScan));
    connect(m_ui->saveButton, &QPushButton::clicked, this, guard(&MailLinkWindow::saveSettings));
    connect(m_ui->writeLogBox, &QCheckBox::clicked, this, guard(&MailLinkWindow::applyWriteLogChoice));

    m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("txtiKRV"));
    m_tray->setToolTip(windowTitle());
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
    QAction* exibir = m_trayMenu->addAction(QStringLiteral("Exibir"));
    exibir->setObjectName(QStringLiteral("miExibir"));
    connect(exibir, &QAction::triggered, this, [this] { restoreFromTray(); });
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)  // txtiKRVDblClick
            restoreFromTray();
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();

    // A test switch: the process ends right after the n-th message is stored and before it is
    // deleted, as if it had been killed there.
    m_exitBeforeDeletion = qEnvironmentVariableIntValue("KORVANE_MAILLINK_EXIT_BEFORE_DELETION");

    // FormCreate
    m_messages = std::make_unique<CvMessageList>(m_context.dataModule, [this] { return m_context.services.now(); });
    ui::guarded(m_context.services, [this] { loadSettings(); });
    if (!arguments.value(1).isEmpty() && arguments.value(1).toUpper() == QLatin1String("-AUTO"))
        ui::guarded(m_context.services, [this] { startScan(); });
}

MailLinkWindow::~MailLinkWindow()
{
    m_timer.stop();
    disconnectClient();
}

QString MailLinkWindow::now(const char* format) const
{
    return m_context.services.now().toString(QString::fromLatin1(format));
}

void MailLinkWindow::loadSettings()
{
    ini::IniFile ini(iniPath());
    m_client.setHost(ini.readString(kPop3, QStringLiteral("ServerName"), kDefaultHost));
    m_ui->serverEdit->setText(m_client.host());
    m_client.setPort(toWholeNumber(ini.readString(kPop3, QStringLiteral("ServerPort"), QStringLiteral("110"))));
    m_ui->portEdit->setText(QString::number(m_client.port()));
    m_client.setUserName(ini.readString(kPop3, QStringLiteral("ServerUser"), QStringLiteral("seu_login")));
    m_ui->accountEdit->setText(m_client.userName());
    // The password is a setting of its own; it is never shown.
    m_client.setPassword(ini.readString(kPop3, QStringLiteral("ServerPassword"), kDefaultPassword));
    m_client.setTls(tlsFromSetting(ini.readString(kPop3, QStringLiteral("Tls"), QStringLiteral("none"))));
    m_client.setCaFile(ini.readString(kPop3, QStringLiteral("CaFile"), QString()));
    m_ui->tlsCombo->setCurrentIndex(int(m_client.tls()));
    const QString period = ini.readString(kTimer, QStringLiteral("Varredura"), QStringLiteral("1"));
    m_ui->scanPeriodEdit->setText(period);
    m_timer.setInterval(toWholeNumber(period) * kMinute);
    // Unattended runs (-AUTO) keep the operator's last choice of writing the logs to files.
    m_ui->writeLogBox->setChecked(ini.readString(kLog, kWriteLog, QStringLiteral("0")) == QLatin1String("1"));
    applyWriteLogChoice();
}

void MailLinkWindow::startScan()
{
    if (m_scanning)
        return;  // one run at a time: a press while connecting or scanning is dropped
    m_scanning = true;
    setStatus(1, QStringLiteral("Inativo"));
    if (connectDatabase() && connectServer()) {
        scanMailbox();
        disconnectClient();
        m_timer.start();
        setStatus(1, QStringLiteral("Ativo"));
    }
    endRun();
}

void MailLinkWindow::scanOnTimer()
{
    if (m_scanning)
        return;  // the previous period is still running: this one is dropped
    m_scanning = true;
    setStatus(1, QStringLiteral("Ativo"));
    if (connectDatabase() && connectServer()) {
        scanMailbox();
        disconnectClient();
    }
    endRun();
}

void MailLinkWindow::stopScan()
{
    m_timer.stop();
    if (m_scanning) {
        m_deactivateAfterScan = true;  // the running scan ends first
        return;
    }
    m_deactivateAfterScan = false;
    disconnectClient();
    setStatus(1, QStringLiteral("Inativo"));
}

void MailLinkWindow::saveSettings()
{
    ini::IniFile ini(iniPath());
    ini.writeString(kPop3, QStringLiteral("ServerName"), m_ui->serverEdit->text());
    m_client.setHost(m_ui->serverEdit->text());
    ini.writeString(kPop3, QStringLiteral("ServerPort"), m_ui->portEdit->text());
    bool ok = false;
    const int port = m_ui->portEdit->text().trimmed().toInt(&ok);
    m_client.setPort(ok ? port : 110);
    ini.writeString(kPop3, QStringLiteral("ServerUser"), m_ui->accountEdit->text());
    m_client.setUserName(m_ui->accountEdit->text());
    if (!m_ui->passwordEdit->text().isEmpty()) {
        // Written only when the operator typed a new one, and readable by the owner alone.
        ini.writeString(kPop3, QStringLiteral("ServerPassword"), m_ui->passwordEdit->text());
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        m_client.setPassword(m_ui->passwordEdit->text());
        m_ui->passwordEdit->clear();
    }
    static const char* const tlsNames[] = {"none", "pop3s", "stls"};
    ini.writeString(kPop3, QStringLiteral("Tls"), QString::fromLatin1(tlsNames[std::clamp(m_ui->tlsCombo->currentIndex(), 0, 2)]));
    m_client.setTls(mail::Pop3Client::Tls(std::clamp(m_ui->tlsCombo->currentIndex(), 0, 2)));
    ini.writeString(kTimer, QStringLiteral("Varredura"), m_ui->scanPeriodEdit->text());
    m_timer.setInterval(toWholeNumber(m_ui->scanPeriodEdit->text()) * kMinute);
}

void MailLinkWindow::applyWriteLogChoice()
{
    ini::IniFile ini(iniPath());
    const QString value = m_ui->writeLogBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (ini.readString(kLog, kWriteLog, QStringLiteral("0")) != value)
        ini.writeString(kLog, kWriteLog, value);
    // IdLogFile1: the conversation goes to KRVLink.txt in the current folder while checked.
    m_client.setConversationLog(m_ui->writeLogBox->isChecked() ? QStringLiteral("KRVLink.txt") : QString());
}

bool MailLinkWindow::databaseAlive()
{
    try {
        db::Transaction probe(&m_context.dataModule.connection);
        db::Query q(&m_context.dataModule.connection, &probe);
        q.setSql(QStringLiteral("select 1 from RDB$DATABASE"));
        q.open();
        q.close();
        probe.rollback();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MailLinkWindow::connectDatabase()
{
    db::Connection& connection = m_context.dataModule.connection;
    // A connection that failed under an import, or whose server went away since, is dropped and
    // opened again: otherwise every later scan would fail until the program restarts.
    if (connection.isOpen() && (m_databaseBroken || !databaseAlive())) {
        m_messages->session().forgetStatements();
        try {
            connection.close();
        } catch (const std::exception&) {
            // It is closed all the same; what failed was ending its work on a dead server.
        }
    }
    try {
        if (!connection.isOpen())
            m_messages->session().forgetStatements();  // prepared on an attachment that is gone
        connection.open();
        m_databaseBroken = false;
        return connection.isOpen();
    } catch (const std::exception&) {
        m_ui->logMemo->clear();
        addMemoLine(QStringLiteral("Erro: ") + now("dd/MM hh:mm:ss") + QStringLiteral(": Não foi possível estabelecer conexão com o BD. "));
        return false;
    }
}

bool MailLinkWindow::connectServer()
{
    if (m_client.isConnected() || m_client.connectToServer())
        return true;
    m_ui->logMemo->clear();
    addMemoLine(now("dd/MM hh:mm:ss"));
    addMemoLine(QStringLiteral("Não foi possível estabelecer conexão com o servidor. Verifique se sua conexão externa está "
                               "funcionando ou se a configuração está correta ou se o servidor esta online."));
    return false;
}

QString MailLinkWindow::keptAttachmentPath(const QString& messageId) const
{
    return m_context.appDir + QStringLiteral("KorvaneWeb_") + safeFileName(messageId);
}

QString MailLinkWindow::keepAttachment(const QString& messageId, const QByteArray& content) const
{
    // Messages without identifier, identifiers that differ only after the cut and resent
    // messages share a name: a kept copy never replaces another, it takes the next free suffix.
    const QString base = keptAttachmentPath(messageId);
    for (int n = 1; n <= 10000; ++n) {
        const QString path = n == 1 ? base : base + QStringLiteral("_%1").arg(n);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;  // taken
            return {};
        }
        // On disk before the message leaves the server: a crash right after the deletion must
        // not take the only copy with it.
        const bool written = file.write(content) == content.size() && file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            QFile::remove(path);
            return {};
        }
        syncFolder(QFileInfo(path).absolutePath());
        return path;
    }
    return {};
}

void MailLinkWindow::importAttachments(CvMessage& email, bool& keepOnServer, bool& databaseFailed)
{
    // Every attachment that is a CV data text is imported, in order, each in its own
    // transaction; the others (a photo, a document) are named in the log and left alone.
    for (const mail::MimeMessage::Part& part : m_message.parts()) {
        if (!part.attachment)
            continue;
        const QStringList lines = part.lines();
        if (!CvMessage::isCvText(lines)) {
            email.logNote(QStringLiteral(": Anexo ignorado, não é um texto de CV: ") + part.fileName + QStringLiteral(" (") +
                          part.contentType + QLatin1Char(')'));
            continue;
        }
        email.Linhas = lines;
        if (email.AtualizaBD())
            continue;
        if (email.databaseFailed()) {
            databaseFailed = true;  // the message stays whole on the server for the next period
            return;
        }
        if (keepAttachment(email.IdMensagem, part.content).isEmpty()) {
            m_context.services.showError(
                QStringLiteral("ocorreu erro ao receber email e ao tentar gravar em disco o cv.\rA aplicação será "
                               "finalizada, tente reiniciar-la, caso o erro persistir contate o suporte."));
            m_closeAfterScan = true;
            keepOnServer = true;
        }
    }
}

void MailLinkWindow::reachedDeletion()
{
    if (m_exitBeforeDeletion > 0 && ++m_deletionsReached == m_exitBeforeDeletion)
        std::_Exit(99);
}

void MailLinkWindow::scanMailbox()
{
    m_messages->Limpa();
    const int n = m_client.messageCount();
    m_ui->lastScanLabel->setText(now("dd/MM hh:mm:ss"));
    m_ui->updatedCountLabel->setText(QString::number(std::max(n, 0)));
    m_client.list();
    for (int i = n; i >= 1; --i) {
        setStatus(0, QStringLiteral("Atualizando %1 / %2").arg(i).arg(n));
        QCoreApplication::processEvents();
        m_message.clear();
        QByteArray raw;
        if (!m_client.retrieve(i, raw) || !m_message.parse(raw)) {
            m_context.services.showError(QStringLiteral("Ocorreu erro ao tentar ler a mensagem!"));
            emit scanFinished();
            return;
        }
        addMemoLine(m_message.messageId());
        CvMessage* email = m_messages->Novo();
        email->IdMensagem = m_message.messageId();
        bool keepOnServer = false;
        bool databaseFailed = false;
        importAttachments(*email, keepOnServer, databaseFailed);
        if (databaseFailed) {
            // Nothing of this message was stored and the next ones would fail alike: the scan
            // stops here, every message not handled stays, and the next period tries again.
            m_databaseBroken = true;
            addMemoLine(QStringLiteral("Erro: ") + now("dd/MM hh:mm:ss") +
                        QStringLiteral(": Falha do banco de dados; a varredura foi interrompida e as mensagens restantes "
                                       "ficam no servidor para a próxima varredura."));
            break;
        }
        if (keepOnServer)
            continue;  // its kept copy could not be written
        reachedDeletion();
        m_client.remove(i);  // a refused deletion is not reported
    }
    setStatus(0, QString());
    if (m_ui->showLogBox->isChecked())
        for (int k = 0; k < m_messages->Quantidade(); ++k)
            for (const QString& line : std::as_const(m_messages->Item(k)->Log.Linhas))
                addMemoLine(line);
    if (m_ui->writeLogBox->isChecked())
        for (int k = 0; k < m_messages->Quantidade(); ++k)
            m_messages->Item(k)->Log.GravaArquivo();
    emit scanFinished();
}

void MailLinkWindow::endRun()
{
    // What was asked while the run was busy happens now that it is over.
    m_scanning = false;
    if (m_deactivateAfterScan)
        stopScan();
    if (m_closeAfterScan) {
        m_closeAfterScan = false;
        disconnectClient();
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void MailLinkWindow::disconnectClient()
{
    if (m_client.isConnected() && !m_client.busy())
        m_client.disconnect();
}

void MailLinkWindow::setStatus(int panel, const QString& text)
{
    m_panels[panel]->setText(text);
    if (panel == 0)
        emit progressShown(text);
}

QString MailLinkWindow::statusPanel(int index) const { return m_panels.value(index) ? m_panels[index]->text() : QString(); }

void MailLinkWindow::addMemoLine(const QString& line) { m_ui->logMemo->appendPlainText(line); }

QStringList MailLinkWindow::memoLines() const
{
    const QString text = m_ui->logMemo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void MailLinkWindow::restoreFromTray()
{
    // Restores the program: the main window back on the task bar, this window in front.
    if (QWidget* main = parentWidget())
        main->show();
    showNormal();
    raise();
    activateWindow();
    showMainWindow();
}

void MailLinkWindow::hideMainWindow()
{
    // Only the tray icon remains: the program's task-bar button goes with its main window.
    if (QWidget* main = parentWidget())
        main->hide();
}

void MailLinkWindow::showMainWindow()
{
    if (QWidget* main = parentWidget(); main && !main->isVisible())
        main->show();
}

void MailLinkWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        if (windowState() & Qt::WindowMinimized)
            hideMainWindow();
        else
            showMainWindow();
    }
}

void MailLinkWindow::stopAndRelease()
{
    m_timer.stop();
    m_messages->Limpa();
    disconnectClient();
}

void MailLinkWindow::closeEvent(QCloseEvent* event)
{
    if (m_scanning) {
        m_closeAfterScan = true;  // the message list is never freed under a running scan
        m_timer.stop();
        event->ignore();
        return;
    }
    stopAndRelease();
    QDialog::closeEvent(event);
}

void MailLinkWindow::done(int result)
{
    if (m_scanning) {
        m_closeAfterScan = true;
        m_timer.stop();
        return;
    }
    stopAndRelease();
    QDialog::done(result);
}
