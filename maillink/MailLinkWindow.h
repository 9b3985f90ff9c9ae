#pragma once

#include "core/AppContext.h"
#include "maillink/CvMailImporter.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/Pop3Client.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <memory>

class QLabel;
class QMenu;
class QSystemTrayIcon;
namespace Ui {
class MailLinkWindow;
}

/// The mail link: polls the POP3 mailbox every few minutes and imports the CVs that arrive from
/// the agency's web form. The link works while the window is open.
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
    /// Where the attachment of a message whose import failed is kept (the first choice; a name
    /// already taken gets a suffix).
    QString keptAttachmentPath(const QString& messageId) const;
    /// Writes a kept copy under a name of its own, durably (on disk before the message is
    /// deleted); the file's path, or empty when it could not be written.
    QString keepAttachment(const QString& messageId, const QByteArray& content) const;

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
    void stopAndRelease();
    void setStatus(int panel, const QString& text);
    void addMemoLine(const QString& line);
    void disconnectClient();
    void endRun();
    void importAttachments(CvMessage& email, bool& keepOnServer, bool& databaseFailed);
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
    int m_exitBeforeDeletion = 0;   // test switch: end the process before the n-th deletion
    int m_deletionsReached = 0;
};
