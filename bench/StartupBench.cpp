// Start-up to the main window against a bare Qt main window, both as whole processes (offscreen):
//  - bench_bare_window: QApplication, a QMainWindow with a menu and a status bar, shown;
//  - this program with --main-window FOLDER: the program's own start-up (data module on an
//    embedded database, main window with its translation controller and its windows' menu,
//    progress window), shown.
// Each process ends as soon as its event loop runs. Compare the medians of the two; the
// child_cpu_ms counter (the processes' own CPU time) is the steadier figure on a busy machine.

#include "app/Windows.h"
#include "core/AppContext.h"
#include "core/Localization.h"
#include "core/uGauge.h"
#include "core/uMainDataModule.h"
#include "core/uMainForm.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/WidgetTexts.h"
#include "schema/PrepareDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>

namespace {

QString selfPath;

/// What main() does, up to the first turn of the event loop.
int startMainWindow(int argc, char** argv, const QString& programFolder)
{
    ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    ui::registerWidgetTextAdapters();
    ui::DesktopServices services;
    app.setServices(&services);
    TDmAP001 dataModule(programFolder, &services);
    DmAP001 = &dataModule;
    AppContext context{dataModule, services, Languages(), programFolder};
    TMainForm mainForm(context);
    MainForm = &mainForm;
    services.setParentWindow(&mainForm);
    registerWindows(mainForm, context);
    TFGauge gauge(context.languages, &mainForm);
    FGauge = &gauge;
    mainForm.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int rc = QApplication::exec();
    FGauge = nullptr;
    MainForm = nullptr;
    DmAP001 = nullptr;
    return rc;
}

/// A program folder as run.sh leaves it: AP001.INI, the database and the shipped language file.
const QString& programFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString f = dir.path() + QLatin1Char('/');
        const QString db = f + QStringLiteral("ApBanco.gdb");
        schema::prepareDatabase(db, QStringLiteral("SYSDBA"), TDmAP001::defaultPassword());
        QFile ini(f + QStringLiteral("AP001.INI"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[DataBase]\nPathDataBase=" + db + "\n").toUtf8());
        QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), f + QStringLiteral("Korvane_English.lng"));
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

void runProcess(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
    runProcess(state, QStringLiteral(KORVANE_BARE_WINDOW), {});
}

void BM_KorvaneMainWindow(benchmark::State& state)
{
    runProcess(state, selfPath, {QStringLiteral("--main-window"), programFolder()});
}

} // namespace

BENCHMARK(BM_BareQtMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_KorvaneMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--main-window") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        int one = 1;
        return startMainWindow(one, argv, folder);
    }
    QCoreApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
