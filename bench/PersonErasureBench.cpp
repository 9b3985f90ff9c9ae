// Erasing the CVs past their retention (what "CVs além do prazo de guarda" and korvane-person
// retention --erase do) against raw DELETEs of the same candidates, on copies of the generated
// base (100,000 candidates by default; KORVANE_BENCH_CANDIDATES=1000000 for the million). Every
// candidate of that base was registered in 2000-2009, so all are past a retention of 24 months;
// each iteration erases the first KORVANE_BENCH_ERASED (10,000) of the consultation's list.
//   build/bench/bench_person_erasure --benchmark_enable_random_interleaving=true
// The erasure does per candidate what the raw side does not: it locks and reads everything held
// about him (every table, his files, the kept messages and logs), writes the record of the
// erasure and which files go, and commits every 50 candidates.

#include "bench/GeneratedBase.h"
#include "core/DataModule.h"
#include "persondata/PersonErasure.h"
#include "persondata/Retention.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

const QString& base()
{
    static const QString path = bench::generatedBase(bench::candidateCount(100000));
    return path;
}

int erasedCount()
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_ERASED");
    return n > 0 ? n : 10000;
}

QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvane-erasure-bench-XXXXXX"));
    return dir;
}

/// A copy of the base, attached, for one iteration to change.
struct Copy {
    Copy()
    {
        path = scratch().filePath(QStringLiteral("copy.fdb"));
        QFile::remove(path);
        if (!QFile::copy(base(), path))
            throw std::runtime_error("cannot copy the base");
        connection.setDatabaseName(path);
        connection.setPassword(DataModule::defaultPassword());
    }
    ~Copy()
    {
        connection.close();
        QFile::remove(path);
    }
    /// The first candidates of the retention consultation, as the window lists them.
    std::vector<int> pastRetention(double* listMs)
    {
        QElapsedTimer timer;
        timer.start();
        db::Transaction t(&connection);
        t.start();
        std::vector<int> keys = persondata::candidatesPastRetention(connection, t, persondata::retentionLimit(QDate::currentDate(), 24));
        t.commit();
        *listMs = double(timer.elapsed());
        if (int(keys.size()) > erasedCount())
            keys.resize(size_t(erasedCount()));
        return keys;
    }

    QString path;
    db::Connection connection;
};

void BM_ErasurePastRetention(benchmark::State& state)
{
    QTemporaryDir program;  // no kept messages, no logs: the database's share alone
    for (auto _ : state) {
        state.PauseTiming();
        Copy copy;
        double listMs = 0;
        const std::vector<int> keys = copy.pastRetention(&listMs);
        state.counters["list_ms"] = listMs;
        persondata::PersonErasure erasure(copy.connection, persondata::Places::ofProgram(program.path() + QLatin1Char('/')));
        state.ResumeTiming();
        const auto outcomes = erasure.erase(keys, persondata::ErasureReason::Retention);
        state.PauseTiming();
        state.counters["erased"] = double(outcomes.size());
        state.ResumeTiming();
    }
}

void BM_RawDeletes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Copy copy;
        double listMs = 0;
        const std::vector<int> keys = copy.pastRetention(&listMs);
        state.ResumeTiming();
        db::Transaction t(&copy.connection);
        t.start();
        db::Query del(&copy.connection, &t);
        del.setSql(QStringLiteral("delete from TCANDIDATO where DWCANDIDATO = :k"));
        del.prepare();
        for (int key : keys) {
            del.paramByName(QStringLiteral("k")).setAsInteger(key);
            del.execSql();
        }
        del.close();
        t.commit();
        state.PauseTiming();
        state.counters["erased"] = double(keys.size());
        state.ResumeTiming();
    }
}

int iterations(int byDefault)
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_ITERATIONS");
    return n > 0 ? n : byDefault;
}

} // namespace

BENCHMARK(BM_ErasurePastRetention)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(3));
BENCHMARK(BM_RawDeletes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(3));

BENCHMARK_MAIN();
