#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

/// A private Firebird server on a free loopback port, started fresh for a test and stopped with
/// it. It has a root folder of its own (configuration, security database with its own SYSDBA
/// password, lock files), so it neither needs nor disturbs the machine's Firebird service, which
/// holds the system's security database for a while after it starts.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();

    /// True when this machine has the server program (package firebird3.0-server) and isql-fb.
    static bool available();
    bool start();
    void stop();
    /// Starts the server again after stop() (which kills it), on the same port with the same
    /// security database: a server that comes back after a crash.
    bool restart();

    int port() const { return m_port; }
    QString password() const { return m_password; }
    /// The name by which a client reaches the database file at `path` through this server.
    QString databaseName(const QString& path) const;
    QString error() const { return m_error; }

private:
    bool createSecurityDatabase();
    bool launch();
    QProcessEnvironment environment() const;
    QString root() const { return m_dir.path() + QStringLiteral("/root"); }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_password;
    QString m_error;
};

} // namespace testing_support
