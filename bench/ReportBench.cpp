// A grouped listing of 10,000 rows written to PDF: the selection-process report's shape (company
// and vacancy groups with their counts, page header and footer) over an in-memory dataset, so
// the figure is the report engine's and the PDF writer's alone.

#include "platform/db/MemTable.h"
#include "platform/report/Report.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using report::BandType;
using report::CountScope;
using report::Item;

void fill(db::MemTable& rows, int count)
{
    rows.addField(QStringLiteral("EMPRESA"), db::FieldType::String, 60);
    rows.addField(QStringLiteral("VAGA"), db::FieldType::String, 60);
    rows.addField(QStringLiteral("VAGA_SIT"), db::FieldType::String, 20);
    rows.addField(QStringLiteral("CANDIDATO"), db::FieldType::String, 60);
    rows.addField(QStringLiteral("CAND_SIT"), db::FieldType::String, 30);
    rows.createDataSet();
    for (int i = 0; i < count; ++i)
        rows.appendRecord({QStringLiteral("Empresa %1").arg(i / 500, 3, 10, QLatin1Char('0')),
                           QStringLiteral("Vaga %1").arg(i / 40 % 5), QStringLiteral("Aberta"),
                           QStringLiteral("Candidato número %1").arg(i), QStringLiteral("Em seleção")});
}

void design(report::Report& r)
{
    r.setMarginsMm(10, 10, 10, 10);
    r.addBand(BandType::PageHeader, 12).items << Item::label(QStringLiteral("Relatório -  Processo Seletivo"), QRectF(0, 0, 190, 8), true, 14);
    r.addBand(BandType::ColumnHeader, 6).items
        << Item::label(QStringLiteral("Empresa:"), QRectF(0, 0, 50, 5)) << Item::label(QStringLiteral("Vaga:"), QRectF(50, 0, 50, 5))
        << Item::label(QStringLiteral("Nome do Candidato:"), QRectF(100, 0, 60, 5));
    const int company = r.addGroup(QStringLiteral("EMPRESA"));
    const int vacancy = r.addGroup(QStringLiteral("VAGA"));
    r.groupHeader(vacancy, 6).items << Item::value(QStringLiteral("EMPRESA"), QRectF(0, 0, 50, 5))
                                    << Item::value(QStringLiteral("VAGA"), QRectF(50, 0, 40, 5))
                                    << Item::value(QStringLiteral("VAGA_SIT"), QRectF(90, 0, 30, 5));
    r.addBand(BandType::Detail, 5).items << Item::value(QStringLiteral("CANDIDATO"), QRectF(100, 0, 60, 5))
                                         << Item::value(QStringLiteral("CAND_SIT"), QRectF(160, 0, 30, 5));
    r.groupFooter(vacancy, 6).items << Item::counter(CountScope::group(vacancy), QRectF(100, 0, 60, 5), QStringLiteral("Candidatos/Vaga: "));
    r.groupFooter(company, 6).items << Item::counter(CountScope::group(company), QRectF(100, 0, 60, 5),
                                                     QStringLiteral("Candidatos - Empresa: "));
    r.addBand(BandType::Summary, 6).items << Item::counter(CountScope::wholeReport(), QRectF(100, 0, 60, 5), QStringLiteral("Qtde Candidatos: "));
    r.addBand(BandType::PageFooter, 8).items
        << Item::line(0, 1, 190) << Item::systemData(report::SystemData::DateTime, QRectF(0, 2, 95, 5))
        << Item::systemData(report::SystemData::PageNumber, QRectF(95, 2, 95, 5), QStringLiteral("Página: "), Qt::AlignRight);
}

void BM_GroupedListingToPdf(benchmark::State& state)
{
    db::MemTable rows;
    fill(rows, int(state.range(0)));
    report::Report r;
    design(r);
    r.setDataSet(&rows);
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/listing.pdf");
    const int pages = int(r.render().pages.size());
    for (auto _ : state)
        if (!r.writePdf(pdf))
            state.SkipWithError("the PDF could not be written");
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rows/s"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroupedListingToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
