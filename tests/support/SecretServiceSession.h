#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

/// A private desktop session bus with GNOME Keyring's Secret Service on it, its keyrings in a
/// folder of its own and unlocked. Started before anything in the process uses D-Bus, it becomes
/// the process's session bus (DBUS_SESSION_BUS_ADDRESS); stopped with the object.
class SecretServiceSession {
public:
    SecretServiceSession();
    ~SecretServiceSession();
    bool start();
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_error;
};

} // namespace testing_support
