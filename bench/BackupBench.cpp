// Backup and restore through the engine's services from this process (what korvane-backup and
// the backup window do) against the engine's own gbak program doing the same through the same
// embedded engine, on the generated base (100,000 candidates by default;
// KORVANE_BENCH_CANDIDATES=1000000 for the million). Each iteration is a whole backup (or
// restore) of the base; run the sides interleaved:
//   build/bench/bench_backup --benchmark_enable_random_interleaving=true
// BM_CheckedBackup is the whole routine: backup, read back by a restore, counted, named.

#include "bench/GeneratedBase.h"
#include "core/DataModule.h"
#include "core/DatabaseBackup.h"
#include "platform/db/ServiceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

BENCHMARK(BM_ServiceBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GbakBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ServiceRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GbakRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CheckedBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    base();
    backupFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
