/*
 * Builds the selection process report from bands: column titles over a rule, nested groups by
 * company and then by vacancy, a detail line per candidate, and counts at the end of each vacancy,
 * each company and the whole report. The shared page header and footer frame it.
 */
#include "consultations/SelectionProcessReport.h"

#include "consultations/ConsultationReport.h"
#include "platform/db/DataSet.h"

using report::BandType;
using report::Column;
using report::CountScope;
using report::Item;

namespace {

using consultation::kWidth;

// Columns are addressed by position, not name, since the filtered statement names them in the
// operator's language and the initial one does not; the enum must follow the select order.
enum Position { Empresa, Vaga, VagaSit, Candidato, CandSit };

// Left edge and width of each column.
constexpr qreal kLeft[] = {0, 36, 78, 106, 162};
// With their left edges, the spans leave two-unit gaps: Empresa ends at 34 and Vaga starts at 36.
constexpr qreal kSpan[] = {34, 40, 26, 54, 28};

// Detail cells default to a top of 0.5 in their 6-high band; the header cells pass 1.
QRectF cell(Position p, qreal top = 0.5) { return QRectF(kLeft[p], top, kSpan[p], 5); }

} // namespace

SelectionProcessReport::SelectionProcessReport(db::DataSet* qConsulta, const QDateTime& printTime)
{
    // Printed before any filter, the report runs the window's initial statement.
    consultation::prepare(*this, report::reportText("Relatório -  Processo Seletivo"), qConsulta, printTime);
    consultation::addPageHeader(*this, QStringLiteral("."));  // qrlbEmpresa keeps its design text

    report::Band& columns = addBand(BandType::ColumnHeader, 8);
    const char* titles[] = {"Empresa:", "Vaga:", "Situação Vaga:", "Nome do Candidato:", "Situação Cand:"};
    for (int p = Empresa; p <= CandSit; ++p)
        columns.items << Item::label(report::reportText(titles[p]), cell(Position(p), 1));
    columns.items << Item::line(0, 7, kWidth);

    // Company is the outer group and vacancy the inner one, matching the statements' order by
    // company name and then vacancy.
    const int byCompany = addGroup(Column::at(Empresa));
    const int byVacancy = addGroup(Column::at(Vaga));
    // The vacancy header prints the company, the vacancy and its situation once per vacancy, so
    // the detail line holds only the candidate and the status.
    groupHeader(byVacancy, 7).items << Item::value(Column::at(Empresa), cell(Empresa, 1)) << Item::value(Column::at(Vaga), cell(Vaga, 1))
                                    << Item::value(Column::at(VagaSit), cell(VagaSit, 1));

    report::Band& detail = addBand(BandType::Detail, 6);
    detail.items << Item::value(Column::at(Candidato), cell(Candidato)) << Item::value(Column::at(CandSit), cell(CandSit));

    // Each counter counts within its own scope: per vacancy here, per company in bold below, and
    // over the whole report in the summary.
    groupFooter(byVacancy, 7).items << Item::counter(CountScope::group(byVacancy), QRectF(86, 1, 104, 5),
                                                     report::reportText("Candidatos/Vaga: "), Qt::AlignRight);
    Item companyCount = Item::counter(CountScope::group(byCompany), QRectF(86, 2, 104, 5), report::reportText("Candidatos - Empresa: "),
                                      Qt::AlignRight);
    companyCount.bold = true;
    groupFooter(byCompany, 9).items << Item::line(0, 1, kWidth) << companyCount;

    addBand(BandType::Summary, 9).items << Item::line(0, 1, kWidth)
                                        << Item::counter(CountScope::wholeReport(), QRectF(86, 2, 104, 5),
                                                         report::reportText("Qtde Candidatos: "), Qt::AlignRight);

    consultation::addPageFooter(*this);
}
