// The search dialogs on the generated base (KORVANE_BENCH_CANDIDATES, default 1,000,000
// candidates, 5,000 companies, 20,000 vacancies): the candidate dialog by name, by city and by
// CPF, the company dialog and the vacancy dialog, each with "Palavra inteira" and "Sensitivo"
// checked (the column compared whole with the typed text) and with both unchecked, as the
// dialog opens (the typed text sought anywhere in the column, in upper case). Each search runs
// through the dialog ("Localizar", every row read) and, in the same run, as the very same
// statement in isql-fb (search-<case>.sql beside the base, the typed text written in as a
// literal, with SET PLAN and SET STATS).

#include "bench/BenchProgram.h"
#include "bench/GeneratedBase.h"
#include "maintenance/CandidateSearchDialog.h"
#include "maintenance/CompanySearchDialog.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/db/DataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString& database()
{
    static const QString path = bench::generatedBase(bench::candidateCount(1000000));
    return path;
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<SearchDialog>(AppContext)> dialog;
    const char* text;
    bool whole;  // "Palavra inteira" and "Sensitivo" both checked, else both unchecked
};

std::unique_ptr<SearchDialog> candidateBy(AppContext context, const char* column)
{
    auto d = std::make_unique<CandidateSearchDialog>(context);
    d->FilterField = QString::fromLatin1(column);
    return d;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = [] {
        auto byName = [](AppContext c) { return candidateBy(c, "SNOME"); };
        auto byCity = [](AppContext c) { return candidateBy(c, "SCIDADE"); };
        auto byCpf = [](AppContext c) { return candidateBy(c, "SCPF"); };
        auto company = [](AppContext c) -> std::unique_ptr<SearchDialog> { return std::make_unique<CompanySearchDialog>(c); };
        auto vacancy = [](AppContext c) -> std::unique_ptr<SearchDialog> { return std::make_unique<VacancySearchDialog>(c); };
        return std::vector<Case>{
            {"CandidateName_Whole", byName, "Maria Santos 12", true},
            {"CandidateName_Contains", byName, "santos 12", false},
            {"CandidateCity_Whole", byCity, "Cidade 8", true},
            {"CandidateCity_Contains", byCity, "dade 8", false},
            {"CandidateCpf_Whole", byCpf, "000.000.000-12", true},
            {"CandidateCpf_Contains", byCpf, "000.012", false},
            {"Company_Whole", company, "Empresa 12", true},
            {"Company_Contains", company, "presa 12", false},
            {"Vacancy_Whole", vacancy, "Vaga 12", true},
            {"Vacancy_Contains", vacancy, "aga 12", false},
        };
    }();
    return all;
}

void prepare(SearchDialog& dialog, const Case& c)
{
    dialog.searchEdit()->setText(QString::fromUtf8(c.text));
    dialog.wholeWord()->setChecked(c.whole);
    dialog.caseSensitive()->setChecked(c.whole);
}

/// The statement the dialog runs, with the typed text written in where it binds it.
QString literalStatement(const Case& c)
{
    bench::Program program(database());
    auto dialog = c.dialog(program.context());
    prepare(*dialog, c);
    dialog->runSearch();
    QString sql = dialog->results().selectSql().join(QLatin1Char('\n'));
    QString value = SearchDialog::searchValue(QString::fromUtf8(c.text), c.whole);
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    sql.replace(QStringLiteral(":TEXTO"), QLatin1Char('\'') + value + QLatin1Char('\''));
    dialog.reset();
    return sql;
}

void searchThroughTheDialog(benchmark::State& state, const Case& c)
{
    bench::Program program(database());
    auto dialog = c.dialog(program.context());
    prepare(*dialog, c);
    dialog->runSearch();  // warms the caches, as isql-fb's first pass
    dialog->results().fetchAll();
    int rows = 0;
    for (auto _ : state) {
        dialog->runSearch();
        dialog->results().fetchAll();
        rows = dialog->results().recordCount();
    }
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<bench::IsqlScript> scripts;
    for (const Case& c : cases()) {
        scripts.push_back(bench::writeIsqlScript(database(), QStringLiteral("search-%1.sql").arg(QString::fromLatin1(c.name)),
                                                 {literalStatement(c)}));
        benchmark::RegisterBenchmark((std::string("BM_Dialog/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { searchThroughTheDialog(s, c); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
    }
    // isql-fb runs after every search of the dialogs: the program's process does not attach to the
    // base again once another process has had it.
    for (std::size_t i = 0; i < cases().size(); ++i)
        benchmark::RegisterBenchmark((std::string("BM_Isql/") + cases()[i].name).c_str(),
                                     [script = scripts[i]](benchmark::State& s) { bench::timeIsql(s, database(), script); })
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
