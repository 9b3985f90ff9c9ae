// Counter allocation at the first number and far along (100,000 by default; KORVANE_BENCH_COUNTER_AT
// lists other positions, for example "1,10000,100000"), against the engine's own cheapest way:
//  - nextCounter while the program's default transaction stays open all along (one transaction),
//    and while it commits with retaining after every number (a long session of an operator);
//  - the schooling trigger numbering rows inserted with DWCONTADOR 0, and rows that bring a number
//    of their own (as the candidate window computes the highest plus one), all in one transaction
//    or each committed with retaining;
//  - raw: a sequence's next value in a transaction of its own through the Firebird API, and the
//    schooling insert with its number given and the trigger inactive.
// Each position runs on a fresh database whose counter is first moved there by the same kind of
// allocation (untimed). Forced writes are off, so that 100,000 commits fit in a run: what grows
// with the position is work, not disk waits.

#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "schema/PrepareDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <memory>

namespace {

using namespace Firebird;

/// A raw attachment through the Firebird OO API, for the engine's side of each figure.
class RawAttachment {
public:
    explicit RawAttachment(const QString& path, bool forcedWritesOff = false)
        : m_master(fb_get_master_interface()), m_status(m_master->getStatus())
    {
        IXpbBuilder* dpb = m_master->getUtilInterface()->getXpbBuilder(&m_status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&m_status, isc_dpb_password, DataModule::defaultPassword().toUtf8().constData());
        dpb->insertString(&m_status, isc_dpb_lc_ctype, "UTF8");
        if (forcedWritesOff)
            dpb->insertInt(&m_status, isc_dpb_force_write, 0);
        m_attachment = m_master->getDispatcher()->attachDatabase(&m_status, path.toUtf8().constData(),
                                                                 dpb->getBufferLength(&m_status), dpb->getBuffer(&m_status));
        dpb->dispose();
    }
    ~RawAttachment()
    {
        m_attachment->detach(&m_status);
        m_status.dispose();
    }
    ThrowStatusWrapper* status() { return &m_status; }
    IAttachment* attachment() { return m_attachment; }
    void exec(const char* sql)
    {
        ITransaction* t = m_attachment->startTransaction(&m_status, 0, nullptr);
        m_attachment->execute(&m_status, t, 0, sql, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        t->commit(&m_status);
    }

private:
    IMaster* m_master;
    ThrowStatusWrapper m_status;
    IAttachment* m_attachment = nullptr;
};

QList<int> positions()
{
    QList<int> list;
    for (const QString& p : qEnvironmentVariable("KORVANE_BENCH_COUNTER_AT", QStringLiteral("1,100000")).split(QLatin1Char(',')))
        if (p.toInt() > 0)
            list << p.toInt();
    return list;
}

void atPositions(benchmark::internal::Benchmark* b)
{
    for (int p : positions())
        b->Arg(p);
}

constexpr int kMeasured = 200;  // numbers timed at each position

/// A program folder with a fresh database (forced writes off) and the data module on it, with a
/// candidate for schooling rows to belong to.
struct Fixture {
    Fixture()
    {
        appDir = dir.path() + QLatin1Char('/');
        database = appDir + QStringLiteral("ApBanco.gdb");
        schema::prepareDatabase(database, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        {
            RawAttachment raw(database, true);
            raw.exec("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (1, 'Ana')");
            raw.exec("create sequence BENCH_RAW_SEQUENCE");
        }
        dataModule = std::make_unique<DataModule>(appDir, nullptr);
    }
    /// Opens a query on the default transaction and leaves it open: the transaction (and its
    /// snapshot) lives from here on, as under an operator's open windows.
    void holdDefaultTransaction()
    {
        holder = dataModule->newQuery();
        holder->setSql(QStringLiteral("select count(*) from TCANDIDATO"));
        holder->open();
    }
    QTemporaryDir dir;
    QString appDir, database;
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<db::Query> holder;
};

enum class Session { OneTransaction, CommitRetaining };

void nextCounter(benchmark::State& state, Session session)
{
    Fixture f;
    f.holdDefaultTransaction();
    const auto allocate = [&] {
        benchmark::DoNotOptimize(f.dataModule->nextCounter(QStringLiteral("TCANDIDATO")));
        if (session == Session::CommitRetaining)
            f.dataModule->transaction.commitRetaining();
    };
    for (int i = 1; i < state.range(0); ++i)
        allocate();
    for (auto _ : state)
        allocate();
    state.counters["position"] = double(state.range(0));
}

void BM_NextCounterInOneTransaction(benchmark::State& state) { nextCounter(state, Session::OneTransaction); }
void BM_NextCounterCommitRetaining(benchmark::State& state) { nextCounter(state, Session::CommitRetaining); }
BENCHMARK(BM_NextCounterInOneTransaction)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NextCounterCommitRetaining)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawSequenceInItsOwnTransaction(benchmark::State& state)
{
    Fixture f;
    f.dataModule.reset();
    RawAttachment raw(f.database);
    IAttachment* att = raw.attachment();
    ITransaction* t = att->startTransaction(raw.status(), 0, nullptr);
    IStatement* next = att->prepare(raw.status(), t, 0, "select next value for BENCH_RAW_SEQUENCE from RDB$DATABASE",
                                    SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    t->commit(raw.status());
    IMessageMetadata* out = next->getOutputMetadata(raw.status());
    std::vector<unsigned char> buffer(out->getMessageLength(raw.status()));
    const auto allocate = [&] {
        ITransaction* own = att->startTransaction(raw.status(), 0, nullptr);
        next->execute(raw.status(), own, nullptr, nullptr, out, buffer.data());
        own->commit(raw.status());
    };
    for (int i = 1; i < state.range(0); ++i)
        allocate();
    for (auto _ : state)
        allocate();
    out->release();
    next->free(raw.status());
    state.counters["position"] = double(state.range(0));
}
BENCHMARK(BM_RawSequenceInItsOwnTransaction)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();

enum class Number { Zero, OwnNumber };

void schoolingTrigger(benchmark::State& state, Number number, Session session)
{
    Fixture f;
    auto insert = f.dataModule->newQuery();
    insert->setSql(QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO) "
                                  "values (:DWCONTADOR, 1, 'Escola', 1, 1)"));
    insert->prepare();
    int highest = 0;
    const auto add = [&] {
        insert->params().at(0).setAsInteger(number == Number::Zero ? 0 : ++highest);
        insert->execSql();
        if (session == Session::CommitRetaining)
            f.dataModule->transaction.commitRetaining();
    };
    for (int i = 1; i < state.range(0); ++i)
        add();
    for (auto _ : state)
        add();
    state.counters["position"] = double(state.range(0));
}

void BM_SchoolingZeroInOneTransaction(benchmark::State& s) { schoolingTrigger(s, Number::Zero, Session::OneTransaction); }
void BM_SchoolingZeroCommitRetaining(benchmark::State& s) { schoolingTrigger(s, Number::Zero, Session::CommitRetaining); }
void BM_SchoolingOwnNumberInOneTransaction(benchmark::State& s) { schoolingTrigger(s, Number::OwnNumber, Session::OneTransaction); }
void BM_SchoolingOwnNumberCommitRetaining(benchmark::State& s) { schoolingTrigger(s, Number::OwnNumber, Session::CommitRetaining); }
BENCHMARK(BM_SchoolingZeroInOneTransaction)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SchoolingZeroCommitRetaining)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SchoolingOwnNumberInOneTransaction)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SchoolingOwnNumberCommitRetaining)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The same schooling rows through the raw API, their numbers given and the trigger inactive:
/// what the insert costs the engine without any counter work.
void BM_RawSchoolingInsertNoTrigger(benchmark::State& state)
{
    Fixture f;
    f.dataModule.reset();
    RawAttachment raw(f.database);
    raw.exec("alter trigger TCANDIDATOCURSO_BI inactive");
    IAttachment* att = raw.attachment();
    ITransaction* t = att->startTransaction(raw.status(), 0, nullptr);
    IStatement* insert = att->prepare(raw.status(), t, 0,
                                      "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, "
                                      "BYSITUACAO) values (?, 1, 'Escola', 1, 1)",
                                      SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* in = insert->getInputMetadata(raw.status());
    std::vector<unsigned char> buffer(in->getMessageLength(raw.status()));
    auto* key = reinterpret_cast<ISC_LONG*>(buffer.data() + in->getOffset(raw.status(), 0));
    *reinterpret_cast<short*>(buffer.data() + in->getNullOffset(raw.status(), 0)) = 0;
    int highest = 0;
    const auto add = [&] {
        *key = ++highest;
        insert->execute(raw.status(), t, in, buffer.data(), nullptr, nullptr);
    };
    for (int i = 1; i < state.range(0); ++i)
        add();
    for (auto _ : state)
        add();
    t->commit(raw.status());
    in->release();
    insert->free(raw.status());
    state.counters["position"] = double(state.range(0));
}
BENCHMARK(BM_RawSchoolingInsertNoTrigger)->Apply(atPositions)->Iterations(kMeasured)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
