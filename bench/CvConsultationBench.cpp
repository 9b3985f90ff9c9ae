// The CV consultation "Consulta CV por Vaga" (CvConsultationWindow) on the generated base
// (KORVANE_BENCH_CANDIDATES, default 1,000,000 candidates):
//  - opening the window, which fills its lists (the distinct cities and neighbourhoods of the
//    candidates, the posts of their past jobs, and the small lists);
//  - "Executar" with several criteria (registration in 2005, female, one city, a degree, the
//    competence "inglês", the function column shown): the window builds the statement, opens it
//    and reads every row, as it does;
//  - the very same statements in isql-fb (cv-bench.sql and cv-lists-bench.sql beside the base,
//    with SET PLAN and SET STATS), timed by isql-fb's own elapsed time, in the same run.

#include "bench/BenchProgram.h"
#include "bench/GeneratedBase.h"
#include "consultations/CvConsultationWindow.h"
#include "platform/ui/DateEdit.h"

#include "ui_CvConsultationWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

const QString& database()
{
    static const QString path = bench::generatedBase(bench::candidateCount(1000000));
    return path;
}

void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    if (i < 0)
        throw std::runtime_error("no entry " + text.toStdString());
    box->setCurrentIndex(i);
}

void setCriteria(CvConsultationWindow& window)
{
    Ui::CvConsultationWindow& f = window.form();
    f.registrationFirstEdit->setDate(QDate(2005, 1, 1));
    f.registrationLastEdit->setDate(QDate(2005, 12, 31));
    f.sexCombo->setCurrentIndex(2);          // Feminino
    choose(f.cityCombo, QStringLiteral("Cidade 8"));
    f.schoolingCombo->setCurrentIndex(4);  // Graduação
    f.competenceEdit->setText(QStringLiteral("inglês"));
}

/// The window's list statements (the neighbourhoods from the candidates, as by default).
const QStringList kListStatements = {
    QStringLiteral("select distinct SCIDADE from TCANDIDATO order by SCIDADE"),
    QStringLiteral("select distinct SCARGO from TCANDIDATOEMPREGO order by SCARGO"),
    QStringLiteral("select distinct SDESCRFUNCAO from TFUNCAO order by SDESCRFUNCAO"),
    QStringLiteral("select distinct SINDICADOPOR from TINDICADOPOR order by SINDICADOPOR"),
    QStringLiteral("select distinct SAREAPRETEND from TAREAPRETEND order by SAREAPRETEND"),
    QStringLiteral("select distinct SBAIRRO from TCANDIDATO order by SBAIRRO"),
    QStringLiteral("select distinct SNOMECURSO, DWCURSOS from TCURSOS order by SNOMECURSO, DWCURSOS"),
    QStringLiteral("select distinct SCOR, WCOR from TCOR order by SCOR, WCOR"),
};

struct Scripts {
    bench::IsqlScript consultation, lists;
};

/// The statements written for isql-fb, beside the base.
const Scripts& scripts()
{
    static const Scripts s = [] {
        bench::Program program(database());
        CvConsultationWindow window(program.context(), CandidateOpeners{});
        setCriteria(window);
        const auto sql = window.buildStatement();
        if (!sql)
            throw std::runtime_error("criteria refused");
        return Scripts{bench::writeIsqlScript(database(), QStringLiteral("cv-bench.sql"), {*sql}),
                       bench::writeIsqlScript(database(), QStringLiteral("cv-lists-bench.sql"), kListStatements)};
    }();
    return s;
}

void BM_OpenWindow(benchmark::State& state)
{
    bench::Program program(database());
    CvConsultationWindow first(program.context(), CandidateOpeners{});  // warms the caches, as isql-fb's first pass
    for (auto _ : state) {
        CvConsultationWindow window(program.context(), CandidateOpeners{});
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_ExecutarAndReadEveryRow(benchmark::State& state)
{
    bench::Program program(database());
    CvConsultationWindow window(program.context(), CandidateOpeners{});
    setCriteria(window);
    window.runConsultation();  // warms the caches, as isql-fb's first pass
    int rows = 0;
    for (auto _ : state) {
        window.runConsultation();
        rows = window.result().recordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ExecutarAndReadEveryRow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// isql-fb runs after the program's own measurements: the program's process does not attach to
// the base again once another process has had it.
void BM_IsqlListsOfTheWindow(benchmark::State& state) { bench::timeIsql(state, database(), scripts().lists); }
BENCHMARK(BM_IsqlListsOfTheWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_IsqlSameStatement(benchmark::State& state) { bench::timeIsql(state, database(), scripts().consultation); }
BENCHMARK(BM_IsqlSameStatement)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    scripts();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
