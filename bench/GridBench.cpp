// A grid over every candidate of a generated base (KORVANE_BENCH_CANDIDATES, default 1,000,000;
// kept in the temporary folder, shared with bench_dataset) scrolled to its last row the way an
// operator does it: to the bottom, the grid reads the next batch, to the bottom again, until
// every row was read. Offscreen. Reports the batches it took and the process's resident memory
// at the end (rss_mb) and at its highest (peak_rss_mb).

#include "core/uMainDataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"
#include "schema/PrepareDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int candidateCount()
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_CANDIDATES");
    return n > 0 ? n : 1000000;
}

QString candidateDatabase(int count)
{
    const QString path = QDir::tempPath() + QStringLiteral("/korvane-datasetbench-%1.fdb").arg(count);
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".tmp");
    QFile::remove(building);
    schema::prepareDatabase(building, QStringLiteral("SYSDBA"), TDmAP001::defaultPassword());
    {
        db::Connection c;
        c.setDatabaseName(building);
        for (int done = 0; done < count; done += 100000)
            schema::addBareCandidates(c, std::min(100000, count - done), unsigned(done + 1));
    }
    QFile::rename(building, path);
    return path;
}

double residentMegabytes()
{
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident * sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

const char* const kSelects[] = {"select DWCANDIDATO, SNOME from TCANDIDATO", "select * from TCANDIDATO"};
const char* const kSelectNames[] = {"grid", "all"};

void BM_GridScrolledToTheEnd(benchmark::State& state)
{
    const int count = candidateCount();
    db::Connection connection;
    connection.setDatabaseName(candidateDatabase(count));
    db::Transaction transaction(&connection);
    db::DataSet ds;
    ds.setConnection(&connection);
    ds.setTransaction(&transaction);
    ds.setSelectSql(QString::fromLatin1(kSelects[state.range(0)]));
    ui::DataSource source(&ds, nullptr);
    int batches = 0;
    int rows = 0;
    double rss = 0;
    for (auto _ : state) {
        ui::DBGrid grid;
        grid.resize(1000, 700);
        grid.setDataSource(&source);
        ds.open();
        grid.show();
        QApplication::processEvents();
        batches = 0;
        while (grid.model()->canFetchMore({})) {
            grid.scrollToBottom();
            QApplication::processEvents();
            ++batches;
        }
        rows = grid.model()->rowCount();
        benchmark::DoNotOptimize(grid.model()->data(grid.model()->index(rows - 1, 1), Qt::DisplayRole));
        rss = residentMegabytes();
        ds.close();
    }
    if (rows != count)
        state.SkipWithError("the grid did not reach the last row");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.SetLabel(kSelectNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["batches"] = batches;
    state.counters["rss_mb"] = rss;
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_GridScrolledToTheEnd)->ArgName("columns")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
