// Measures the data layer against the raw Firebird API on the same embedded database, at
// 100,000 and 1,000,000 candidates (generated once and kept in the temporary folder):
//  - open, scroll to the end and close a DataSet, for the grid's columns (DWCANDIDATO, SNOME)
//    and for every column (SELECT *), buffered and forward-only;
//  - the same rows fetched through the Firebird OO API alone (no conversion, no buffering; each
//    column's bytes read once, as any program using them must; blobs, null in these bases, would
//    not be opened);
//  - preparing an empty database from the schema.
// Memory: rss_per_row is the growth of the process's resident memory while the rows were read
// (the largest of the iterations), buffer_per_row what the dataset counts for its rows.

#include "bench/RawFirebird.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kSelects[] = {"select DWCANDIDATO, SNOME from TCANDIDATO", "select * from TCANDIDATO"};
const char* const kSelectNames[] = {"grid", "all"};

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

/// Keeps one attachment to a base for the whole run, so that the engine's page cache stays
/// warm from one measurement to the next and neither side of a pair pays for filling it.
void keepAttached(const QString& path)
{
    static std::vector<std::unique_ptr<db::Connection>> kept;
    for (const auto& c : kept)
        if (c->databaseName() == path)
            return;
    kept.push_back(std::make_unique<db::Connection>());
    kept.back()->setDatabaseName(path);
    kept.back()->open();
}

QString generatedDatabase(int count);

/// A base of `count` generated candidates, kept in the temporary folder between runs.
QString candidateDatabase(int count)
{
    const QString path = generatedDatabase(count);
    keepAttached(path);
    return path;
}

QString generatedDatabase(int count)
{
    const QString path = QDir::tempPath() + QStringLiteral("/korvane-datasetbench-%1.fdb").arg(count);
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".tmp");
    QFile::remove(building);
    schema::prepareDatabase(building, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    {
        db::Connection c;
        c.setDatabaseName(building);
        for (int done = 0; done < count; done += 100000)
            schema::addBareCandidates(c, std::min(100000, count - done), unsigned(done + 1));
    }
    QFile::rename(building, path);
    return path;
}

/// Resident memory of the process, in bytes.
long long residentBytes()
{
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void readDataSet(benchmark::State& state, bool forwardOnly)
{
    const int rows = int(state.range(1));
    db::Connection connection;
    connection.setDatabaseName(candidateDatabase(rows));
    db::Transaction transaction(&connection);
    db::DataSet ds;
    ds.setConnection(&connection);
    ds.setTransaction(&transaction);
    ds.setSelectSql(QString::fromLatin1(kSelects[state.range(0)]));
    ds.setUnidirectional(forwardOnly);
    long long grown = 0;
    double buffer = 0;
    int read = 0;
    for (auto _ : state) {
        const long long before = residentBytes();
        ds.open();
        while (!ds.eof())
            ds.next();
        read = ds.recordCount();
        grown = std::max(grown, residentBytes() - before);
        buffer = double(ds.bufferBytes());
        ds.close();
    }
    if (read != rows)
        state.SkipWithError("not every row was read");
    state.SetLabel(kSelectNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rss_per_row"] = double(grown) / rows;
    state.counters["buffer_per_row"] = buffer / rows;
}

void BM_DataSetOpenScrollClose(benchmark::State& state) { readDataSet(state, false); }
void BM_DataSetForwardOnly(benchmark::State& state) { readDataSet(state, true); }

void rawFetch(benchmark::State& state);

void BM_RawFirebirdFetch(benchmark::State& state) { bench::runRaw(state, rawFetch); }

/// Where one column lies in the fetched message.
struct RawColumn {
    unsigned type, offset, nullOffset, length;
};

/// Reads a value's bytes, eight at a time (the last word masked to the value's end; the buffer
/// has room for a word past the message): the least any program using the rows does with them.
std::uint64_t foldBytes(const unsigned char* p, unsigned n, std::uint64_t h)
{
    for (unsigned i = 0; i < n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (n - i < 8)
            w &= (std::uint64_t(1) << (8 * (n - i))) - 1;
        h += w;
    }
    return h;
}

/// Every column's null flag and bytes (a VARCHAR's length and its text only).
std::uint64_t readColumns(const std::vector<RawColumn>& columns, const unsigned char* message, std::uint64_t h)
{
    for (const RawColumn& c : columns) {
        short isNull;
        std::memcpy(&isNull, message + c.nullOffset, sizeof isNull);
        if (isNull)
            continue;
        const unsigned char* data = message + c.offset;
        if (c.type == SQL_VARYING) {
            std::uint16_t n;
            std::memcpy(&n, data, sizeof n);
            h = foldBytes(data + 2, n, h + n);
        } else {
            h = foldBytes(data, c.length, h);
        }
    }
    return h;
}

void rawFetch(benchmark::State& state)
{
    using namespace Firebird;
    const int count = int(state.range(1));
    bench::RawSelect select(candidateDatabase(count).toUtf8(), kSelects[state.range(0)]);
    ThrowStatusWrapper& status = *select.status();
    IMessageMetadata* meta = select.meta();
    std::vector<unsigned char> buffer(meta->getMessageLength(&status) + 8);
    std::vector<RawColumn> columns;
    for (unsigned i = 0; i < meta->getCount(&status); ++i)
        columns.push_back({meta->getType(&status, i) & ~1u, meta->getOffset(&status, i), meta->getNullOffset(&status, i),
                           meta->getLength(&status, i)});
    int rows = 0;
    for (auto _ : state) {
        IResultSet* rs = select.open();
        rows = 0;
        std::uint64_t seen = 0;
        while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
            seen = readColumns(columns, buffer.data(), seen);
            ++rows;
        }
        rs->close(&status);
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(seen);
    }
    if (rows != count)
        state.SkipWithError("not every row was read");
    state.SetLabel(kSelectNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PrepareEmptyDatabase(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const QString path = workFolder().path() + QStringLiteral("/empty-%1.fdb").arg(n++);
        schema::prepareDatabase(path, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrepareEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Each DataSet figure is followed by the raw one of the same statement and size, so that a
    // pair runs under the same load.
    for (int rows : {100000, 1000000})
        for (int columns : {0, 1}) {
            const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
                {"BM_DataSetOpenScrollClose", BM_DataSetOpenScrollClose},
                {"BM_RawFirebirdFetch", BM_RawFirebirdFetch},
                {"BM_DataSetForwardOnly", BM_DataSetForwardOnly}};
            for (const auto& [name, run] : runs)
                benchmark::RegisterBenchmark(name, run)
                    ->ArgNames({"columns", "rows"})
                    ->Args({columns, rows})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(5);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
