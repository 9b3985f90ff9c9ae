/*
 * Lays out the evaluation report as bands: the shared consultation page header, a row of column
 * titles over a rule, one detail band per evaluation and the shared page footer. Each field cell
 * is placed through kLeft and kSpan.
 */
#include "consultations/EvaluationReport.h"

#include "consultations/ConsultationReport.h"
#include "platform/db/DataSet.h"
#include "platform/i18n/ApplicationTranslations.h"

using report::BandType;
using report::Column;
using report::Item;

namespace {

using consultation::kWidth;

// Left edge and width of each of the six columns in page units, with one-unit gaps: column 1 runs
// from 15 to 67 and column 2 starts at 68, so cell(2, 1) is (68, 1, 24, 5).
constexpr qreal kLeft[] = {0, 15, 68, 93, 133, 161};
constexpr qreal kSpan[] = {14, 52, 24, 39, 27, 29};

QRectF cell(int c, qreal top) { return QRectF(kLeft[c], top, kSpan[c], 5); }

} // namespace

EvaluationReport::EvaluationReport(db::DataSet* qryConsulta, const QDateTime& printTime)
{
    consultation::prepare(*this, report::reportText("Avaliação de Candidatos - Teste/Entrevista"), qryConsulta, printTime);
    consultation::addPageHeader(*this, QString());

    report::Band& columns = addBand(BandType::ColumnHeader, 8);
    // The titles follow the cell order of the detail band below: "Teste" heads the pre-test
    // description and "Tipo Avaliação" heads the type.
    const char* titles[] = {"Código", "Nome", "Dt.Avaliação", "Teste", "Tipo Avaliação", "Resultado"};
    for (int c = 0; c < 6; ++c)
        columns.items << Item::label(report::reportText(titles[c]), cell(c, 1));
    columns.items << Item::line(0, 7, kWidth);

    report::Band& detail = addBand(BandType::Detail, 84);
    // The detail band is 84 high and starts a new page, so each evaluation prints on its own page;
    // the assessment box, from 15 to 79, fits inside it.
    detail.newPageBefore = true;
    detail.items << Item::value(Column(QStringLiteral("DWCANDIDATO")), cell(0, 1)) << Item::value(Column(QStringLiteral("SNOME")), cell(1, 1))
                 << Item::value(Column(QStringLiteral("DTAVALIACAO")), cell(2, 1))
                 << Item::value(Column(QStringLiteral("SDESCRPRETESE")), cell(3, 1))
                 << Item::mapped(Column(QStringLiteral("BYTIPO")), {{1, i18n::codeText(QStringLiteral("Entrevista"))}, {2, i18n::codeText(QStringLiteral("Teste"))}}, cell(4, 1))
                 << Item::mapped(Column(QStringLiteral("BYRESULTADO")),
                                 {{1, i18n::codeText(QStringLiteral("Aprovado"))}, {2, i18n::codeText(QStringLiteral("Reprovado"))}, {3, i18n::codeText(QStringLiteral("Reanalisar"))}},
                                 cell(5, 1))
                 << Item::label(report::reportText("Resumo da Avaliação"), QRectF(0, 9, kWidth, 5))
                 // A box the width of the page and 241 screen pixels (64 mm) high.
                 << Item::memo(Column(QStringLiteral("MAVALIACAO")), QRectF(0, 15, kWidth, 64));
    consultation::addPageFooter(*this);
}
