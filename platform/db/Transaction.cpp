#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FbClient.h"

#include <algorithm>
#include <utility>

namespace db {

using namespace Firebird;

Transaction::Transaction(Connection* connection) { setConnection(connection); }

Transaction::~Transaction()
{
    try {
        if (isActive())
            endWithDefaultAction();
    } catch (...) {
    }
    if (m_connection)
        m_connection->removeTransaction(this);
}

void Transaction::setConnection(Connection* connection)
{
    if (connection == m_connection)
        return;
    if (isActive())
        throw DbError(dbText("Cannot change the connection of an active transaction"));
    if (m_connection)
        m_connection->removeTransaction(this);
    m_connection = connection;
    if (m_connection)
        m_connection->addTransaction(this);
}

void Transaction::start()
{
    if (isActive())
        throw DbError(dbText("Transaction is active"));
    if (!m_connection)
        throw DbError(dbText("Transaction has no connection"));
    IAttachment* att = m_connection->attachment();
    fb::Status st;
    IXpbBuilder* tpb = nullptr;
    try {
        if (m_isolation == Isolation::Snapshot && m_lockTimeout == 0) {
            m_handle = att->startTransaction(&st, 0, nullptr);
            return;
        }
        tpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st, isc_tpb_write);
        if (m_isolation == Isolation::ReadCommitted) {
            // The committed version of a record is read even while another transaction changes
            // it (record_version): reading never waits.
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_rec_version);
        } else {
            tpb->insertTag(&st, isc_tpb_concurrency);
        }
        tpb->insertTag(&st, isc_tpb_wait);
        if (m_lockTimeout > 0)
            tpb->insertInt(&st, isc_tpb_lock_timeout, m_lockTimeout);
        m_handle = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        tpb->dispose();
    } catch (const FbException& e) {
        if (tpb)
            tpb->dispose();
        fb::rethrow(e);
    }
}

void Transaction::ensureStarted()
{
    if (!isActive())
        start();
}

ITransaction* Transaction::handle()
{
    ensureStarted();
    return m_handle;
}

void Transaction::closeUsers()
{
    // Taken out of the list first: a user that unregisters while closing finds nothing to
    // remove, and so never starts the commit of an idle transaction under us.
    const auto users = std::exchange(m_users, {});
    m_ending = true;
    try {
        for (TransactionUser* u : users)
            u->transactionEnding();
    } catch (...) {
        m_ending = false;
        throw;
    }
    m_ending = false;
}

void Transaction::commit()
{
    if (!isActive())
        throw DbError(dbText("Transaction is not active"));
    // The commit is tried first: when the server refuses it, the work and every open result
    // are still there for the operator to correct and try again.
    fb::Status st;
    try {
        m_handle->commit(&st);
        m_handle = nullptr;
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
    closeUsers();
}

void Transaction::rollback()
{
    if (!isActive())
        throw DbError(dbText("Transaction is not active"));
    fb::Status st;
    try {
        m_handle->rollback(&st);
        m_handle = nullptr;
    } catch (const FbException& e) {
        // A transaction whose attachment is gone cannot be rolled back; drop the handle anyway.
        m_handle->release();
        m_handle = nullptr;
        closeUsers();
        fb::rethrow(e);
    }
    closeUsers();
}

void Transaction::commitRetaining()
{
    if (!isActive())
        throw DbError(dbText("Transaction is not active"));
    fb::Status st;
    try {
        m_handle->commitRetaining(&st);
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

void Transaction::rollbackRetaining()
{
    if (!isActive())
        throw DbError(dbText("Transaction is not active"));
    fb::Status st;
    try {
        m_handle->rollbackRetaining(&st);
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

void Transaction::endWithDefaultAction()
{
    if (m_defaultAction == EndAction::Commit)
        commit();
    else
        rollback();
}

void Transaction::addUser(TransactionUser* u)
{
    if (std::find(m_users.begin(), m_users.end(), u) == m_users.end())
        m_users.push_back(u);
}

void Transaction::removeUser(TransactionUser* u)
{
    const auto it = std::find(m_users.begin(), m_users.end(), u);
    if (it == m_users.end())
        return;
    m_users.erase(it);
    if (m_users.empty() && m_commitWhenIdle && isActive())
        commit();
}

} // namespace db
