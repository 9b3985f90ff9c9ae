/*
 * Manages one Firebird attachment and the transactions registered on it. open() builds a parameter
 * buffer from the user, password and role, attaches, and bumps m_generation after each successful
 * attach. close() first ends every active registered transaction, then detaches, and rethrows the
 * first error only after the handle is cleared. Transactions register and unregister themselves
 * through addTransaction and removeTransaction, and the destructor clears their back pointers.
 * Client failures caught as FbException are turned into the program's errors by fb::rethrow.
 */
#include "platform/db/Connection.h"

#include "platform/db/DbError.h"
#include "platform/db/FbClient.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <exception>

namespace db {

using namespace Firebird;

namespace {

// An empty user, password or role is left out of the buffer. The client character set is always
// UTF8 and the dialect is always 3. Only a creation adds the database's default character set and
// page size. The caller must dispose the returned builder.
IXpbBuilder* buildDpb(fb::Status& st, const QString& user, const QString& password, const QString& role,
                      bool creating, int pageSize)
{
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    if (!user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
    if (!role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, role.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (creating) {
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    }
    return dpb;
}

} // namespace

Connection::~Connection()
{
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the server drops a lost attachment itself.
    }
    // Transactions may outlive the connection: they must not reach back into it.
    for (Transaction* t : m_transactions)
        t->m_connection = nullptr;
}

void Connection::setDatabaseName(const QString& name)
{
    // Renaming an open connection closes it first, which ends its transactions, so the attachment
    // always belongs to the current name. Setting the same name again leaves the connection open.
    if (name != m_databaseName && isOpen())
        close();
    m_databaseName = name;
}

void Connection::open()
{
    // Already attached: this makes no second attachment and does not bump the generation.
    if (m_attachment)
        return;
    if (m_databaseName.isEmpty())
        throw DbError(dbText("Database name is missing"));
    fb::prepareEnvironment();
    fb::Status st;
    try {
        IXpbBuilder* dpb = buildDpb(st, m_userName, m_password, m_role, false, 0);
        m_attachment = fb::provider()->attachDatabase(&st, m_databaseName.toUtf8().constData(),
                                                      dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        // This is reached only when attachDatabase did not throw, so a failed open leaves the
        // count unchanged.
        ++m_generation;
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

void Connection::close()
{
    // A connection whose server went away must still close, or it could never be opened again:
    // a transaction that cannot end is rolled back (which drops its handle when that fails too),
    // and the first error is reported once the attachment is gone.
    std::exception_ptr firstError;
    // Copy: ending a transaction may unregister it.
    const auto transactions = m_transactions;
    for (Transaction* t : transactions) {
        if (!t->isActive())
            continue;
        try {
            t->endWithDefaultAction();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
            try {
                if (t->isActive())
                    t->rollback();
            } catch (...) {
            }
        }
    }
    if (m_attachment) {
        fb::Status st;
        try {
            // If detach fails, the interface is still released and the pointer cleared, so
            // isOpen() turns false and a later open() can attach afresh. Its error is kept only
            // when no transaction failed first.
            m_attachment->detach(&st);
            m_attachment = nullptr;
        } catch (const FbException& e) {
            m_attachment->release();
            m_attachment = nullptr;
            try {
                fb::rethrow(e);
            } catch (...) {
                if (!firstError)
                    firstError = std::current_exception();
            }
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

void Connection::createDatabase(const QString& name, const QString& user, const QString& password,
                                int pageSize)
{
    fb::prepareEnvironment();
    fb::Status st;
    try {
        IXpbBuilder* dpb = buildDpb(st, user, password, {}, true, pageSize);
        IAttachment* att = fb::provider()->createDatabase(&st, name.toUtf8().constData(),
                                                         dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        // The new database is left detached; a Connection naming it attaches on first use.
        att->detach(&st);
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

void Connection::dropDatabase()
{
    open();
    // Copy the list, since a rollback may unregister the transaction and change m_transactions
    // during the loop.
    const auto transactions = m_transactions;
    for (Transaction* t : transactions)
        if (t->isActive())
            t->rollback();
    fb::Status st;
    try {
        m_attachment->dropDatabase(&st);
        // A dropped database has no attachment left to detach, so the pointer is only cleared.
        m_attachment = nullptr;
    } catch (const FbException& e) {
        fb::rethrow(e);
    }
}

IAttachment* Connection::attachment()
{
    // Attaches on demand, so the caller gets either a live handle or a DbError.
    open();
    return m_attachment;
}

void Connection::addTransaction(Transaction* t) { m_transactions.push_back(t); }

void Connection::removeTransaction(Transaction* t)
{
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t), m_transactions.end());
}

} // namespace db
