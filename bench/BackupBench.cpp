// Backup and restore through the engine's services from this process (what korvane-backup and
// the backup window do) against the engine's own gbak program doing the same through the same
// embedded engine, on the generated base (100,000 candidates by default;
// KORVANE_BENCH_CANDIDATES=1000000 for the million). Each iteration is a whole backup (or
// restore) of the base; run the sides interleaved:
//   build/bench/bench_backup --benchmark_enable_random_interleaving=true
// BM_CheckedBackup is the whole routine: backup, read back by a restore, counted, named. At the end
// the base and a database restored from its backup are compared table by table (rows counted);
// --benchmark_filter=none runs that comparison alone.

#include "bench/GeneratedBase.h"
#include "core/DataModule.h"
#include "core/DatabaseBackup.h"
#include "platform/db/Query.h"
#include "platform/db/ServiceManager.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

const QString& base()
{
    static const QString path = bench::generatedBase(bench::candidateCount(100000));
    return path;
}

QTemporaryDir& scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvane-backup-bench-XXXXXX"));
    return dir;
}

/// A backup of the base made once, for the restores.
const QString& backupFile()
{
    static const QString file = [] {
        const QString f = scratch().filePath(QStringLiteral("base.fbk"));
        db::ServiceManager(base(), QStringLiteral("SYSDBA"), DataModule::defaultPassword()).backup(f);
        return f;
    }();
    return file;
}

void runGbak(const QStringList& arguments)
{
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), arguments + QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                              QStringLiteral("-password"), DataModule::defaultPassword()});
    if (!gbak.waitForFinished(-1) || gbak.exitCode() != 0)
        throw std::runtime_error(("gbak failed: " + gbak.readAllStandardError()).toStdString());
}

void BM_ServiceBackup(benchmark::State& state)
{
    db::ServiceManager services(base(), QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    const QString out = scratch().filePath(QStringLiteral("service.fbk"));
    for (auto _ : state) {
        services.backup(out);
        state.PauseTiming();
        state.counters["MB"] = double(QFile(out).size()) / (1 << 20);
        QFile::remove(out);
        state.ResumeTiming();
    }
}

void BM_GbakBackup(benchmark::State& state)
{
    const QString out = scratch().filePath(QStringLiteral("gbak.fbk"));
    for (auto _ : state) {
        runGbak({QStringLiteral("-b"), QStringLiteral("-se"), QStringLiteral("service_mgr"), base(), out});
        state.PauseTiming();
        state.counters["MB"] = double(QFile(out).size()) / (1 << 20);
        QFile::remove(out);
        state.ResumeTiming();
    }
}

void BM_ServiceRestore(benchmark::State& state)
{
    db::ServiceManager services(base(), QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    const QString in = backupFile();
    const QString out = scratch().filePath(QStringLiteral("service-restored.fdb"));
    for (auto _ : state) {
        services.restore(in, out);
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
    }
}

void BM_GbakRestore(benchmark::State& state)
{
    const QString in = backupFile();
    const QString out = scratch().filePath(QStringLiteral("gbak-restored.fdb"));
    for (auto _ : state) {
        runGbak({QStringLiteral("-c"), QStringLiteral("-se"), QStringLiteral("service_mgr"), in, out});
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
    }
}

void BM_CheckedBackup(benchmark::State& state)
{
    const QString folder = scratch().filePath(QStringLiteral("checked"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        const backup::Result result = backup::makeBackup(base(), {QStringLiteral("SYSDBA"), DataModule::defaultPassword()}, folder, 1);
        state.PauseTiming();
        QFile::remove(result.file);
        state.ResumeTiming();
    }
}

} // namespace

/// KORVANE_BENCH_ITERATIONS when set (a restore of the million takes minutes), else `byDefault`.
int iterations(int byDefault)
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_ITERATIONS");
    return n > 0 ? n : byDefault;
}

BENCHMARK(BM_ServiceBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(3));
BENCHMARK(BM_GbakBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(3));
BENCHMARK(BM_ServiceRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(3));
BENCHMARK(BM_GbakRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(3));
BENCHMARK(BM_CheckedBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations(2));

/// Every table of a database with its rows counted.
QMap<QString, qint64> tableRows(const QString& database)
{
    db::Connection connection;
    connection.setDatabaseName(database);
    connection.setPassword(DataModule::defaultPassword());
    db::Transaction t(&connection);
    db::Query tables(&connection, &t);
    tables.setSql(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                 "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    QStringList names;
    for (tables.open(); !tables.eof(); tables.next())
        names << tables.field(0).asString();
    tables.close();
    QMap<QString, qint64> rows;
    for (const QString& name : std::as_const(names)) {
        db::Query count(&connection, &t);
        count.setSql(QStringLiteral("select count(*) from \"%1\"").arg(name));
        count.open();
        rows[name] = count.field(0).asLargeInt();
        count.close();
    }
    t.commit();
    return rows;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    base();
    backupFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QString restored = scratch().filePath(QStringLiteral("compared.fdb"));
    db::ServiceManager(base(), QStringLiteral("SYSDBA"), DataModule::defaultPassword()).restore(backupFile(), restored);
    const QMap<QString, qint64> before = tableRows(base());
    const QMap<QString, qint64> after = tableRows(restored);
    qint64 total = 0;
    for (qint64 n : before)
        total += n;
    std::printf("backup and restore of the base: %s (%lld tables, %lld rows; TCANDIDATO %lld)\n",
                before == after ? "every table has the same rows" : "THE TABLES DIFFER", qlonglong(before.size()),
                qlonglong(total), qlonglong(after.value(QStringLiteral("TCANDIDATO"))));
    QFile::remove(restored);
    return before == after ? 0 : 1;
}
