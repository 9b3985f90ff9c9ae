// Start-up to the main window against a bare Qt main window, both as whole processes (offscreen):
//  - bench_bare_window: QApplication, a QMainWindow with a menu and a status bar, shown; once at
//    Qt's default size, once maximized as the program's main window is (a bigger first frame);
//  - the program itself (korvane, copied into a program folder of its own with AP001.INI, an
//    embedded database and the shipped language file): data module, main window with its
//    translation controller, its windows' menu and its showing step, progress window, shown.
// Both run with the same module preloaded (bench_end_of_startup), which ends the process once its
// main window is shown (frame:0: built and shown, the event loop's first turn) or once its first
// frame has been drawn (frame:1: what the user sees). Compare the medians; the child_cpu_ms counter
// (the processes' own CPU time) is the steadier figure on a busy machine, and interleaving the
// runs at random keeps a passing load from falling on one side only.
//   build/bench/bench_startup --benchmark_enable_random_interleaving=true [KORVANE_BENCH_PROGRAM=other/korvane]

#include "core/DataModule.h"
#include "schema/PrepareDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

/// A program folder as run.sh leaves it: the program, AP001.INI, the database and the shipped
/// language file (the program looks for all of them beside itself).
const QString& programFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString f = dir.path() + QLatin1Char('/');
        const QString db = f + QStringLiteral("ApBanco.gdb");
        schema::prepareDatabase(db, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        QFile ini(f + QStringLiteral("AP001.INI"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[DataBase]\nPathDataBase=" + db + "\n").toUtf8());
        ini.close();
        QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), f + QStringLiteral("Korvane_English.lng"));
        // KORVANE_BENCH_PROGRAM: another build of the program (one from before a change, say).
        QFile::copy(qEnvironmentVariable("KORVANE_BENCH_PROGRAM", QStringLiteral(KORVANE_PROGRAM)), f + QStringLiteral("korvane"));
        return f;
    }();
    return folder;
}

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void runProcess(benchmark::State& state, const QString& program, const QStringList& arguments = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVANE_END_OF_STARTUP));
    env.insert(QStringLiteral("KORVANE_END_OF_STARTUP"), state.range(0) ? QStringLiteral("frame") : QStringLiteral("shown"));
    const double cpuBefore = childCpuMs();
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError(("start-up failed: " + p.readAllStandardError()).constData());
            return;
        }
    }
    state.counters["child_cpu_ms"] = benchmark::Counter((childCpuMs() - cpuBefore) / double(state.iterations()));
}

void BM_BareQtMainWindow(benchmark::State& state)
{
    runProcess(state, QStringLiteral(KORVANE_BARE_WINDOW));
}

void BM_BareQtMainWindowMaximized(benchmark::State& state)
{
    runProcess(state, QStringLiteral(KORVANE_BARE_WINDOW), {QStringLiteral("--maximized")});
}

void BM_KorvaneMainWindow(benchmark::State& state)
{
    runProcess(state, programFolder() + QStringLiteral("korvane"));
}

} // namespace

BENCHMARK(BM_BareQtMainWindow)->ArgName("frame")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_BareQtMainWindowMaximized)->ArgName("frame")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK(BM_KorvaneMainWindow)->ArgName("frame")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
