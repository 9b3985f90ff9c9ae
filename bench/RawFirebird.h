#pragma once

// The raw side of the benchmarks: a select run through the Firebird OO API with nothing of the
// program in between, so that each figure has the engine's own beside it.

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <QByteArray>

namespace bench {

/// An attachment (UTF8, SYSDBA), a transaction and one prepared select with its output message.
/// Everything is released when it goes, also after an error: the next benchmark of the same
/// program must not find the database still attached.
class RawSelect {
public:
    RawSelect(const QByteArray& path, const char* sql, const QByteArray& password = {})
        : m_master(Firebird::fb_get_master_interface()), m_status(m_master->getStatus())
    {
        using namespace Firebird;
        m_dpb = m_master->getUtilInterface()->getXpbBuilder(&m_status, IXpbBuilder::DPB, nullptr, 0);
        m_dpb->insertString(&m_status, isc_dpb_user_name, "SYSDBA");
        if (!password.isEmpty())
            m_dpb->insertString(&m_status, isc_dpb_password, password.constData());
        m_dpb->insertString(&m_status, isc_dpb_lc_ctype, "UTF8");
        m_attachment = m_master->getDispatcher()->attachDatabase(&m_status, path.constData(), m_dpb->getBufferLength(&m_status),
                                                                 m_dpb->getBuffer(&m_status));
        m_transaction = m_attachment->startTransaction(&m_status, 0, nullptr);
        m_statement = m_attachment->prepare(&m_status, m_transaction, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        m_meta = m_statement->getOutputMetadata(&m_status);
    }

    ~RawSelect()
    {
        try {
            if (m_meta)
                m_meta->release();
            if (m_statement)
                m_statement->free(&m_status);
            if (m_transaction)
                m_transaction->commit(&m_status);
            if (m_attachment)
                m_attachment->detach(&m_status);
        } catch (const Firebird::FbException&) {
        }
        if (m_dpb)
            m_dpb->dispose();
        m_status.dispose();
    }

    RawSelect(const RawSelect&) = delete;
    RawSelect& operator=(const RawSelect&) = delete;

    Firebird::ThrowStatusWrapper* status() { return &m_status; }
    Firebird::IMessageMetadata* meta() const { return m_meta; }
    unsigned messageLength() { return m_meta->getMessageLength(&m_status); }
    Firebird::IResultSet* open() { return m_statement->openCursor(&m_status, m_transaction, nullptr, nullptr, m_meta, 0); }

private:
    Firebird::IMaster* m_master;
    Firebird::ThrowStatusWrapper m_status;
    Firebird::IXpbBuilder* m_dpb = nullptr;
    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::ITransaction* m_transaction = nullptr;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IMessageMetadata* m_meta = nullptr;
};

/// Runs a raw side; the engine's error, if any, skips the benchmark with its text.
template <typename Body>
void runRaw(benchmark::State& state, Body body)
{
    try {
        body(state);
    } catch (const Firebird::FbException& e) {
        char text[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        state.SkipWithError(text);
    }
}

} // namespace bench
