// The web CV import against the same inserts through prepared statements: 1,000 CVs (or
// KORVANE_BENCH_CVS), each a candidate with 3 courses and 3 jobs, committed one by one as the
// mail link commits each message. Each runs on a fresh database, or on a copy of the database
// named by KORVANE_BENCH_BASE (for example one made by korvane-prepare-db --demo --candidates N),
// so the rate can be measured at any size. Two smaller measurements show what a counter
// allocation and a statement prepared afresh cost.

#include "bench/BenchCvTexts.h"
#include "core/DataModule.h"
#include "maillink/CvMailImporter.h"
#include "platform/db/Query.h"
#include "schema/PrepareDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

int cvCount()
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_CVS");
    return n > 0 ? n : 1000;
}

/// A program folder with a database (fresh, or a copy of the base) and its data module.
struct Fixture {
    Fixture()
    {
        appDir = dir.path() + QLatin1Char('/');
        const QString database = appDir + QStringLiteral("ApBanco.gdb");
        const QString base = qEnvironmentVariable("KORVANE_BENCH_BASE");
        if (base.isEmpty())
            schema::prepareDatabase(database, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
        else if (!QFile::copy(base, database))
            throw std::runtime_error("cannot copy the base database");
        dataModule = std::make_unique<DataModule>(appDir, nullptr);
        // Attached before the clock runs, on both sides, as the mail link is while its window
        // is open: attaching a 1,000,000-candidate base costs about half a second of CPU.
        dataModule->connection.open();
    }
    QTemporaryDir dir;
    QString appDir;
    std::unique_ptr<DataModule> dataModule;
};

QString cpf(int i) { return bench::generatedCpf(i); }

QStringList cvText(int i) { return bench::generatedCvLines(i); }

void BM_ImportCVs(benchmark::State& state)
{
    const int cvs = cvCount();
    std::unique_ptr<Fixture> f;  // set up and dropped (detach, file removed) with the clock stopped
    for (auto _ : state) {
        state.PauseTiming();
        f = std::make_unique<Fixture>();
        state.ResumeTiming();
        ImportSession session(*f->dataModule);  // as the mail link keeps one while its window is open
        for (int i = 0; i < cvs; ++i) {
            CvMessage message(*f->dataModule, {}, &session);
            message.Linhas = cvText(i);
            if (!message.AtualizaBD() || message.Log.Linhas.size() != 7)  // each CV commits itself
                state.SkipWithError("a CV did not import cleanly");
        }
    }
    state.SetItemsProcessed(state.iterations() * cvs);
}
BENCHMARK(BM_ImportCVs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_RawPreparedInserts(benchmark::State& state)
{
    const int cvs = cvCount();
    std::unique_ptr<Fixture> fixture;  // set up and dropped with the clock stopped
    for (auto _ : state) {
        state.PauseTiming();
        fixture = std::make_unique<Fixture>();
        Fixture& f = *fixture;
        // The keys from the counters, as the import takes them, all at once and before the clock
        // runs. (Highest key plus one would read the whole of both tables first, which at
        // 1,000,000 candidates warms the engine's cache for this side only.) A course number
        // above the counter would make the table's trigger raise the counter.
        const int firstCandidate = f.dataModule->nextCounter(QStringLiteral("TCANDIDATO"), cvs);
        int row = f.dataModule->nextCounter(QStringLiteral("TCANDIDATOCURSO"), 3 * cvs) - 1;
        db::Transaction& t = f.dataModule->transaction;
        db::Query candidate(&f.dataModule->connection, &t), course(&f.dataModule->connection, &t), name(&f.dataModule->connection, &t), job(&f.dataModule->connection, &t);
        candidate.setSql(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SCPF, SNOME, DTDATANASC, SCIDADE, SUF, SEMAIL, SFONE1, "
                                        "WFORMARECEB) values (:k, :cpf, :n, :d, :c, :uf, :e, :f, 1)"));
        name.setSql(QStringLiteral("update or insert into TCURSOS (DWCURSOS, SNOMECURSO) values (:k, :n) matching (DWCURSOS)"));
        course.setSql(QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, DWCURSO, BYGRAUINSTRUCAO, "
                                     "BYSITUACAO, DTINICIO, DTTERMINO) values (:k, :c, :e, :curso, :g, 1, :i, :t)"));
        job.setSql(QStringLiteral("insert into TCANDIDATOEMPREGO (DWCANDIDATO, SCARGO, SNOMEEMPRESA, DTENTRADA, DTSAIDA) "
                                  "values (:c, :cargo, :e, :i, :s)"));
        state.ResumeTiming();
        for (int i = 0; i < cvs; ++i) {
            candidate.params().at(0).setAsInteger(firstCandidate + i);
            candidate.params().at(1).setAsString(cpf(i));
            candidate.params().at(2).setAsString(QStringLiteral("Candidato Número %1").arg(i));
            candidate.params().at(3).setAsString(QStringLiteral("10/05/1980"));
            candidate.params().at(4).setAsString(QStringLiteral("São Paulo"));
            candidate.params().at(5).setAsString(QStringLiteral("SP"));
            candidate.params().at(6).setAsString(QStringLiteral("c%1@exemplo.com.br").arg(i));
            candidate.params().at(7).setAsString(QStringLiteral("5555-1234"));
            candidate.execSql();
            for (int k = 0; k < 3; ++k) {
                const int courseKey = i % 50 * 3 + k + 1;
                name.params().at(0).setAsInteger(courseKey);
                name.params().at(1).setAsString(QStringLiteral("Curso %1").arg(courseKey - 1));
                name.execSql();
                course.params().at(0).setAsInteger(++row);
                course.params().at(1).setAsInteger(firstCandidate + i);
                course.params().at(2).setAsString(QStringLiteral("Escola %1").arg(k));
                course.params().at(3).setAsInteger(courseKey);
                course.params().at(4).setAsInteger(k + 2);
                course.params().at(5).setAsString(QStringLiteral("01/02/200%1").arg(k));
                course.params().at(6).setAsString(QStringLiteral("01/12/200%1").arg(k));
                course.execSql();
                job.params().at(0).setAsInteger(firstCandidate + i);
                job.params().at(1).setAsString(QStringLiteral("Cargo %1").arg(k));
                job.params().at(2).setAsString(QStringLiteral("Empresa %1").arg(k));
                job.params().at(3).setAsString(QStringLiteral("01/03/201%1").arg(k));
                job.params().at(4).setAsString(QStringLiteral("01/03/201%1").arg(k + 1));
                job.execSql();
            }
            t.commitRetaining();
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * cvs);
}
BENCHMARK(BM_RawPreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_NextCounter(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.dataModule->nextCounter(QStringLiteral("TCANDIDATO")));
}
BENCHMARK(BM_NextCounter)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_PrepareAndRunLookup(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        auto q = f.dataModule->newQuery();
        q->setSql(QStringLiteral("Select DWCANDIDATO from TCANDIDATO where SCPF = '111.444.777-35'"));
        q->open();
        benchmark::DoNotOptimize(q->eof());
    }
}
BENCHMARK(BM_PrepareAndRunLookup)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
