#include "platform/mail/Pop3Client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <curl/curl.h>
#include <sys/socket.h>

namespace mail {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

CURL* handle(void* p) { return static_cast<CURL*>(p); }

/// The client's status texts, in the interface's language (context "mail").
QString mailText(const char* text) { return QCoreApplication::translate("mail", text); }

} // namespace

Pop3Client::Pop3Client(QObject* parent) : QObject(parent)
{
    static CurlGlobal global;
}

Pop3Client::~Pop3Client()
{
    if (m_curl)
        disconnect();
}

bool Pop3Client::connectToServer()
{
    if (m_curl)
        return true;
    m_error.clear();
    emit status(mailText("Connecting to %1.").arg(m_host));
    CURL* c = curl_easy_init();
    m_curl = c;
    const QByteArray scheme = m_tls == Tls::Implicit ? "pop3s" : "pop3";
    m_sessionUrl = scheme + "://" + m_host.toUtf8() + ':' + QByteArray::number(m_port);
    // STLS whenever the server offers it; required when asked (and always for an explicit STLS).
    const bool required = m_tls == Tls::StartTls || m_requireTls;
    if (m_tls != Tls::Implicit)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    m_tlsProblem = TlsProblem::None;
    m_loginRefused = false;
    m_errorBuffer[0] = '\0';
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
    const QByteArray caFile = QFile::encodeName(m_caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    // Connect, greeting and capabilities together; then every answer of the server.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::max(15, m_timeout)));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_timeout));
    // One session for the whole scan: never let curl drop it and log in again (message numbers
    // and deletion marks belong to the session).
    curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, 24L * 3600L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Pop3Client::onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Pop3Client::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Pop3Client::onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Pop3Client::onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl would silently open a new session when the server drops this one; message numbers
    // and deletion marks belong to the session, so after the login a new connection is refused.
    m_sessionOpen = false;
    m_listedSizes.clear();
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &Pop3Client::onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    // Log in with USER and PASS as plain commands: with a user name set, libcurl would prefer
    // SASL when the server offers it.
    const bool userAccepted = perform("/", "USER " + m_user.toUtf8(), true, nullptr);
    const bool ok = userAccepted && perform("/", "PASS " + m_password.toUtf8(), true, nullptr);
    if (!ok) {
        // The server answered: once USER was taken, a failed PASS is a refused login; a USER
        // refused outright is one too.
        m_loginRefused = m_tlsProblem == TlsProblem::None &&
                         (userAccepted || m_lastCode == CURLE_WEIRD_SERVER_REPLY || m_lastCode == CURLE_LOGIN_DENIED);
        const QString error = m_error;
        abandon();
        m_error = error;
        return false;
    }
    m_sessionOpen = true;
    emit status(mailText("Connected."));
    return true;
}

int Pop3Client::onOpenSocket(void* self, int, void* address)
{
    if (static_cast<Pop3Client*>(self)->m_sessionOpen)
        return CURL_SOCKET_BAD;
    const auto* a = static_cast<curl_sockaddr*>(address);
    return ::socket(a->family, a->socktype, a->protocol);
}

bool Pop3Client::perform(const QByteArray& path, const QByteArray& command, bool noBody, QByteArray* body)
{
    if (!m_curl) {
        m_error = QStringLiteral("Not connected.");
        return false;
    }
    if (m_busy) {
        m_error = QStringLiteral("The client is busy.");
        return false;
    }
    CURL* c = handle(m_curl);
    // libcurl describes every step of a transfer only for the conversation log: off, it is spared.
    curl_easy_setopt(c, CURLOPT_VERBOSE, m_logPath.isEmpty() ? 0L : 1L);
    const QByteArray url = m_sessionUrl + path;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.isEmpty() ? nullptr : command.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, noBody ? 1L : 0L);
    m_body = body;
    m_headerLine.clear();
    m_busy = true;
    const CURLcode rc = curl_easy_perform(c);
    m_busy = false;
    m_body = nullptr;
    if (rc != CURLE_OK) {
        m_error = QString::fromUtf8(curl_easy_strerror(rc));
        if (m_errorBuffer[0])
            m_error += QStringLiteral(": ") + QString::fromUtf8(m_errorBuffer);
        m_lastCode = int(rc);
        if (!m_sessionOpen)
            m_tlsProblem = tlsProblemOf(rc);
        emit status(m_error);
        return false;
    }
    return true;
}

