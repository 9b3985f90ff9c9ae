#pragma once

#include <vector>

namespace Firebird {
class ITransaction;
}

namespace db {

class Connection;

/// Something that holds an open cursor in a transaction: a hard commit or rollback closes it.
class TransactionUser {
public:
    virtual void transactionEnding() = 0;

protected:
    ~TransactionUser() = default;
};

/// A transaction on one connection. By default it has the server's default isolation (a
/// snapshot of the database as it was when the transaction started, waiting as long as it takes
/// for a record another transaction holds); setIsolation() and setLockTimeout() choose otherwise
/// for the transactions started after.
///
/// commitRetaining() and rollbackRetaining() make the work permanent or undo it while the
/// transaction and every cursor open in it stay usable. commit() and rollback() end it and
/// then close the datasets and queries that were open in it; a commit the server refuses
/// leaves the transaction and every one of them open. Statements start the transaction
/// themselves when it is not active.
class Transaction final {
public:
    enum class EndAction { Commit, Rollback };
    enum class Isolation {
        Snapshot,       // sees the database as it was when the transaction started
        ReadCommitted,  // each statement sees what other transactions have committed by then
    };

    explicit Transaction(Connection* connection = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool isActive() const { return m_handle != nullptr; }
    /// True while a hard commit or rollback closes the datasets and queries open in it: none
    /// of them may open again then.
    bool isEnding() const { return m_ending; }
    /// Starts the transaction unless it is active.
    void ensureStarted();

    /// What ends an active transaction when its connection closes or it is destroyed
    /// (default: rollback).
    void setDefaultAction(EndAction a) { m_defaultAction = a; }
    /// When set, the transaction ends with a commit as soon as the last dataset or query
    /// open in it closes.
    void setCommitWhenLastUserCloses(bool on) { m_commitWhenIdle = on; }

    void setIsolation(Isolation isolation) { m_isolation = isolation; }
    Isolation isolation() const { return m_isolation; }
    /// How long a statement waits for a record another transaction holds before it fails with
    /// a lock error (seconds; 0 waits as long as it takes).
    void setLockTimeout(int seconds) { m_lockTimeout = seconds; }
    int lockTimeout() const { return m_lockTimeout; }

    Firebird::ITransaction* handle();

    void addUser(TransactionUser* u);
    void removeUser(TransactionUser* u);
    int userCount() const { return int(m_users.size()); }

private:
    friend class Connection;
    void endWithDefaultAction();
    void closeUsers();

    Connection* m_connection = nullptr;
    Firebird::ITransaction* m_handle = nullptr;
    EndAction m_defaultAction = EndAction::Rollback;
    bool m_commitWhenIdle = false;
    bool m_ending = false;
    Isolation m_isolation = Isolation::Snapshot;
    int m_lockTimeout = 0;
    std::vector<TransactionUser*> m_users;
};

} // namespace db
