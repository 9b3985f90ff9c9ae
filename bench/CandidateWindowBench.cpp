// Opening the candidate window on one candidate, as the consultations do (create the window,
// SetCandidateKey, OpenCandidate, its showing step), on the generated base of
// KORVANE_BENCH_CANDIDATES candidates (default 100,000) with schooling, employment, functions
// and dynamic values; against the raw time of the same statements run through the data layer
// and read to the end, without a window.

#include "bench/BenchProgram.h"
#include "bench/GeneratedBase.h"
#include "candidate/CandidateWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

int candidateCount() { return bench::candidateCount(100000); }

const QString& database()
{
    static const QString path = bench::generatedBase(candidateCount());
    return path;
}

/// A candidate in the middle of the base, so that no page of the index is warmer than another.
int candidateKey(int iteration) { return 1 + (candidateCount() / 2 + iteration * 7919) % candidateCount(); }

void BM_OpenCandidateWindow(benchmark::State& state)
{
    bench::Program program(database());
    int i = 0;
    for (auto _ : state) {
        CandidateWindow window(program.context());
        window.SetCandidateKey(candidateKey(i++));
        window.OpenCandidate();
        window.loadWithoutShowing();
        benchmark::DoNotOptimize(window.dataSet().recordCount());
    }
}
BENCHMARK(BM_OpenCandidateWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The statements the window runs when it opens on a candidate, read to the end.
void BM_RawQueriesOfTheWindow(benchmark::State& state)
{
    bench::Program program(database());
    db::Connection& c = program.dataModule->connection;
    db::Transaction& t = program.dataModule->transaction;
    const QStringList fixed = {
        QStringLiteral("select * from TFUNCAO"),          QStringLiteral("select * from TFORMARECEB"),
        QStringLiteral("select * from  TCURSOS"),         QStringLiteral("select * from TPRETESTE"),
        QStringLiteral("SELECT * from TINDICADOPOR order by SINDICADOPOR"),
        QStringLiteral("SELECT * from TAREAPRETEND order by SAREAPRETEND"), QStringLiteral("SELECT * from TCOR order by SCOR"),
    };
    const QStringList byCandidate = {
        QStringLiteral("select * from TCANDIDATO WHERE DWCANDIDATO = :K"),
        QStringLiteral("select * from TCANDIDATOCURSO where DWCANDIDATO = :K order by DWCANDIDATO"),
        QStringLiteral("select * from TCANDIDATOEMPREGO where DWCANDIDATO = :K order by DWCANDIDATO"),
        QStringLiteral("select * from TCANDIDATOFUNCAO where DWCANDIDATO = :K order by DWCANDIDATO"),
        QStringLiteral("select * from TCANDIDATOAVALIACAO where DWCANDIDATO = :K order by DWCANDIDATO"),
        QStringLiteral("Select TVAGACANDIDATO.DWVAGA Vaga, SDESCRVAGA Titulo, DTSELECAO Data_Selecao, SDescrStatus Status from "
                       "TVAGA, TVAGACANDIDATO, TVAGACANDSTATUS where TVAGA.DWVAGA = TVAGACANDIDATO.DWVAGA and "
                       "TVAGACANDIDATO.DWCANDIDATO = :K AND TVAGACANDIDATO.BYSTATUS = TVAGACANDSTATUS.BYSTATUS order by DTSELECAO"),
    };
    int i = 0;
    for (auto _ : state) {
        const int key = candidateKey(i++);
        int rows = 0;
        for (const QString& sql : fixed + byCandidate) {
            db::Query q(&c, &t);
            q.setSql(sql);
            if (sql.contains(QLatin1String(":K")))
                q.paramByName(QStringLiteral("K")).setAsInteger(key);
            for (q.open(); !q.eof(); q.next())
                ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RawQueriesOfTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    database();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
