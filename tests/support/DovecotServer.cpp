/*
 * Runs a throwaway Dovecot POP3 server inside the temporary folder m_dir and builds raw test
 * messages for it. start writes a passwd-file users file and a generated dovecot.conf, launches
 * dovecot, and polls the port until it greets with "+OK"; stop, also run by the destructor, shuts
 * it down. deliver writes each message into Maildir/tmp and then renames it into new, and
 * messageCount counts new plus cur. enableTls only takes effect on the next start, which adds the
 * pop3s listener. cvMessage and plainMessage produce messages with and without a text attachment.
 */
#include "tests/support/DovecotServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace testing_support {

namespace {

// Listening on port 0 makes the OS pick an unused port; the probe closes on return, so dovecot can
// then bind that number.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// QString::arg fills the lowest placeholder first: %1 (both POP3 port uses), then %2 user
// settings, %3 chroot line (both services), %4 ssl lines, and finally %5 the TLS port. @DIR@ is
// replaced last so any % in the folder path is never taken as a placeholder.
QString configuration(const QString& dir, int port, int tlsPort, const QString& certificate, const QString& key)
{
    const bool root = geteuid() == 0;
    QString userSettings;
    QString chroot;
    // As root the stock dovecot users are used; otherwise every service runs as the current user,
    // and an empty chroot lets the login and anvil services start without root.
    if (root) {
        userSettings = QStringLiteral("default_internal_user = dovecot\ndefault_login_user = dovenull\n");
    } else {
        const QString me = QString::fromLocal8Bit(qgetenv("USER"));
        userSettings = QStringLiteral("default_internal_user = %1\ndefault_login_user = %1\ndefault_internal_group = %1\n").arg(me);
        chroot = QStringLiteral("  chroot =\n");
    }
    // auth_failure_delay = 0 makes failed logins answer at once instead of being delayed.
    return QStringLiteral(
               "base_dir = @DIR@/run\nstate_dir = @DIR@/state\ninstance_name = korvane-pop3-test-%1\n"
               "log_path = @DIR@/dovecot.log\nprotocols = pop3\nlisten = 127.0.0.1\n%4"
               "disable_plaintext_auth = no\nauth_mechanisms = plain\n%2"
               "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u @DIR@/users\n}\n"
               "userdb {\n  driver = passwd-file\n  args = username_format=%u @DIR@/users\n}\n"
               "mail_location = maildir:~/Maildir\npop3_uidl_format = %08Xu%08Xv\n"
               "service pop3-login {\n%3  inet_listener pop3 {\n    address = 127.0.0.1\n    port = %1\n  }\n"
               "  inet_listener pop3s {\n    address = 127.0.0.1\n    port = %5\n  }\n}\n"
               "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n  inet_listener imaps {\n    port = 0\n  }\n}\n"
               "auth_failure_delay = 0\nservice anvil {\n%3  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n")
        .arg(port)
        .arg(userSettings, chroot,
             certificate.isEmpty() ? QStringLiteral("ssl = no\n")
                                   : QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(certificate, key))
        .arg(tlsPort)
        .replace(QStringLiteral("@DIR@"), dir);
}

// Truncate replaces any earlier content; the file is flushed and closed when f leaves scope.
void write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

} // namespace

DovecotServer::DovecotServer() = default;

DovecotServer::~DovecotServer() { stop(); }

QString DovecotServer::maildir() const { return m_dir.path() + QStringLiteral("/mail/seu_login/Maildir"); }

void DovecotServer::enableTls(const QString& certificate, const QString& key)
{
    m_certificate = certificate;
    m_key = key;
}

