// A grid over every candidate of a generated base (KORVANE_BENCH_CANDIDATES, default 1,000,000)
// scrolled to its last row the way an operator does it, in a real grid on the offscreen platform:
//  - way:bottom   the scroll bar dragged to the bottom, again and again, until every row is read;
//  - way:ctrl_end Ctrl+End, again and again, until the current row is the last one;
//  - way:page     Page Down until the current row is the last one (the dataset follows each page).
// Then the grid jumps back to the first row and to the middle one, each timed until the rows in
// view are shown (top_ms, middle_ms): the rows there were released on the way down and are read
// again. Reports the batches it took, the process's resident memory at the end (rss_mb, VmRSS)
// and at its highest (peak_rss_mb, VmHWM: run one benchmark per process for a figure of its own),
// and the rows the dataset keeps (resident_rows, buffer_mb). BM_RawFirebirdFetch reads the same
// rows through the raw Firebird OO API (no conversion, no buffering, no view), with the same
// counters of memory: what the engine alone costs.
//
// The base is built once in the temporary folder (korvane-gridbench-N.fdb); KORVANE_BENCH_BASE
// names a base of the same rows to copy instead (it is only read).

#include "bench/RawFirebird.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "schema/PrepareDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int candidateCount()
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_CANDIDATES");
    return n > 0 ? n : 1000000;
}

QString candidateDatabase(int count)
{
    const QString path = QDir::tempPath() + QStringLiteral("/korvane-gridbench-%1.fdb").arg(count);
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".tmp");
    QFile::remove(building);
    const QString given = qEnvironmentVariable("KORVANE_BENCH_BASE");
    if (!given.isEmpty()) {
        if (!QFile::copy(given, building))
            return {};
    } else {
        schema::prepareDatabase(building, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        db::Connection c;
        c.setDatabaseName(building);
        for (int done = 0; done < count; done += 100000)
            schema::addBareCandidates(c, std::min(100000, count - done), unsigned(done + 1));
    }
    QFile::rename(building, path);
    return path;
}

/// A line of /proc/self/status ("VmRSS", "VmHWM"), in MiB.
double statusMegabytes(const char* name)
{
    double kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(name);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, name, n) == 0 && line[n] == ':')
                kib = std::atof(line + n + 1);
        std::fclose(f);
    }
    return kib / 1024;
}

void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
}

/// Moves the view so that `row` is its first row and reads what it shows, as painting does.
void showFrom(ui::DBGrid& grid, int row)
{
    grid.verticalScrollBar()->setValue(row);
    QApplication::processEvents();
    const int first = grid.rowAt(0);
    const int last = grid.rowAt(grid.viewport()->height() - 1);
    for (int r = first; r >= 0 && r <= (last < 0 ? first : last); ++r)
        benchmark::DoNotOptimize(grid.model()->data(grid.model()->index(r, 1), Qt::DisplayRole));
}

const char* const kSelects[] = {"select DWCANDIDATO, SNOME from TCANDIDATO order by DWCANDIDATO",
                                "select * from TCANDIDATO order by DWCANDIDATO"};
const char* const kSelectNames[] = {"grid columns", "all columns"};
enum Way { Bottom, CtrlEnd, Page };
const char* const kWayNames[] = {"bottom", "ctrl_end", "page"};

void BM_GridScrolledToTheEnd(benchmark::State& state)
{
    const int count = candidateCount();
    const QString base = candidateDatabase(count);
    if (base.isEmpty()) {
        state.SkipWithError("no base");
        return;
    }
    const Way way = Way(state.range(1));
    db::Connection connection;
    connection.setDatabaseName(base);
    db::Transaction transaction(&connection);
    db::DataSet ds;
    ds.setConnection(&connection);
    ds.setTransaction(&transaction);
    ds.setSelectSql(QString::fromLatin1(kSelects[state.range(0)]));
    ui::DataSource source(&ds, nullptr);
    int batches = 0, rows = 0, resident = 0;
    double rss = 0, buffer = 0, topMs = 0, middleMs = 0;
    for (auto _ : state) {
        ui::DBGrid grid;
        grid.resize(1000, 700);
        grid.setDataSource(&source);
        ds.open();
        grid.show();
        QApplication::processEvents();
        grid.setFocus();
        batches = 0;
        switch (way) {
        case Bottom:
            while (grid.model()->canFetchMore({})) {
                grid.scrollToBottom();
                QApplication::processEvents();
                ++batches;
            }
            break;
        case CtrlEnd:
            do {
                press(&grid, Qt::Key_End, Qt::ControlModifier);
                ++batches;
            } while (grid.model()->canFetchMore({}) || ds.recNo() + 1 < ds.recordCount());
            break;
        case Page:
            while (grid.model()->canFetchMore({}) || ds.recNo() + 1 < ds.recordCount()) {
                press(&grid, Qt::Key_PageDown);
                ++batches;
            }
            break;
        }
        rows = grid.model()->rowCount();
        showFrom(grid, rows - 1);
        state.PauseTiming();
        rss = statusMegabytes("VmRSS");
        QElapsedTimer clock;
        clock.start();
        showFrom(grid, 0);
        topMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        showFrom(grid, rows / 2);
        middleMs = double(clock.nsecsElapsed()) / 1e6;
        resident = ds.residentRowCount();
        buffer = double(ds.bufferBytes()) / (1024 * 1024);
        ds.close();
        state.ResumeTiming();
    }
    if (rows != count)
        state.SkipWithError("the grid did not reach the last row");
    state.SetLabel(std::string(kSelectNames[state.range(0)]) + ", " + kWayNames[way]);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["batches"] = batches;
    state.counters["rss_mb"] = rss;
    state.counters["peak_rss_mb"] = statusMegabytes("VmHWM");
    state.counters["top_ms"] = topMs;
    state.counters["middle_ms"] = middleMs;
    state.counters["resident_rows"] = resident;
    state.counters["buffer_mb"] = buffer;
}
BENCHMARK(BM_GridScrolledToTheEnd)
    ->ArgNames({"columns", "way"})
    ->ArgsProduct({{0, 1}, {Bottom, CtrlEnd, Page}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void rawFetch(benchmark::State& state)
{
    using namespace Firebird;
    const int count = candidateCount();
    bench::RawSelect select(candidateDatabase(count).toUtf8(), kSelects[state.range(0)]);
    ThrowStatusWrapper& status = *select.status();
    std::vector<unsigned char> buffer(select.messageLength());
    int rows = 0;
    double rss = 0;
    for (auto _ : state) {
        IResultSet* rs = select.open();
        rows = 0;
        while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK)
            ++rows;
        rss = statusMegabytes("VmRSS");
        rs->close(&status);
        benchmark::DoNotOptimize(rows);
    }
    if (rows != count)
        state.SkipWithError("not every row was read");
    state.SetLabel(kSelectNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["rss_mb"] = rss;
    state.counters["peak_rss_mb"] = statusMegabytes("VmHWM");
}

void BM_RawFirebirdFetch(benchmark::State& state) { bench::runRaw(state, rawFetch); }
BENCHMARK(BM_RawFirebirdFetch)->ArgName("columns")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
