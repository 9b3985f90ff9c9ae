// Measures the data layer against the raw Firebird API on the same embedded database:
//  - open, scroll to the end and close a DataSet of 100,000 candidate rows;
//  - the same rows fetched through the Firebird OO API alone (no conversion, no buffering);
//  - preparing an empty database from the schema.

#include "core/uMainDataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

namespace {

constexpr int kCandidates = 100000;
const QString kSelect = QStringLiteral("select * from TCANDIDATO");

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& candidateDatabase()
{
    static const QString path = [] {
        const QString p = workFolder().path() + QStringLiteral("/bench.fdb");
        schema::prepareDatabase(p, QStringLiteral("SYSDBA"), TDmAP001::defaultPassword());
        db::Connection c;
        c.setDatabaseName(p);
        schema::addBareCandidates(c, kCandidates);
        return p;
    }();
    return path;
}

void BM_DataSetOpenScrollClose(benchmark::State& state)
{
    db::Connection connection;
    connection.setDatabaseName(candidateDatabase());
    db::Transaction transaction(&connection);
    db::DataSet ds;
    ds.setConnection(&connection);
    ds.setTransaction(&transaction);
    ds.setSelectSql(kSelect);
    for (auto _ : state) {
        ds.open();
        while (!ds.eof())
            ds.next();
        benchmark::DoNotOptimize(ds.recordCount());
        ds.close();
    }
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(BM_DataSetOpenScrollClose)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawFirebirdFetch(benchmark::State& state)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    IAttachment* att = master->getDispatcher()->attachDatabase(
        &status, candidateDatabase().toUtf8().constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    ITransaction* tra = att->startTransaction(&status, 0, nullptr);
    const QByteArray sql = kSelect.toUtf8();
    IStatement* stmt = att->prepare(&status, tra, 0, sql.constData(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&status);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    for (auto _ : state) {
        IResultSet* rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
        int rows = 0;
        while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK)
            ++rows;
        rs->close(&status);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kCandidates);
    meta->release();
    stmt->free(&status);
    tra->commit(&status);
    att->detach(&status);
    dpb->dispose();
    status.dispose();
}
BENCHMARK(BM_RawFirebirdFetch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrepareEmptyDatabase(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const QString path = workFolder().path() + QStringLiteral("/empty-%1.fdb").arg(n++);
        schema::prepareDatabase(path, QStringLiteral("SYSDBA"), TDmAP001::defaultPassword());
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrepareEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
