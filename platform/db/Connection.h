#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace Firebird {
class IAttachment;
}

namespace db {

class Transaction;

/// One attachment to a Firebird database, SQL dialect 3, character set UTF8.
///
/// The database name is passed to the client library as it stands: a file path opens the file
/// with the embedded engine; "host:/path" or "host/port:/path" reaches a Firebird server.
/// The attachment is made on first use (open() is called by the transaction that needs it).
class Connection final {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setDatabaseName(const QString& name);
    const QString& databaseName() const { return m_databaseName; }
    void setUserName(const QString& user) { m_userName = user; }
    const QString& userName() const { return m_userName; }
    void setPassword(const QString& password) { m_password = password; }
    const QString& password() const { return m_password; }
    void setRole(const QString& role) { m_role = role; }

    /// Attaches unless attached already. Throws DbError with the server's text.
    void open();
    /// Ends every transaction of the connection with its default action, then detaches.
    void close();
    bool isOpen() const { return m_attachment != nullptr; }

    /// Creates a new, empty database (dialect 3, default character set UTF8) and detaches.
    static void createDatabase(const QString& name, const QString& user, const QString& password,
                               int pageSize = 8192);
    /// Drops the database this connection names (attaching first).
    void dropDatabase();

    Firebird::IAttachment* attachment();
    /// Counts the attachments made: a statement prepared under an earlier one is gone.
    quint64 generation() const { return m_generation; }

private:
    friend class Transaction;
    void addTransaction(Transaction* t);
    void removeTransaction(Transaction* t);

    QString m_databaseName;
    QString m_userName = QStringLiteral("SYSDBA");
    QString m_password;
    QString m_role;
    Firebird::IAttachment* m_attachment = nullptr;
    quint64 m_generation = 0;
    std::vector<Transaction*> m_transactions;
};

} // namespace db
