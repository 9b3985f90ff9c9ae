/*
 * Lays out the vacancy listing report: title and print time through the consultation helpers, a
 * page header with the chosen company, a column header band, a detail band printing columns 0 to 2
 * of each row, and the page footer. Each header label sits at the same horizontal place and width
 * as the value below it.
 */
#include "consultations/VacancyListingReport.h"

#include "consultations/ConsultationReport.h"

using report::BandType;
using report::Column;
using report::Item;

VacancyListingReport::VacancyListingReport(db::DataSet* qConsulta, const QDateTime& printTime, const QString& company)
{
    consultation::prepare(*this, report::reportText("Relatório -  Listagem das Vagas"), qConsulta, printTime);
    consultation::addPageHeader(*this, company);
    report::Band& columns = addBand(BandType::ColumnHeader, 8);
    columns.items << Item::label(report::reportText("Empresa:"), QRectF(0, 1, 75, 5)) << Item::label(report::reportText("Vaga:"), QRectF(78, 1, 80, 5))
                  << Item::label(report::reportText("Aberto em:"), QRectF(160, 1, 30, 5)) << Item::line(0, 7, consultation::kWidth);
    report::Band& detail = addBand(BandType::Detail, 6);
    // Read by position, because the listing's aliases are translated and change with the language.
    detail.items << Item::value(Column::at(0), QRectF(0, 0.5, 75, 5)) << Item::value(Column::at(1), QRectF(78, 0.5, 80, 5))
                 << Item::value(Column::at(2), QRectF(160, 0.5, 30, 5));
    consultation::addPageFooter(*this);
}
