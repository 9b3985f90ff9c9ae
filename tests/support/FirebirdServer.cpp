#include "tests/support/FirebirdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testing_support {

namespace {

const QString serverProgram = QStringLiteral("/usr/sbin/firebird");

QString isqlProgram() { return QStandardPaths::findExecutable(QStringLiteral("isql-fb")); }

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString randomPassword()
{
    static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 16; ++i)
        password += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return password;
}

bool write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

bool listening(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port));
    return probe.waitForConnected(200);
}

} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer() { stop(); }

bool FirebirdServer::available() { return QFileInfo(serverProgram).isExecutable() && !isqlProgram().isEmpty(); }

QString FirebirdServer::databaseName(const QString& path) const { return QStringLiteral("localhost/%1:%2").arg(m_port).arg(path); }

QProcessEnvironment FirebirdServer::environment() const
{
    // FIREBIRD makes the engine read firebird.conf and databases.conf from our root; the lock
    // files go there too, away from the shared /tmp/firebird of the system's service.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root() + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root() + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

bool FirebirdServer::createSecurityDatabase()
{
    // The embedded engine needs no password; with SecurityDatabase naming the new file itself,
    // CREATE USER writes the SYSDBA login into it (the Srp plugin creates its table on first use).
    QProcess isql;
    isql.setProcessEnvironment(environment());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(isqlProgram(), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!isql.waitForStarted(5000)) {
        m_error = QStringLiteral("isql-fb did not start: ") + isql.errorString();
        return false;
    }
    isql.write(QStringLiteral("create database '%1/security3.fdb';\ncreate user SYSDBA password '%2';\ncommit;\nexit;\n")
                   .arg(root(), m_password)
                   .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        m_error = QStringLiteral("could not create the server's security database: ") + QString::fromLocal8Bit(isql.readAll());
        return false;
    }
    return true;
}

bool FirebirdServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    for (const char* sub : {"root/lock", "root/tmp"})
        QDir().mkpath(m_dir.path() + QLatin1Char('/') + QString::fromLatin1(sub));
    m_port = freePort();
    m_password = randomPassword();
    // The port comes from the configuration, not from -p: with -p the server ignores
    // RemoteBindAddress and listens on every interface.
    const QByteArray conf = QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                           "SecurityDatabase = %2/security3.fdb\nServerMode = Super\n"
                                           "UdfAccess = None\n")
                                .arg(m_port)
                                .arg(root())
                                .toUtf8();
    const QByteArray aliases = QStringLiteral("security.db = %1/security3.fdb\n{\n  RemoteAccess = false\n}\n").arg(root()).toUtf8();
    if (!write(root() + QStringLiteral("/firebird.conf"), conf) || !write(root() + QStringLiteral("/databases.conf"), aliases)) {
        m_error = QStringLiteral("could not write the server's configuration in ") + root();
        return false;
    }
    if (!createSecurityDatabase())
        return false;
    return launch();
}

bool FirebirdServer::restart()
{
    stop();
    return launch();
}

bool FirebirdServer::launch()
{
    m_process.setProcessEnvironment(environment());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(serverProgram, {});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("the Firebird server did not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (listening(m_port))
            return true;
        if (m_process.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the Firebird server is not listening on port %1: %2")
                  .arg(m_port)
                  .arg(QString::fromLocal8Bit(m_process.readAll()));
    return false;
}

void FirebirdServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Once a client has attached, this server ignores SIGTERM when it runs without its guardian
    // (fbguard), and a polite stop would only add seconds; what it holds is the test's own
    // throw-away data, so it is killed.
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace testing_support
