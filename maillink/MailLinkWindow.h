#pragma once

#include "core/AppContext.h"
#include "maillink/CvMailImporter.h"
#include "maillink/KeptMessages.h"
#include "maillink/MessageImport.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/Pop3Client.h"

#include <QDialog>
#include <QHash>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
namespace ini {
class IniFile;
}
class QMenu;
class QSystemTrayIcon;
namespace Ui {
class MailLinkWindow;
}

/// The mail link: polls the POP3 mailbox every few minutes and imports the CVs that arrive from
/// the agency's web form. The link works while the window is open.
///
/// A message leaves the server only when every line of its CVs was stored, or once it was kept
/// on disk with a note of why (see KeptMessages). Started for the link alone ("-AUTO"), the
/// window never waits for a click: problems go to the status bar, the memo and the log.
class MailLinkWindow final : public QDialog {
    Q_OBJECT
public:
    /// `arguments` are the program's command-line arguments ("-AUTO" first activates the link).
    MailLinkWindow(AppContext context, const QStringList& arguments, QWidget* parent = nullptr);
    ~MailLinkWindow() override;

    // What the window does, by the names of its handlers.
    void startScan();            // Ativar: a scan now, then one every period
    void stopScan();             // Desativar
    void saveSettings();         // Gravar: the server, account and period to KRVLink.ini
    void scanOnTimer();          // a period has passed
    void applyWriteLogChoice();  // the conversation written to a file or not
    void restoreFromTray();
    void hideMainWindow();       // on minimising: only the tray icon remains
    void showMainWindow();
    bool connectDatabase();
    bool connectServer();
    void scanMailbox();

    // For those who watch the window (and tests).
    mail::Pop3Client& client() { return m_client; }
    QTimer& timer() { return m_timer; }
    CvMessageList& messages() { return *m_messages; }
    QString statusPanel(int index) const;
    QStringList memoLines() const;
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    /// True while an activation or a timer period connects, scans and disconnects.
    bool scanning() const { return m_scanning; }
    /// Where the CV texts of a message not fully imported are kept (the first choice; a name
    /// already taken gets a suffix).
    QString keptAttachmentPath(const QString& messageId) const { return m_kept.basePath(messageId); }
    const KeptMessages& keptMessages() const { return m_kept; }
    void openKeptFolder();
    /// Started for the link alone: nothing may wait for a click.
    bool unattended() const { return m_unattended; }

signals:
    /// Status panel 0 changed (the progress of a scan).
    void progressShown(const QString& text);
    /// A scan ended.
    void scanFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void changeEvent(QEvent* event) override;

private:
    void loadSettings();
    QString secretKey() const;
    QString loadPassword(ini::IniFile& ini);
    void storePassword(ini::IniFile& ini, const QString& password);
    void showPasswordPlace();
    void stopAndRelease();
    void setStatus(int panel, const QString& text);
    void addMemoLine(const QString& line);
    void disconnectClient();
    void endRun();
    QScopeGuard<std::function<void()>> endRunWhateverHappens();
    enum class Handled { Deleted, LeftOnServer, SessionLost, DatabaseFailed };
    Handled handleMessage(int number, int total, const QByteArray& uniqueId);
    bool retrieveMessage(int number, QByteArray& raw, bool& parsed);
    /// Tells the operator of a problem without holding the scan: the status bar, the memo and
    /// the log now; a box after the scan when someone is there to read it.
    void reportProblem(const QString& boxText, const QString& detail);
    void showKeptCount();
    void runGuarded(void (MailLinkWindow::*handler)());
    void reachedDeletion();
    bool databaseAlive();
    QString now(const char* format) const;
    QString iniPath() const { return m_context.appDir + QStringLiteral("KRVLink.ini"); }

    AppContext m_context;
    std::unique_ptr<Ui::MailLinkWindow> m_ui;
    std::unique_ptr<CvMessageList> m_messages;
    mail::Pop3Client m_client;
    mail::MimeMessage m_message;
    QTimer m_timer;  // tmVarredura
    QTimer m_clock;  // ticks clockLabel
    QList<QLabel*> m_panels;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    bool m_scanning = false;
    bool m_deactivateAfterScan = false;
    bool m_closeAfterScan = false;
    bool m_databaseBroken = false;  // the last import found the database failing: reconnect first
    bool m_unattended = false;      // started with -AUTO
    KeptMessages m_kept;
    QHash<QByteArray, int> m_readFailures;  // by the message's unique id: failed retrievals
    QStringList m_pendingBoxes;             // shown once the scan is over
    bool m_problemInScan = false;
    bool m_passwordInStore = false;  // the desktop's secret store holds the mailbox password
    int m_exitBeforeDeletion = 0;   // test switch: end the process before the n-th deletion
    int m_deletionsReached = 0;
};
