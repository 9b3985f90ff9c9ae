#include "maillink/MailLinkWindow.h"
#include "maintenance/ReadOnlyControls.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "platform/secrets/SecretStore.h"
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

#include <QDesktopServices>
#include <QUrl>

#include <cstdlib>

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

/// The timer's interval for a period in minutes. A period below one minute would poll the
/// server without pause (a typed 0 made the link scan several times a second): one minute.
int scanInterval(int minutes) { return std::max(minutes, 1) * kMinute; }

mail::Pop3Client::Tls tlsFromSetting(const QString& s)
{
    if (s.compare(QLatin1String("pop3s"), Qt::CaseInsensitive) == 0)
        return mail::Pop3Client::Tls::Implicit;
    if (s.compare(QLatin1String("stls"), Qt::CaseInsensitive) == 0)
        return mail::Pop3Client::Tls::StartTls;
    return mail::Pop3Client::Tls::WhenOffered;
}

/// Why a TLS connection was refused, in the operator's words; empty when it was not.
QString tlsProblemText(mail::Pop3Client::TlsProblem problem)
{
    using P = mail::Pop3Client::TlsProblem;
    switch (problem) {
    case P::None:
        return {};
    case P::NotOffered:
        return QStringLiteral("O servidor não oferece conexão segura (STLS), e a configuração a exige.");
    case P::HostNameMismatch:
        return QStringLiteral("Certificado recusado: ele não é do servidor configurado (o nome do servidor não confere).");
    case P::Expired:
        return QStringLiteral("Certificado recusado: ele está vencido (ou ainda não é válido).");
    case P::UnknownAuthority:
        return QStringLiteral("Certificado recusado: ele não foi emitido por uma autoridade conhecida.");
    case P::OtherCertificate:
        return QStringLiteral("Certificado recusado pela verificação.");
    case P::Handshake:
        return QStringLiteral("A conexão segura (TLS) com o servidor falhou.");
    }
    return {};
}

/// A line of the link's own events, as the memo and the log show it.
QString eventLine(const QString& when, const QString& text) { return QStringLiteral("Erro: ") + when + QStringLiteral(": ") + text; }

} // namespace

MailLinkWindow::MailLinkWindow(AppContext context, const QStringList& arguments, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::MailLinkWindow>()), m_kept(m_context.appDir)
{
    m_ui->setupUi(this);
    m_unattended = arguments.value(1).toUpper() == QLatin1String("-AUTO");
    // An unattended link runs for weeks: the memo keeps the latest lines only.
    m_ui->logMemo->setMaximumBlockCount(5000);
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
    connect(&m_timer, &QTimer::timeout, this, [this] { runGuarded(&MailLinkWindow::scanOnTimer); });
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, [this] { m_ui->clockLabel->setText(now("hh:mm:ss")); });
    m_clock.start();
    m_ui->clockLabel->setText(now("hh:mm:ss"));

    auto guard = [this](void (MailLinkWindow::*handler)()) { return [this, handler] { runGuarded(handler); }; };
    connect(m_ui->startButton, &QPushButton::clicked, this, guard(&MailLinkWindow::startScan));
    connect(m_ui->stopButton, &QPushButton::clicked, this, guard(&MailLinkWindow::stopScan));
    connect(m_ui->saveButton, &QPushButton::clicked, this, guard(&MailLinkWindow::saveSettings));
    connect(m_ui->writeLogBox, &QCheckBox::clicked, this, guard(&MailLinkWindow::applyWriteLogChoice));
    connect(m_ui->openKeptButton, &QPushButton::clicked, this, guard(&MailLinkWindow::openKeptFolder));
    // Importing writes candidates: an operator who may only read cannot start it.
    keepWritingOff(m_context, this, {m_ui->startButton});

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
    runGuarded(&MailLinkWindow::loadSettings);
    showKeptCount();
    if (m_unattended)
        runGuarded(&MailLinkWindow::startScan);
}

