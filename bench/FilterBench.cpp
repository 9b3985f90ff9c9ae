// The candidate filter on a generated database (KORVANE_BENCH_CANDIDATES, default 100,000
// candidates with schooling, employment, functions, tests and dynamic values):
//  - building the statement from the catalogue and four conditions (a name, a function on a
//    detail table, a dynamic number and a dynamic list entry);
//  - opening that statement through the data layer and reading every row, as "Executar" and a
//    scroll to the end of the result do.
// The statement is written to filter-bench.sql beside the database, so that isql-fb can run the
// very same text (with SET PLAN and SET STATS) for comparison.

#include "core/uMainDataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "schema/PrepareDatabase.h"
#include "search/uclasseFiltroCampo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

int candidateCount()
{
    const int n = qEnvironmentVariableIntValue("KORVANE_BENCH_CANDIDATES");
    return n > 0 ? n : 100000;
}

/// The generated database, kept in the temporary folder between runs (generating a million
/// candidates takes minutes).
const QString& database()
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/korvane-filterbench-%1.fdb").arg(candidateCount());
        if (!QFileInfo::exists(p)) {
            const QString building = p + QStringLiteral(".tmp");
            QFile::remove(building);
            QElapsedTimer timer;
            timer.start();
            schema::prepareDatabase(building, QStringLiteral("SYSDBA"), TDmAP001::defaultPassword());
            db::Connection c;
            c.setDatabaseName(building);
            schema::fillDemoData(c, candidateCount());
            c.close();
            QFile::rename(building, p);
            std::fprintf(stderr, "generated %d candidates in %lld ms\n", candidateCount(), timer.elapsed());
        }
        return p;
    }();
    return path;
}

struct Filter {
    TXLCamposFiltro catalogue;
    TXLFiltro conditions;
};

void addCondition(Filter& f, int fieldId, const char* connector, const char* op, const char* value, int code = 0)
{
    TXFiltro* c = f.conditions.AddNew();
    c->FieldId = fieldId;
    c->Field = f.catalogue.FindById(fieldId);
    if (!c->Field)
        throw std::runtime_error("no filterable field " + std::to_string(fieldId));
    c->Connector = QString::fromLatin1(connector);
    c->Operator = QString::fromLatin1(op);
    c->Value = QString::fromUtf8(value);
    c->ValueCode = code;
}

/// The window's default columns and the four conditions.
void setUp(Filter& f, db::Connection& connection, db::Transaction& transaction)
{
    if (!f.catalogue.Load(connection, transaction).empty())
        throw std::runtime_error("catalogue did not load");
    const char* columns[][2] = {{"SNOME", "Nome"},   {"SCIDADE", "Cidade"}, {"SUF", "UF"},
                                {"SDDD1", "DDD_1"},  {"SFONE1", "Fone_1"},  {"SDDD2", "DDD_2"},
                                {"SFONE2", "Fone_2"}, {"SPESSOARECADO", "Recado"}, {"SEMAIL", "Email"}};
    for (auto& [column, label] : columns) {
        TXCampoExibir* c = f.conditions.Columns.AddNew();
        c->Table = QStringLiteral("TCANDIDATO");
        c->Column = QString::fromLatin1(column);
        c->Label = QString::fromLatin1(label);
    }
    addCondition(f, 1, "E", "Como", "MARIA");           // name
    addCondition(f, 40, "E", "=", "Programador", 8);     // desired function (detail table)
    addCondition(f, 9003, "E", ">", "3000");             // dynamic number: salary claim
    addCondition(f, 9001, "E", "=", "Noite");            // dynamic list: shift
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

void BM_ExecutarAndReadEveryRow(benchmark::State& state)
{
    db::Connection connection;
    connection.setDatabaseName(database());
    db::Transaction transaction(&connection);
    Filter f;
    setUp(f, connection, transaction);
    const QString sql = statement(f);
    QFile out(QFileInfo(database()).absolutePath() + QStringLiteral("/filter-bench.sql"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write((sql + QStringLiteral(";\n")).toUtf8());
    db::DataSet result;
    result.setConnection(&connection);
    result.setTransaction(&transaction);
    result.setParamCheck(false);
    result.setSelectSql(sql);
    int rows = 0;
    for (auto _ : state) {
        result.open();
        result.fetchAll();
        rows = result.recordCount();
        result.close();
    }
    state.counters["rows"] = rows;
    state.counters["candidates"] = candidateCount();
}
BENCHMARK(BM_ExecutarAndReadEveryRow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
