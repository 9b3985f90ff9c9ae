// The counts of the charts by function and by way of receipt over one year, on a generated
// database (KORVANE_BENCH_CANDIDATES, default 1,000,000 candidates registered over ten years, each
// wanting one to three of 200 functions and sent by one of eight ways of receipt). Each count runs
// the window's own statement through the data layer and reads every row, as "Executar Gráfico"
// does. The statements are written to chart-bench.sql beside the database with the year as
// literals, so that isql-fb can run the very same text (with SET PLAN and SET STATS) to compare.

#include "consultations/uAP001_012.h"
#include "consultations/uAP001_013.h"
#include "core/uMainDataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

int candidateCount()
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_CANDIDATES");
    return n > 0 ? n : 1000000;
}

const QDate kFirst(2005, 1, 1);
const QDate kLast(2005, 12, 31);

void run(db::Connection& c, const QString& sql)
{
    db::Transaction t(&c);
    db::Query q(&c, &t);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execSql();
    t.commit();
}

/// The generated database, kept in the temporary folder between runs.
const QString& database()
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/korvane-chartbench-%1.fdb").arg(candidateCount());
        if (!QFileInfo::exists(p)) {
            const QString building = p + QStringLiteral(".tmp");
            QFile::remove(building);
            QElapsedTimer timer;
            timer.start();
            schema::prepareDatabase(building, QStringLiteral("SYSDBA"), TDmAP001::defaultPassword());
            db::Connection c;
            c.setDatabaseName(building);
            run(c, QStringLiteral("execute block as declare n integer = 1; begin while (n <= 200) do begin "
                                  "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (:n, 'Função ' || :n); n = n + 1; end "
                                  "n = 2; while (n <= 8) do begin insert into TFORMARECEB (WFORMARECEB, SDESCRFORMARECEB) "
                                  "values (:n, 'Forma ' || :n); n = n + 1; end end"));
            // In blocks of 100,000, each committed: one transaction over a million rows grows the
            // undo log for nothing.
            for (int from = 1; from <= candidateCount(); from += 100000) {
                const int to = std::min(candidateCount(), from + 99999);
                run(c, QStringLiteral("execute block as declare n integer = %1; declare k integer; begin while (n <= %2) do begin "
                                      "insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATACADASTRO, WFORMARECEB) values (:n, 'C' || :n, "
                                      "dateadd(mod(:n * 7919, 3650) day to date '2000-01-01'), 1 + mod(:n, 8)); "
                                      "k = 0; while (k <= mod(:n, 3)) do begin "
                                      "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (:n, 1 + mod(:n * 31 + :k * 67, 200)); "
                                      "k = k + 1; end n = n + 1; end end")
                              .arg(from)
                              .arg(to));
            }
            // The plans follow the indexes' statistics, which inserts leave as they were on the empty
            // tables; a base restored from a backup has them fresh.
            for (const char* index : {"PK_TFUNCAO", "PK_TCANDIDATO", "IX_TCANDIDATO_CADASTRO", "IX_TCANDIDATO_FORMARECEB",
                                      "PK_TCANDIDATOFUNCAO", "FK_TCANDIDATOFUNCAO_CAND", "FK_TCANDIDATOFUNCAO_FUNCAO"})
                run(c, QStringLiteral("set statistics index ") + QString::fromLatin1(index));
            c.close();
            QFile::rename(building, p);
            std::fprintf(stderr, "generated %d candidates in %lld ms\n", candidateCount(), timer.elapsed());
        }
        return p;
    }();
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
    out << "set plan on;\nset stats on;\n" << literal(TFrmAP001_012::countSql()) << literal(TFrmAP001_013::countSql());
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

void BM_CountByFunction(benchmark::State& state) { count(state, TFrmAP001_012::countSql()); }
void BM_CountByWayOfReceipt(benchmark::State& state) { count(state, TFrmAP001_013::countSql()); }

BENCHMARK(BM_CountByFunction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CountByWayOfReceipt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
