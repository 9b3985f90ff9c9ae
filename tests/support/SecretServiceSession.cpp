/*
 * Runs a private D-Bus session daemon on a socket in the temporary folder, then a keyring daemon
 * serving the Secret Service on that bus, with its home and data kept in the same folder. start()
 * launches the bus, waits for its socket and points this process's DBUS_SESSION_BUS_ADDRESS at it.
 * It then starts the keyring, feeds it an unlock password and polls the bus until the secrets name
 * has an owner. The destructor stops the keyring first, then the bus.
 */
#include "tests/support/SecretServiceSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace testing_support {

SecretServiceSession::SecretServiceSession() = default;

SecretServiceSession::~SecretServiceSession()
{
    // The keyring goes first, while the bus it is attached to still runs; each gets three seconds
    // after terminate() before it is killed.
    for (QProcess* p : {&m_keyring, &m_bus}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

bool SecretServiceSession::start()
{
    const QString dir = m_dir.path();
    const QString address = QStringLiteral("unix:path=") + dir + QStringLiteral("/bus");
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                                QStringLiteral("--address=") + address});
    if (!m_bus.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // The socket file appears only once dbus-daemon listens. The wait gives up after five seconds
    // even without it, and a bus that never came up then shows as a failed probe below.
    while (!QFile::exists(dir + QStringLiteral("/bus")) && waited.elapsed() < 5000)
        QThread::msleep(20);
    // This is set in this process's own environment, so later D-Bus use in the test program
    // reaches this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    // The keyring lives in the session's own home; an unlock password on the standard input
    // creates the login keyring without asking anybody.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    m_keyring.setProcessEnvironment(environment);
    m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(5000)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring.errorString();
        return false;
    }
    m_keyring.write("korvane-test");
    m_keyring.waitForBytesWritten(3000);  // no event loop runs here to send it
    m_keyring.closeWriteChannel();
    // Ready when the Secret Service's name is on the bus.
    waited.restart();
    while (waited.elapsed() < 10000) {
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                                  QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
        // A probe that times out or answers false only means not ready yet; the loop retries every
        // 50 ms for up to ten seconds.
        if (probe.waitForFinished(3000) && probe.readAllStandardOutput().contains("boolean true"))
            return true;
        // A keyring daemon that has ended will never take the name, so there is no point in
        // waiting any longer.
        if (m_keyring.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the Secret Service did not come up (keyring daemon %1, exit %2): ")
                  .arg(m_keyring.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"))
                  .arg(m_keyring.exitCode()) +
              QString::fromUtf8(m_keyring.readAll());
    return false;
}

} // namespace testing_support
