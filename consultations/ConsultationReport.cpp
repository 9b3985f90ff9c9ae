/*
 * Helpers that give consultation reports a shared frame. prepare sets the paper, margins, print
 * time and data set, and opens and fully reads the query when printing starts. The header and
 * footer functions add bands sized to kWidth, and showColumns maps a query's fields onto grid
 * columns.
 */
#include "consultations/ConsultationReport.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DBGrid.h"

namespace consultation {

using report::BandType;
using report::Item;

void prepare(report::Report& report, const QString& title, db::DataSet* query, const QDateTime& printTime)
{
    report.setTitle(title);
    report.setPaper(QPageSize::A4);
    report.setMarginsMm(10, 10, 10, 10);
    report.setPrintTime(printTime);
    report.setDataSet(query);
    // The query pointer is captured, so the query must outlive the report. A query that is already
    // open keeps its result and is only read to the end.
    report.beforePrint = [query] {
        if (!query->isActive())
            query->open();
        query->fetchAll();
    };
}

void addPageHeader(report::Report& report, const QString& subtitle)
{
    report::Band& header = report.addBand(BandType::PageHeader, 19);
    header.items << Item::label(report.title(), QRectF(0, 1, kWidth, 8), true, 14);
    if (!subtitle.isEmpty())
        header.items << Item::label(subtitle, QRectF(0, 11, kWidth, 5), false, 10);
    header.items << Item::line(0, 18, kWidth);
}

void addPageFooter(report::Report& report)
{
    report::Band& footer = report.addBand(BandType::PageFooter, 8);
    footer.items << Item::line(0, 1, kWidth) << Item::systemData(report::SystemData::DateTime, QRectF(0, 2, kWidth / 2, 5))
                 << Item::systemData(report::SystemData::PageNumber, QRectF(kWidth / 2, 2, kWidth / 2, 5), report::reportText("Página: "),
                                     Qt::AlignRight);
}

void showColumns(ui::DBGrid& grid, db::DataSet& query, const QList<int>& widths)
{
    QList<ui::DataSetModel::Column> columns;
    // Stops at whichever runs out first, fields or widths. Titles stay empty because the
    // statements' field names serve as captions.
    for (int i = 0; i < query.dataFieldCount() && i < widths.size(); ++i)
        columns.append({query.field(i).name(), QString(), widths[i]});
    grid.setColumns(columns);
}

} // namespace consultation
