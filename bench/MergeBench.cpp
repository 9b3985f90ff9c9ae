// The document merge of 1,000 candidates with the example CV template, on a fresh embedded
// demo database: for each candidate the eight detail queries are re-opened and the CV written,
// as the merge dialog does it; then the same template over data already in memory, which shows
// the template engine's own share.

#include "core/DataModule.h"
#include "core/Localization.h"
#include "merge/DocumentMergeDialog.h"
#include "platform/db/DataSet.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/rtf/RtfMerge.h"
#include "platform/ui/Services.h"
#include "schema/PrepareDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Merges the example CV template over every candidate of a demo database built for this run, first
// reopening each candidate's details during the merge and then over details already fetched. A
// fixture is made on first use: a temporary folder, a prepared database with kCandidates demo
// candidates, a DataModule, the merge dialog over it, a candidate list ordered by key and the
// template bytes. Both benchmarks take the dialog's merge datasets and put the candidate list in
// the first slot. main needs the QApplication to exist before the fixture, and drops the fixture
// before the application ends.
constexpr int kCandidates = 1000;

class NoServices final : public ui::Services {
public:
    void showMessage(const QString&) override {}
    // Errors are kept rather than shown, so that BM_MergeCVs can skip itself after its loop if any
    // detail query reported one.
    void showError(const QString& t) override { errors << t; }
    void showWarning(const QString&) override {}
    // Every question is answered Yes, so no dialog waits for input during a timed run.
    ui::Answer ask(const QString&, ui::Buttons) override { return ui::Answer::Yes; }
    int runModal(QDialog&) override { return 0; }
    QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool openWithAssociatedProgram(const QString&) override { return true; }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    QStringList errors;
};

struct Fixture {
    Fixture()
    {
        appDir = dir.path() + QLatin1Char('/');
        const QString db = appDir + QStringLiteral("ApBanco.gdb");
        schema::prepareDatabase(db, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        {
            db::Connection c;
            c.setDatabaseName(db);
            c.setPassword(DataModule::defaultPassword());
            schema::fillDemoData(c, kCandidates);
        }
        dataModule = std::make_unique<DataModule>(appDir, nullptr);
        dialog = std::make_unique<DocumentMergeDialog>(AppContext{*dataModule, services, languages, appDir});
        candidates.setConnection(&dataModule->connection);
        candidates.setTransaction(&dataModule->transaction);
        // Ordering by key means the merge visits the candidates in DWCANDIDATO order.
        candidates.setSelectSql(QStringLiteral("select DWCANDIDATO, SNOME from TCANDIDATO order by DWCANDIDATO"));
        candidates.open();
        QFile f(QStringLiteral(KORVANE_SOURCE_DIR "/merge/templates/curriculo.rtf"));
        f.open(QIODevice::ReadOnly);
        cvTemplate = f.readAll();
    }
    // Members are destroyed in reverse order, so the temporary folder outlives the DataModule and
    // dialog that use the database inside it.
    QTemporaryDir dir;
    QString appDir;
    NoServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<DocumentMergeDialog> dialog;
    db::DataSet candidates;
    QByteArray cvTemplate;
};

// Made on first use and destroyed before the application object: it holds a window.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_MergeCVs(benchmark::State& state)
{
    Fixture& f = fixture();
    QList<db::DataSet*> sets = f.dialog->mergeDataSets();
    // The first slot becomes the full candidate list, which drives one CV per row.
    sets[0] = &f.candidates;
    rtf::RtfMerge merge;
    // For each scanned record of ordinal 1, the details are reopened for that row's DWCANDIDATO,
    // as the merge dialog does.
    merge.onScanRecord = [&](rtf::ScanBlock& b) {
        if (b.ordinal() == 1)
            f.dialog->openCandidateDetails(b.dataSet()->fieldByName(QStringLiteral("DWCANDIDATO")).asInteger());
    };
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray out = merge.merge(f.cvTemplate, sets);
        // Only the last iteration's output size is kept, for the MB counter.
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    if (!f.services.errors.isEmpty())
        state.SkipWithError("a detail query failed");
    // kIsRate divides by elapsed time: 3 iterations of 1,000 candidates in 6 s give 500
    // candidates/s.
    state.counters["candidates/s"] = benchmark::Counter(double(kCandidates) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_MergeCVs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The details of the last candidate stay open: every row of A prints them, so only the
// template engine and the output are measured.
void BM_MergeCVsEngineOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    QList<db::DataSet*> sets = f.dialog->mergeDataSets();
    sets[0] = &f.candidates;
    // The details opened here belong to candidate 1.
    f.dialog->openCandidateDetails(1);
    // Fetching every row beforehand keeps database reads out of the timed loop.
    for (db::DataSet* d : sets)
        d->fetchAll();
    rtf::RtfMerge merge;
    for (auto _ : state) {
        const QByteArray out = merge.merge(f.cvTemplate, sets);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["candidates/s"] = benchmark::Counter(double(kCandidates) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MergeCVsEngineOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Without a display the offscreen platform is used, unless the caller already chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any benchmark builds the fixture, since the fixture
    // holds widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