void MailLinkWindow::runGuarded(void (MailLinkWindow::*handler)())
{
    if (!m_unattended) {
        ui::guarded(m_context.services, [this, handler] { (this->*handler)(); });
        return;
    }
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        reportProblem(QString(), QString::fromUtf8(e.what()));
    }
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
    // The password is never shown; it lives in the desktop's secret store when there is one.
    m_client.setPassword(loadPassword(ini));
    m_client.setTls(tlsFromSetting(ini.readString(kPop3, QStringLiteral("Tls"), QStringLiteral("none"))));
    // A new configuration logs in over TLS only; one made before the setting existed keeps
    // taking STLS whenever the server offers it.
    const bool newConfiguration = !ini.valueExists(kPop3, QStringLiteral("ServerName"));
    m_client.setRequireTls(ini.readString(kPop3, QStringLiteral("RequireTls"), newConfiguration ? QStringLiteral("1") : QStringLiteral("0")) ==
                           QLatin1String("1"));
    m_ui->requireTlsBox->setChecked(m_client.requireTls());
    m_client.setCaFile(ini.readString(kPop3, QStringLiteral("CaFile"), QString()));
    m_ui->tlsCombo->setCurrentIndex(int(m_client.tls()));
    const QString period = ini.readString(kTimer, QStringLiteral("Varredura"), QStringLiteral("1"));
    m_ui->scanPeriodEdit->setText(period);
    m_timer.setInterval(scanInterval(toWholeNumber(period)));
    // Unattended runs (-AUTO) keep the operator's last choice of writing the logs to files.
    m_ui->writeLogBox->setChecked(ini.readString(kLog, kWriteLog, QStringLiteral("0")) == QLatin1String("1"));
    applyWriteLogChoice();
}

void MailLinkWindow::startScan()
{
    if (m_scanning)
        return;  // one run at a time: a press while connecting or scanning is dropped
    m_scanning = true;
    auto ending = endRunWhateverHappens();
    setStatus(1, QStringLiteral("Inativo"));
    const bool connected = connectDatabase() && connectServer();
    if (connected) {
        scanMailbox();
        disconnectClient();
    }
    // Started for the link alone, nobody is there to press Ativar again: a first activation
    // that cannot connect leaves the link active, and the next period tries again.
    if (connected || m_unattended) {
        m_timer.start();
        setStatus(1, QStringLiteral("Ativo"));
    }
}

void MailLinkWindow::scanOnTimer()
{
    if (m_scanning)
        return;  // the previous period is still running: this one is dropped
    m_scanning = true;
    auto ending = endRunWhateverHappens();
    setStatus(1, QStringLiteral("Ativo"));
    if (connectDatabase() && connectServer()) {
        scanMailbox();
        disconnectClient();
    }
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
        // Written only when the operator typed a new one: to the secret store, or else to the
        // file, readable by the owner alone.
        storePassword(ini, m_ui->passwordEdit->text());
        m_client.setPassword(m_ui->passwordEdit->text());
        m_ui->passwordEdit->clear();
    }
    static const char* const tlsNames[] = {"none", "pop3s", "stls"};
    ini.writeString(kPop3, QStringLiteral("Tls"), QString::fromLatin1(tlsNames[std::clamp(m_ui->tlsCombo->currentIndex(), 0, 2)]));
    m_client.setTls(mail::Pop3Client::Tls(std::clamp(m_ui->tlsCombo->currentIndex(), 0, 2)));
    ini.writeString(kPop3, QStringLiteral("RequireTls"), m_ui->requireTlsBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_client.setRequireTls(m_ui->requireTlsBox->isChecked());
    ini.writeString(kTimer, QStringLiteral("Varredura"), m_ui->scanPeriodEdit->text());
    m_timer.setInterval(scanInterval(toWholeNumber(m_ui->scanPeriodEdit->text())));
}

QString MailLinkWindow::secretKey() const
{
    // One mailbox per program folder: the folder names the secret.
    return QStringLiteral("KRVLink ") + QFileInfo(iniPath()).absoluteFilePath();
}

QString MailLinkWindow::loadPassword(ini::IniFile& ini)
{
    const secrets::SecretStore store(QStringLiteral("Korvane"));
    QString password;
    const auto status = store.read(secretKey(), &password);
    m_passwordInStore = status == secrets::SecretStore::Status::Ok || status == secrets::SecretStore::Status::NotFound;
    const bool inFile = ini.valueExists(kPop3, QStringLiteral("ServerPassword"));
    if (status == secrets::SecretStore::Status::NotFound && inFile) {
        // A password written to the file before there was a store moves into the store.
        password = ini.readString(kPop3, QStringLiteral("ServerPassword"), QString());
        m_passwordInStore = store.write(secretKey(), password) == secrets::SecretStore::Status::Ok;
    }
    if (m_passwordInStore && inFile)
        ini.deleteKey(kPop3, QStringLiteral("ServerPassword"));
    if (status != secrets::SecretStore::Status::Ok && !inFile)
        password = kDefaultPassword;
    else if (!m_passwordInStore)
        password = ini.readString(kPop3, QStringLiteral("ServerPassword"), kDefaultPassword);
    showPasswordPlace();
    return password;
}

