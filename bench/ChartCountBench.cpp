// The counts of the charts by function and by way of receipt over one year, on the generated base
// (KORVANE_BENCH_CANDIDATES, default 1,000,000 candidates registered over ten years, each wanting
// one to three of 200 functions and sent by one of eight ways of receipt). Each count runs
// the window's own statement through the data layer and reads every row, as "Executar Gráfico"
// does. The statements are written to chart-bench.sql beside the database with the year as
// literals, so that isql-fb can run the very same text (with SET PLAN and SET STATS) to compare.

#include "bench/GeneratedBase.h"
#include "consultations/CandidatesByFunctionWindow.h"
#include "consultations/CandidatesByReceiptWayWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

int candidateCount() { return bench::candidateCount(1000000); }

const QDate kFirst(2005, 1, 1);
const QDate kLast(2005, 12, 31);

const QString& database()
{
    static const QString path = bench::generatedBase(candidateCount());
    return path;
}

/// The statement with the year written in, for isql-fb.
QString literal(QStringList sql)
{
    QString text = sql.join(QLatin1Char('\n'));
    text.replace(QRegularExpression(QStringLiteral(":Dt\\w+"), QRegularExpression::CaseInsensitiveOption), QStringLiteral("?"));
    text.replace(text.indexOf(QLatin1Char('?')), 1, QStringLiteral("'2005-01-01'"));
    text.replace(text.indexOf(QLatin1Char('?')), 1, QStringLiteral("'2005-12-31'"));
    return text + QStringLiteral(";\n");
}

void writeIsqlScript()
{
    QFile f(QFileInfo(database()).absolutePath() + QStringLiteral("/chart-bench.sql"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&f);
    out << "set plan on;\nset stats on;\n" << literal(CandidatesByFunctionWindow::countSql()) << literal(CandidatesByReceiptWayWindow::countSql());
}

void count(benchmark::State& state, const QStringList& sql)
{
    db::Connection c;
    c.setDatabaseName(database());
    writeIsqlScript();
    db::Transaction t(&c);
    db::DataSet counts;
    counts.setConnection(&c);
    counts.setTransaction(&t);
    counts.setSelectSql(sql);
    qint64 candidates = 0;
    int rows = 0;
    for (auto _ : state) {
        counts.close();
        counts.params().at(0).setAsDateTime(QDateTime(kFirst, QTime(0, 0)));
        counts.params().at(1).setAsDateTime(QDateTime(kLast, QTime(0, 0)));
        counts.open();
        counts.fetchAll();
        candidates = 0;
        for (int r = 0; r < counts.recordCount(); ++r)
            candidates += counts.valueAt(r, counts.fieldByName(QStringLiteral("QUANT")).index()).toLongLong();
        rows = counts.recordCount();
    }
    counts.close();
    t.commit();
    state.counters["rows"] = rows;
    state.counters["counted"] = double(candidates);
}

void BM_CountByFunction(benchmark::State& state) { count(state, CandidatesByFunctionWindow::countSql()); }
void BM_CountByWayOfReceipt(benchmark::State& state) { count(state, CandidatesByReceiptWayWindow::countSql()); }

BENCHMARK(BM_CountByFunction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CountByWayOfReceipt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    database();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
