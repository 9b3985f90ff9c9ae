// The candidate filter on the generated base (KORVANE_BENCH_CANDIDATES, default 100,000), with
// the window's default columns and five conditions: the city (a text compared whole), the name
// (a text sought anywhere), the schooling grade (a detail table), the shift (a dynamic list) and
// the salary claim (a dynamic number):
//  - building the statement from the catalogue and the conditions;
//  - what "Executar" and a scroll to the end of the result do: build, open through the data
//    layer and read every row;
//  - the very same statement in isql-fb (filter-bench.sql beside the base, with SET PLAN and
//    SET STATS), timed by isql-fb's own elapsed time, in the same run.

#include "bench/GeneratedBase.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "search/FilterModel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

const QString& database()
{
    static const QString path = bench::generatedBase(bench::candidateCount(100000));
    return path;
}

struct Filter {
    FieldCatalogue catalogue;
    CandidateFilter conditions;
};

void addCondition(Filter& f, int fieldId, const char* op, const char* value, int code = 0)
{
    FilterCondition* c = f.conditions.AddNew();
    c->FieldId = fieldId;
    c->Field = f.catalogue.FindById(fieldId);
    if (!c->Field)
        throw std::runtime_error("no filterable field " + std::to_string(fieldId));
    c->Connector = CandidateFilter::ConnectorAnd;
    c->Operator = QString::fromLatin1(op);
    c->Value = QString::fromUtf8(value);
    c->ValueCode = code;
}

/// The window's default columns and the five conditions.
void setUp(Filter& f, db::Connection& connection, db::Transaction& transaction)
{
    if (!f.catalogue.Load(connection, transaction).empty())
        throw std::runtime_error("catalogue did not load");
    const char* columns[][2] = {{"SNOME", "Nome"},   {"SCIDADE", "Cidade"}, {"SUF", "UF"},
                                {"SDDD1", "DDD_1"},  {"SFONE1", "Fone_1"},  {"SDDD2", "DDD_2"},
                                {"SFONE2", "Fone_2"}, {"SPESSOARECADO", "Recado"}, {"SEMAIL", "Email"}};
    for (auto& [column, label] : columns) {
        DisplayColumn* c = f.conditions.Columns.AddNew();
        c->Table = QStringLiteral("TCANDIDATO");
        c->Column = QString::fromLatin1(column);
        c->Label = QString::fromLatin1(label);
    }
    addCondition(f, 2, "=", "CIDADE 8");           // city, as the upper-case edit gives it
    addCondition(f, 1, "Como", "SILVA");           // name
    addCondition(f, 21, "=", "Graduação", 4);      // schooling grade (TCANDIDATOCURSO)
    addCondition(f, 9001, "=", "Noite");           // dynamic list: shift
    addCondition(f, 9002, ">", "3000");            // dynamic number: salary claim
}

QString statement(Filter& f)
{
    QString sql;
    if (f.conditions.BuildSql(sql))
        throw std::runtime_error("condition refused");
    return sql;
}

void BM_BuildStatement(benchmark::State& state)
{
    db::Connection connection;
    connection.setDatabaseName(database());
    db::Transaction transaction(&connection);
    Filter f;
    setUp(f, connection, transaction);
    for (auto _ : state)
        benchmark::DoNotOptimize(statement(f));
}
BENCHMARK(BM_BuildStatement)->Unit(benchmark::kMicrosecond);

/// The statement written for isql-fb, beside the base.
const bench::IsqlScript& script()
{
    static const bench::IsqlScript path = [] {
        db::Connection connection;
        connection.setDatabaseName(database());
        db::Transaction transaction(&connection);
        Filter f;
        setUp(f, connection, transaction);
        return bench::writeIsqlScript(database(), QStringLiteral("filter-bench.sql"), {statement(f)});
    }();
    return path;
}

void BM_ExecutarAndReadEveryRow(benchmark::State& state)
{
    db::Connection connection;
    connection.setDatabaseName(database());
    db::Transaction transaction(&connection);
    Filter f;
    setUp(f, connection, transaction);
    db::DataSet result;
    result.setConnection(&connection);
    result.setTransaction(&transaction);
    result.setParamCheck(false);
    // A first run outside the timing, as isql-fb's first pass: both are measured warm.
    result.setSelectSql(statement(f));
    result.open();
    result.fetchAll();
    result.close();
    int rows = 0;
    for (auto _ : state) {
        result.setSelectSql(statement(f));
        result.open();
        result.fetchAll();
        rows = result.recordCount();
        result.close();
    }
    state.counters["rows"] = rows;
    state.counters["candidates"] = bench::candidateCount(100000);
}
BENCHMARK(BM_ExecutarAndReadEveryRow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_IsqlSameStatement(benchmark::State& state) { bench::timeIsql(state, database(), script()); }
BENCHMARK(BM_IsqlSameStatement)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    script();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
