/*
 * Lays out the printed clean-up listing: a page header with the title and four criteria texts in
 * two columns, a column header, a detail line of seven dataset columns placed by shared position
 * tables, and a summary counting every printed record. The bands are added in page order inside
 * the constructor, after consultation::prepare has been given the title, data set and print time.
 */
#include "consultations/CvCleanupReport.h"

#include "consultations/ConsultationReport.h"
#include "platform/db/DataSet.h"

using report::BandType;
using report::Column;
using report::CountScope;
using report::Item;

namespace {

using consultation::kWidth;

// Column c spans kLeft[c] to kLeft[c] + kSpan[c] and leaves one unit before the next column. For
// example, column 1 runs from 13 to 45 and column 2 starts at 46; the last column ends at 190.
constexpr qreal kLeft[] = {0, 13, 46, 70, 101, 129, 155};
constexpr qreal kSpan[] = {12, 32, 23, 30, 27, 25, 35};

QRectF cell(int c, qreal top) { return QRectF(kLeft[c], top, kSpan[c], 5); }

void addCriterion(report::Band& band, const char* caption, const QString& value, qreal x, qreal y)
{
    // The caption is 46 wide at x and the value starts at x + 47, so the right-hand criteria at x
    // = 95 print their values from 142 to 188.
    band.items << Item::label(report::reportText(caption), QRectF(x, y, 46, 5)) << Item::label(value, QRectF(x + 47, y, 46, 5), false);
}

} // namespace

CvCleanupReport::CvCleanupReport(db::DataSet* cdsConsulta, const Criteria& criteria, const QDateTime& printTime)
{
    consultation::prepare(*this, report::reportText("Relatório Limpeza de Curriculos"), cdsConsulta, printTime);
    report::Band& header = addBand(BandType::PageHeader, 23);
    header.items << Item::label(title(), QRectF(0, 1, kWidth, 8), true, 14);
    addCriterion(header, "Período.:", criteria.periodo, 0, 11);
    addCriterion(header, "Tipo de Avaliação.:", criteria.avaliacao, 95, 11);
    addCriterion(header, "Resultado da Avaliação.:", criteria.resultado, 0, 16);
    addCriterion(header, "Ordenado Por.:", criteria.ordenado, 95, 16);
    header.items << Item::line(0, 22, kWidth);

    report::Band& columns = addBand(BandType::ColumnHeader, 8);
    const char* titles[] = {"Código", "Nome", "Dt.Avaliação", "Pré-Teste", "Tipo Avaliação", "Res.Avaliação", "Função"};
    for (int c = 0; c < 7; ++c)
        columns.items << Item::label(report::reportText(titles[c]), cell(c, 1));
    columns.items << Item::line(0, 7, kWidth);

    report::Band& detail = addBand(BandType::Detail, 6);
    const char* fields[] = {"DWCANDIDATO", "SNOME", "DTAVALIACAO", "SDESCRPRETESE", "DescrTipoAvaliacao", "DescrResultadoAvaliacao",
                            "SDESCRFUNCAO"};
    for (int c = 0; c < 7; ++c)
        detail.items << Item::value(Column(QString::fromLatin1(fields[c])), cell(c, 0.5));

    addBand(BandType::Summary, 9).items << Item::line(0, 1, kWidth)
                                        << Item::counter(CountScope::wholeReport(), QRectF(0, 2, kWidth, 5),
                                                         report::reportText("Total de Registro Impressos.: "));
    consultation::addPageFooter(*this);
}
