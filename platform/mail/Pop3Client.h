#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace mail {

/// A POP3 mailbox session on libcurl: connect and log in with USER and PASS, STAT, LIST, UIDL,
/// RETR n, DELE n, NOOP, QUIT. Deletions apply only when the session ends with QUIT (disconnect());
/// a session that dies without it deletes nothing.
///
/// While it waits on the network the client keeps calling `pump` (the window passes one that
/// processes pending window events), so the program stays responsive.
class Pop3Client final : public QObject {
    Q_OBJECT
public:
    enum class Tls {
        WhenOffered,  // STLS when the server offers it, else in the clear (unless TLS is required)
        Implicit,     // POP3S, port 995
        StartTls      // STLS, always
    };
    /// Why a TLS connection was refused, when it was.
    enum class TlsProblem { None, NotOffered, HostNameMismatch, Expired, UnknownAuthority, OtherCertificate, Handshake };

    explicit Pop3Client(QObject* parent = nullptr);
    ~Pop3Client() override;

    void setHost(const QString& host) { m_host = host; }
    const QString& host() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    void setUserName(const QString& user) { m_user = user; }
    const QString& userName() const { return m_user; }
    void setPassword(const QString& password) { m_password = password; }
    void setTls(Tls tls) { m_tls = tls; }
    Tls tls() const { return m_tls; }
    /// Never log in over a connection in the clear: with `WhenOffered`, a server that does not
    /// offer STLS is refused.
    void setRequireTls(bool require) { m_requireTls = require; }
    bool requireTls() const { return m_requireTls; }
    /// Certificates that vouch for the server (a PEM file); empty: the system's. The server's
    /// certificate and name are always verified when TLS is on.
    void setCaFile(const QString& path) { m_caFile = path; }
    /// Seconds allowed for connecting and logging in, and for each answer of the server.
    void setTimeout(int seconds) { m_timeout = seconds; }
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }

    /// Lines of the conversation go here while set (the password is masked); empty: no log.
    void setConversationLog(const QString& path) { m_logPath = path; }
    const QString& conversationLog() const { return m_logPath; }

    bool connectToServer();
    bool isConnected() const { return m_curl != nullptr; }
    /// Number of messages (STAT); -1 on failure.
    int messageCount();
    /// The listing (LIST); empty on failure.
    QByteArray list();
    /// Each message's unique identifier (UIDL), by number; empty when the server gives none.
    QHash<int, QByteArray> uniqueIds();
    /// Whether the session still answers (NOOP).
    bool noop();
    bool retrieve(int number, QByteArray& message);
    bool remove(int number);
    /// Ends the session with QUIT: the server applies the deletions now.
    void disconnect();
    /// Drops the session without QUIT (nothing marked for deletion is deleted).
    void abandon();

    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }
    /// Why the last connection failed on TLS (None when it did not).
    TlsProblem tlsProblem() const { return m_tlsProblem; }
    /// The last connection failed because the server refused the user name or password.
    bool loginRefused() const { return m_loginRefused; }

signals:
    /// What the client is doing, for a status line.
    void status(const QString& text);

private:
    bool perform(const QByteArray& path, const QByteArray& command, bool noBody, QByteArray* body);
    TlsProblem tlsProblemOf(int curlCode) const;
    void writeLog(const char* direction, const char* data, size_t size);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onDebug(void* handle, int type, char* data, size_t size, void* self);
    static int onProgress(void* self, long long, long long, long long, long long);
    static int onOpenSocket(void* self, int purpose, void* address);

    QString m_host = QStringLiteral("localhost");
    int m_port = 110;
    QString m_user;
    QString m_password;
    Tls m_tls = Tls::WhenOffered;
    bool m_requireTls = false;
    TlsProblem m_tlsProblem = TlsProblem::None;
    bool m_loginRefused = false;
    int m_lastCode = 0;  // libcurl's code of the last failed exchange
    char m_errorBuffer[256] = {};  // CURL_ERROR_SIZE: libcurl's detailed text of the last failure
    int m_timeout = 30;
    std::function<void()> m_pump;
    QString m_logPath;
    QString m_caFile;
    QByteArray m_sessionUrl;
    QHash<int, qint64> m_listedSizes;  // message number -> octets, from the last LIST
    bool m_sessionOpen = false;        // logged in: from now on no new connection is allowed  // fixed when the session opens: settings changed later apply to the next one
    void* m_curl = nullptr;
    QByteArray* m_body = nullptr;
    QByteArray m_headerLine;
    QString m_error;
    bool m_busy = false;
    bool m_maskNextLine = false;
};

} // namespace mail