void MailLinkWindow::storePassword(ini::IniFile& ini, const QString& password)
{
    const secrets::SecretStore store(QStringLiteral("Korvane"));
    m_passwordInStore = store.write(secretKey(), password) == secrets::SecretStore::Status::Ok;
    if (m_passwordInStore) {
        ini.deleteKey(kPop3, QStringLiteral("ServerPassword"));
    } else {
        ini.writeString(kPop3, QStringLiteral("ServerPassword"), password);
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    showPasswordPlace();
}

void MailLinkWindow::showPasswordPlace()
{
    m_ui->passwordStoreLabel->setText(
        m_passwordInStore ? QStringLiteral("A senha fica no cofre de senhas da sessão, nunca em arquivo.")
                          : QStringLiteral("Sem cofre de senhas nesta sessão: a senha fica no KRVLink.ini, legível só por você."));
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
    QString reason = tlsProblemText(m_client.tlsProblem());
    if (reason.isEmpty() && m_client.loginRefused())
        reason = QStringLiteral("O servidor recusou o login: confira a conta e a senha em \"Configurar\".");
    if (!reason.isEmpty()) {
        addMemoLine(reason);
        setStatus(0, reason);
    }
    return false;
}

void MailLinkWindow::reachedDeletion()
{
    if (m_exitBeforeDeletion > 0 && ++m_deletionsReached == m_exitBeforeDeletion)
        std::_Exit(99);
}

void MailLinkWindow::scanMailbox()
{
    m_messages->Limpa();
    m_problemInScan = false;
    const int n = m_client.messageCount();
    m_ui->lastScanLabel->setText(now("dd/MM hh:mm:ss"));
    m_ui->updatedCountLabel->setText(QString::number(std::max(n, 0)));
    m_client.list();
    const QHash<int, QByteArray> uniqueIds = m_client.uniqueIds();
    for (int i = n; i >= 1; --i) {
        setStatus(0, QStringLiteral("Atualizando %1 / %2").arg(i).arg(n));
        QCoreApplication::processEvents();
        // Without UIDL a message is known by its number, as long as the mailbox does not change.
        const QByteArray uniqueId = uniqueIds.value(i, "#" + QByteArray::number(i));
        const Handled handled = handleMessage(i, n, uniqueId);
        if (handled == Handled::SessionLost)
            break;  // the messages not handled stay on the server for the next period
        if (handled == Handled::DatabaseFailed) {
            // Nothing of this message was stored and the next ones would fail alike: the scan
            // stops here, every message not handled stays, and the next period tries again.
            m_databaseBroken = true;
            addMemoLine(QStringLiteral("Erro: ") + now("dd/MM hh:mm:ss") +
                        QStringLiteral(": Falha do banco de dados; a varredura foi interrompida e as mensagens restantes "
                                       "ficam no servidor para a próxima varredura."));
            break;
        }
    }
    if (!m_problemInScan)
        setStatus(0, QString());  // a problem stays on show until the next scan
    showKeptCount();
    if (m_ui->showLogBox->isChecked())
        for (int k = 0; k < m_messages->Quantidade(); ++k)
            for (const QString& line : std::as_const(m_messages->Item(k)->Log.Linhas))
                addMemoLine(line);
    if (m_ui->writeLogBox->isChecked())
        for (int k = 0; k < m_messages->Quantidade(); ++k)
            m_messages->Item(k)->Log.GravaArquivo();
    emit scanFinished();
}

bool MailLinkWindow::retrieveMessage(int number, QByteArray& raw, bool& parsed)
{
    // A message is read twice before it is given up: once more when its transfer failed while
    // the session still answers, and once more when what arrived is not a message.
    parsed = false;
    bool retrieved = false;
    for (int attempt = 1; attempt <= 2 && !parsed; ++attempt) {
        m_message.clear();
        retrieved = m_client.retrieve(number, raw);
        if (!retrieved) {
            if (!m_client.noop())
                return false;  // the session is gone
            continue;
        }
        parsed = m_message.parse(raw);
    }
    return retrieved;  // read whole; when it is no message, its raw text is looked at
}

MailLinkWindow::Handled MailLinkWindow::handleMessage(int number, int total, const QByteArray& uniqueId)
{
    MessageFacts facts{number, total, {}, {}, {}};
    if (m_readFailures.value(uniqueId) >= 2)
        return Handled::LeftOnServer;  // set aside when it failed the second time: never retried
    QByteArray raw;
    bool parsed = false;
    if (!retrieveMessage(number, raw, parsed)) {
        const int failures = ++m_readFailures[uniqueId];
        const QString detail = describeMessage(facts) + QStringLiteral(": ") + m_client.errorText() +
                               (failures >= 2 ? QStringLiteral(" (segunda falha: a mensagem fica no servidor e as próximas "
                                                               "varreduras passam por ela)")
                                              : QString());
        reportProblem(QStringLiteral("Ocorreu erro ao tentar ler a mensagem!"), detail);
        return m_client.noop() ? Handled::LeftOnServer : Handled::SessionLost;
    }
    m_readFailures.remove(uniqueId);
    if (parsed) {
        facts.messageId = m_message.messageId();
        facts.sender = m_message.sender();
        facts.subject = m_message.subject();
    }
    addMemoLine(facts.messageId);
    CvMessage* email = m_messages->Novo();
    email->IdMensagem = facts.messageId;
    const MessageImport outcome = importMessage(parsed ? &m_message : nullptr, raw, *email);
    if (outcome.result == MessageImport::Result::DatabaseFailed)
        return Handled::DatabaseFailed;
    if (outcome.result == MessageImport::Result::Kept) {
        const QString note = keptNote(outcome, facts, email->Log.Linhas, m_context.services.now());
        const QString notePath = m_kept.keep(facts.messageId, raw, outcome.cvTexts, note);
        if (notePath.isEmpty()) {
            reportProblem(QStringLiteral("ocorreu erro ao receber email e ao tentar gravar em disco o cv.\rA aplicação será "
                                         "finalizada, tente reiniciar-la, caso o erro persistir contate o suporte."),
                          describeMessage(facts) + QStringLiteral(": a cópia não pôde ser gravada em ") + m_kept.folder() +
                              QStringLiteral("; a mensagem fica no servidor."));
            if (!m_unattended)
                m_closeAfterScan = true;
            return Handled::LeftOnServer;
        }
        const QString line = QStringLiteral("Mensagem guardada (") + outcome.reason + QStringLiteral("): ") + describeMessage(facts) +
                             QStringLiteral(" -> ") + QFileInfo(notePath).fileName();
        email->logNote(QStringLiteral(": ") + line);
        addMemoLine(line);
        showKeptCount();
    }
    reachedDeletion();
    m_client.remove(number);  // a refused deletion is not reported
    return Handled::Deleted;
}

void MailLinkWindow::reportProblem(const QString& boxText, const QString& detail)
{
    const QString line = eventLine(now("dd/MM hh:mm:ss"), detail);
    addMemoLine(line);
    setStatus(0, detail);
    m_problemInScan = true;
    if (m_ui->writeLogBox->isChecked()) {
        ImportLog log;
        log.Linhas << line;
        log.GravaArquivo();
    }
    // One box per kind of problem, naming the first message it happened to.
    if (m_unattended || boxText.isEmpty())
        return;
    for (const QString& pending : std::as_const(m_pendingBoxes))
        if (pending.startsWith(boxText))
            return;
    m_pendingBoxes << boxText + QStringLiteral("\n\n") + detail;
}

void MailLinkWindow::showKeptCount()
{
    const int count = m_kept.count();
    m_ui->keptCountLabel->setText(QString::number(count));
    m_ui->openKeptButton->setEnabled(count > 0);
    m_ui->openKeptButton->setToolTip(QStringLiteral("Abre a pasta das mensagens guardadas (") + m_kept.folder() +
                                     QStringLiteral("); cada uma traz um arquivo .txt com o motivo"));
}

void MailLinkWindow::openKeptFolder()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_kept.folder())))
        addMemoLine(QStringLiteral("Não foi possível abrir a pasta das mensagens guardadas; ela é ") + m_kept.folder());
}

QScopeGuard<std::function<void()>> MailLinkWindow::endRunWhateverHappens()
{
    // A run that fails on something unforeseen still ends: the session is closed (its deletions
    // are all of messages stored or kept) and the next period may start.
    return qScopeGuard(std::function<void()>([this] {
        disconnectClient();
        endRun();
    }));
}

void MailLinkWindow::endRun()
{
    // What was asked while the run was busy happens now that it is over.
    m_scanning = false;
    const QStringList boxes = std::exchange(m_pendingBoxes, {});
    for (const QString& text : boxes)
        m_context.services.showError(text);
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
    m_panels[panel]->setToolTip(text);  // a long reason does not fit the panel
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
