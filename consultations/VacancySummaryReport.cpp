/*
 * Lays out the vacancy summary report: title, page header without a company, a header naming the
 * grouping and the count, one detail line per group read from the columns Descricao and Qtde, a
 * summary band closed by a pie of the counts, and the page footer.
 */
#include "consultations/VacancySummaryReport.h"

#include "consultations/ConsultationReport.h"

using report::BandType;
using report::Item;

VacancySummaryReport::VacancySummaryReport(db::DataSet* qConsulta, const QDateTime& printTime, const QString& grouping,
                                               const QString& decimalPoint)
{
    consultation::prepare(*this, report::reportText("Relatório -  Vagas"), qConsulta, printTime);
    consultation::addPageHeader(*this, QString());
    report::Band& columns = addBand(BandType::ColumnHeader, 8);
    Item quantity = Item::label(report::reportText("Quant."), QRectF(150, 1, 40, 5));
    // Right-aligned like the counts below it, over the same horizontal span.
    quantity.align = Qt::AlignRight | Qt::AlignTop;
    columns.items << Item::label(grouping, QRectF(0, 1, 145, 5)) << quantity << Item::line(0, 7, consultation::kWidth);  // qrlbDescricao
    report::Band& detail = addBand(BandType::Detail, 6);
    // Read by name: the summary statement always aliases its columns Descricao and Qtde, whatever
    // the language.
    Item count = Item::value(QStringLiteral("Qtde"), QRectF(150, 0.5, 40, 5));
    count.align = Qt::AlignRight | Qt::AlignTop;
    detail.items << Item::value(QStringLiteral("Descricao"), QRectF(0, 0.5, 145, 5)) << count;

    // The pie is laid out from all the rows at each printing: a preview followed by a PDF draws
    // each group's slice once.
    report::PieChartDefinition pie;
    pie.label = QStringLiteral("Descricao");
    pie.value = QStringLiteral("Qtde");
    pie.options = chart::PieOptions{0, "Other", 1};
    pie.marks = chart::PieMarks::LabelAndPercent;
    pie.legend = true;
    pie.decimalPoint = decimalPoint;
    // 112 high: the line at 1, then the pie from 4 down to 109.
    addBand(BandType::Summary, 112).items << Item::line(0, 1, consultation::kWidth)
                                          << Item::pieChart(pie, QRectF(0, 4, consultation::kWidth, 105));
    consultation::addPageFooter(*this);
}