Pop3Client::TlsProblem Pop3Client::tlsProblemOf(int curlCode) const
{
    // The certificate check's own result (OpenSSL's verification codes) tells expiry from an
    // unknown authority; libcurl checks the host name itself and says so in its error text.
    const QByteArray detail = QByteArray(m_errorBuffer).toLower();
    switch (curlCode) {
    case CURLE_USE_SSL_FAILED:
        return TlsProblem::NotOffered;
    case CURLE_PEER_FAILED_VERIFICATION: {
        long result = 0;
        curl_easy_getinfo(handle(m_curl), CURLINFO_SSL_VERIFYRESULT, &result);
        if (detail.contains("subject name") || detail.contains("host name") || detail.contains("hostname") || result == 62)
            return TlsProblem::HostNameMismatch;
        if (result == 10 || result == 9 || detail.contains("expired") || detail.contains("not yet valid"))
            return TlsProblem::Expired;
        if (result == 18 || result == 19 || result == 20 || result == 21 || result == 2 || detail.contains("issuer") ||
            detail.contains("self-signed") || detail.contains("self signed"))
            return TlsProblem::UnknownAuthority;
        return TlsProblem::OtherCertificate;
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return TlsProblem::Handshake;
    default:
        return TlsProblem::None;
    }
}

int Pop3Client::messageCount()
{
    if (!perform("/", "STAT", true, nullptr))
        return -1;
    // "+OK n size"
    const QList<QByteArray> words = m_headerLine.trimmed().split(' ');
    bool ok = false;
    const int n = words.size() >= 2 ? words[1].toInt(&ok) : -1;
    return ok ? n : -1;
}

QByteArray Pop3Client::list()
{
    QByteArray out;
    m_listedSizes.clear();
    if (!perform("/", QByteArray(), false, &out))
        return {};
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        bool okNumber = false, okSize = false;
        const int number = words.value(0).toInt(&okNumber);
        const qint64 size = words.value(1).toLongLong(&okSize);
        if (okNumber && okSize)
            m_listedSizes.insert(number, size);
    }
    return out;
}

QHash<int, QByteArray> Pop3Client::uniqueIds()
{
    QByteArray out;
    QHash<int, QByteArray> ids;
    if (!perform("/", "UIDL", false, &out))
        return ids;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        bool ok = false;
        const int number = words.value(0).toInt(&ok);
        if (ok && words.size() >= 2)
            ids.insert(number, words[1]);
    }
    return ids;
}

bool Pop3Client::noop() { return perform("/", "NOOP", true, nullptr); }

bool Pop3Client::retrieve(int number, QByteArray& message)
{
    message.clear();
    emit status(mailText("Retrieving message %1.").arg(number));
    if (!perform("/" + QByteArray::number(number), QByteArray(), false, &message))
        return false;
    // A connection that dies in the middle of a message ends the transfer without an error:
    // a message shorter than the listing announced was cut off.
    const auto listed = m_listedSizes.constFind(number);
    if (listed != m_listedSizes.constEnd() && message.size() < *listed) {
        m_error = QStringLiteral("Message %1 arrived incomplete (%2 of %3 octets).").arg(number).arg(message.size()).arg(*listed);
        emit status(m_error);
        return false;
    }
    return true;
}

bool Pop3Client::remove(int number)
{
    return perform("/" + QByteArray::number(number), "DELE", true, nullptr);
}

void Pop3Client::disconnect()
{
    if (!m_curl)
        return;
    emit status(mailText("Disconnecting."));
    curl_easy_cleanup(handle(m_curl));  // sends QUIT: the server applies the deletions
    m_curl = nullptr;
    m_sessionOpen = false;
    emit status(mailText("Disconnected."));
}

void Pop3Client::abandon()
{
    if (!m_curl)
        return;
    // The socket is shut before the clean-up, so no QUIT reaches the server: it keeps every message.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle(m_curl), CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
    curl_easy_cleanup(handle(m_curl));
    m_curl = nullptr;
    m_sessionOpen = false;
    emit status(mailText("Disconnected."));
}

size_t Pop3Client::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* client = static_cast<Pop3Client*>(self);
    if (client->m_body)
        client->m_body->append(data, qsizetype(size * count));
    return size * count;
}

size_t Pop3Client::onHeader(char* data, size_t size, size_t count, void* self)
{
    static_cast<Pop3Client*>(self)->m_headerLine = QByteArray(data, qsizetype(size * count));
    return size * count;
}

int Pop3Client::onDebug(void*, int type, char* data, size_t size, void* self)
{
    auto* client = static_cast<Pop3Client*>(self);
    if (client->m_logPath.isEmpty())
        return 0;
    if (type == CURLINFO_HEADER_OUT)
        client->writeLog("Sent", data, size);
    else if (type == CURLINFO_HEADER_IN)
        client->writeLog("Recv", data, size);
    else if (type == CURLINFO_TEXT)
        client->writeLog("Stat", data, size);
    return 0;
}

void Pop3Client::writeLog(const char* direction, const char* data, size_t size)
{
    QByteArray text(data, qsizetype(size));
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    // Credentials never reach the log.
    if (qstrcmp(direction, "Sent") == 0) {
        const QByteArray upper = text.toUpper();
        if (m_maskNextLine) {
            text = "****";
            m_maskNextLine = false;
        } else if (upper.startsWith("PASS")) {
            text = "PASS ****";
        } else if (upper.startsWith("AUTH PLAIN") || upper.startsWith("AUTH LOGIN")) {
            m_maskNextLine = upper.trimmed() == "AUTH PLAIN" || upper.startsWith("AUTH LOGIN");
            text = text.left(10) + (text.trimmed().size() > 10 ? " ****" : "");
        } else if (upper.startsWith("APOP")) {
            text = "APOP ****";
        }
    }
    if (!m_password.isEmpty())
        text.replace(m_password.toUtf8(), "****");
    QFile f(m_logPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toUtf8() + ' ' + direction + ": " +
            text + "\r\n");
}

int Pop3Client::onProgress(void* self, long long, long long, long long, long long)
{
    auto* client = static_cast<Pop3Client*>(self);
    if (client->m_pump)
        client->m_pump();
    return 0;
}

} // namespace mail