bool DovecotServer::start(int port)
{
    const QString dir = m_dir.path();
    // A TLS port exists only when a certificate is set. When restarting on a fixed port, the
    // previous TLS port is kept, so a stop/start pair keeps both numbers.
    m_port = port > 0 ? port : freePort();
    m_tlsPort = m_certificate.isEmpty() ? 0 : (port > 0 && m_tlsPort > 0 ? m_tlsPort : freePort());
    for (const char* sub : {"run", "state", "mail/seu_login/Maildir/new", "mail/seu_login/Maildir/cur", "mail/seu_login/Maildir/tmp"})
        QDir().mkpath(dir + QLatin1Char('/') + QString::fromLatin1(sub));
    const bool root = geteuid() == 0;
    // As root the mail files are owned by 65534:65534, matching the chown below; otherwise they
    // belong to the current user.
    const QString uid = root ? QStringLiteral("65534") : QString::number(getuid());
    const QString gid = root ? QStringLiteral("65534") : QString::number(getgid());
    // Users line holds login, password, uid, gid, an empty field and the home folder, whose
    // Maildir is the one maildir() returns.
    write(dir + QStringLiteral("/users"),
          QStringLiteral("seu_login:{PLAIN}qz81604927qz:%1:%2::%3/mail/seu_login::\n").arg(uid, gid, dir).toUtf8());
    write(dir + QStringLiteral("/dovecot.conf"), configuration(dir, m_port, m_tlsPort, m_certificate, m_key).toUtf8());
    if (root)
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), dir + QStringLiteral("/mail")});
    // The test folder must be reachable by the unprivileged helpers.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther |
                                   QFile::ReadGroup | QFile::ExeGroup);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -F keeps dovecot in the foreground, so this QProcess is the server itself and stop can
    // terminate it.
    m_process.start(QStringLiteral("/usr/sbin/dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), dir + QStringLiteral("/dovecot.conf")});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("dovecot did not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Retries for up to 10 s: each attempt allows 200 ms to connect and 1 s for the greeting. It
    // gives up early if the process has exited.
    while (waited.elapsed() < 10000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(200) && probe.waitForReadyRead(1000) && probe.readAll().startsWith("+OK"))
            return true;
        if (m_process.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    // The error joins dovecot's merged output with its log file.
    QFile log(dir + QStringLiteral("/dovecot.log"));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("dovecot is not answering: ") + QString::fromUtf8(m_process.readAll() + log.readAll());
    return false;
}

void DovecotServer::stop()
{
    // Returns at once if nothing is running, so destroying after a failed start or an earlier stop
    // does nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void DovecotServer::deliver(const QByteArray& message)
{
    // The counter and the pid keep file names unique across deliveries.
    const QString name = QStringLiteral("%1.M%2P%3.korvane").arg(1700000000 + m_delivered).arg(m_delivered).arg(getpid());
    ++m_delivered;
    const QString tmp = maildir() + QStringLiteral("/tmp/") + name;
    write(tmp, message);
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("65534:65534"), tmp});
    // Moving from tmp to new happens within one folder tree, so the server never lists a
    // half-written file.
    QFile::rename(tmp, maildir() + QStringLiteral("/new/") + name);
}

int DovecotServer::messageCount() const
{
    // Files still in tmp are not counted.
    return int(QDir(maildir() + QStringLiteral("/new")).entryList(QDir::Files).size() +
               QDir(maildir() + QStringLiteral("/cur")).entryList(QDir::Files).size());
}

QByteArray cvMessage(const QString& id, const QByteArray& cv, const QByteArray& charset, const QByteArray& encoding)
{
    QByteArray body;
    // LF becomes CRLF and CR is dropped; bytes of 128 or more and '=' become "=XX" in uppercase
    // hex, e.g. '=' (0x3D) gives "=3D". Lines are not wrapped.
    if (encoding == "quoted-printable") {
        for (char ch : cv) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '\n') {
                body += "\r\n";
            } else if (c == '\r') {
                continue;
            } else if (c >= 128 || c == '=') {
                body += '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            } else {
                body += char(c);
            }
        }
    } else {
        // Any other encoding value is sent as base64 in 76-character lines, while the header still
        // names the given encoding.
        const QByteArray b64 = cv.toBase64();
        for (int i = 0; i < b64.size(); i += 76)
            body += b64.mid(i, 76) + "\r\n";
    }
    // Two parts separated by boundary XYZ: a short UTF-8 text, then the attachment cv.txt with the
    // given charset and encoding.
    return "From: site@agencia.com.br\r\nTo: seu_login@agencia.com.br\r\nSubject: Curriculo enviado pelo site\r\n"
           "Message-ID: " + id.toUtf8() + "\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n"
           "--XYZ\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nCurriculo em anexo.\r\n"
           "--XYZ\r\nContent-Type: text/plain; charset=" + charset + "; name=\"cv.txt\"\r\n"
           "Content-Transfer-Encoding: " + encoding + "\r\nContent-Disposition: attachment; filename=\"cv.txt\"\r\n\r\n" +
           body + "\r\n--XYZ--\r\n";
}

// A single-part message with no attachment.
QByteArray plainMessage(const QString& id)
{
    return "From: site@agencia.com.br\r\nTo: seu_login@agencia.com.br\r\nSubject: Sem anexo\r\nMessage-ID: " + id.toUtf8() +
           "\r\n\r\nMensagem sem anexo.\r\n";
}

} // namespace testing_support
