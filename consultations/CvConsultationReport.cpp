/*
 * Lays out the printed CV consultation. The page header holds the title and eight criteria texts
 * in two columns; below it come a four-line column header and a four-line detail block per
 * candidate, both drawn on one shared grid of cells, and a summary that counts every printed
 * record. Empty title slots and empty field slots are skipped. The two phone cells are computed
 * from the DDD and number columns instead of being read directly.
 */
#include "consultations/CvConsultationReport.h"

#include "consultations/ConsultationReport.h"
#include "platform/db/DataSet.h"

using report::BandType;
using report::Column;
using report::CountScope;
using report::Item;

namespace {

using consultation::kWidth;

/// A caption and the label after it, on one line of the header.
void addCriterion(report::Band& band, const char* caption, const QString& value, qreal x, qreal y)
{
    // The caption is 30 wide at x and the value is 63 wide right after it, so at x = 95 the value
    // spans 125 to 188.
    band.items << Item::label(report::reportText(caption), QRectF(x, y, 30, 5))
               << Item::label(value, QRectF(x + 30, y, 63, 5), false);
}

// Left edges of the four columns of each detail line.
constexpr qreal kCol[] = {0, 48, 100, 150};
// These are the widths per column. Together with kCol they leave one unit between columns, and the
// last column ends at 190 (150 + 40).
constexpr qreal kSpan[] = {47, 51, 49, 40};

QRectF cell(int column, int line) { return QRectF(kCol[column], 0.5 + line * 5, kSpan[column], 5); }

} // namespace

CvConsultationReport::CvConsultationReport(db::DataSet* qryConsulta, const Criteria& criteria, const QDateTime& printTime)
{
    consultation::prepare(*this, report::reportText("Relatório Consulta de Curriculos"), qryConsulta, printTime);

    report::Band& header = addBand(BandType::PageHeader, 33);
    header.items << Item::label(title(), QRectF(0, 1, kWidth, 8), true, 14);
    addCriterion(header, "Data Nasc.:", criteria.nasc, 0, 11);
    addCriterion(header, "Data Cadastro.:", criteria.cadastro, 95, 11);
    addCriterion(header, "Sexo.:", criteria.sexo, 0, 16);
    addCriterion(header, "Cidade.:", criteria.cidade, 95, 16);
    addCriterion(header, "Área:", criteria.area, 0, 21);
    addCriterion(header, "Escolaridade.:", criteria.escolaridade, 95, 21);
    addCriterion(header, "Estado Civil.:", criteria.estCivil, 0, 26);
    addCriterion(header, "Função.:", criteria.funcao, 95, 26);
    header.items << Item::line(0, 32, kWidth);

    const char* titles[4][4] = {{"Código", "Nome", "Área", "Função"},
                                {"Endereço:", "CEP:", "Cidade:", "UF:"},
                                {"DDD / Fone", "DDD / Fone", "Pessoa Recado", "Email"},
                                {"Indicado Por:", "Cadastrado em:", nullptr, nullptr}};
    report::Band& columns = addBand(BandType::ColumnHeader, 22);
    for (int line = 0; line < 4; ++line)
        for (int c = 0; c < 4; ++c)
            if (titles[line][c])
                columns.items << Item::label(report::reportText(titles[line][c]), cell(c, line));
    columns.items << Item::line(0, 21, kWidth);

    // A column the statement did not select (the function while its column is off) reads as
    // null and prints empty.
    const auto phone = [](const char* ddd, const char* fone) {
        // The item's rectangle is left empty here; the caller sets it afterwards through mm.
        return Item::computed(
            [ddd, fone](const report::Row& row) {
                const QString a = row.text(QString::fromLatin1(ddd)).trimmed();
                const QString b = row.text(QString::fromLatin1(fone)).trimmed();
                // Both parts are trimmed. With no DDD only the number prints; otherwise the two
                // are joined by one space, so " 11 " and "5555" give "11 5555".
                return a.isEmpty() ? b : a + QLatin1Char(' ') + b;
            },
            QRectF());
    };
    report::Band& detail = addBand(BandType::Detail, 22);
    const QString fields[4][4] = {{QStringLiteral("DWCANDIDATO"), QStringLiteral("SNOME"), QStringLiteral("SAREAPRETEND"), QStringLiteral("SDESCRFUNCAO")},
                                  {QStringLiteral("SENDERECO"), QStringLiteral("SCEP"), QStringLiteral("SCIDADE"), QStringLiteral("SUF")},
                                  {QString(), QString(), QStringLiteral("SPESSOARECADO"), QStringLiteral("SEMAIL")},
                                  {QStringLiteral("SINDICADOPOR"), QStringLiteral("DTDATACADASTRO"), QString(), QString()}};
    for (int line = 0; line < 4; ++line)
        for (int c = 0; c < 4; ++c)
            if (!fields[line][c].isEmpty())
                detail.items << Item::value(Column(fields[line][c]), cell(c, line));
    Item phone1 = phone("SDDD1", "SFONE1");
    phone1.mm = cell(0, 2);
    Item phone2 = phone("SDDD2", "SFONE2");
    phone2.mm = cell(1, 2);
    detail.items << phone1 << phone2 << Item::line(0, 21.5, kWidth);

    addBand(BandType::Summary, 9).items << Item::counter(CountScope::wholeReport(), QRectF(0, 2, kWidth, 5),
                                                         report::reportText("Total de Registro Impressos.: "));
    consultation::addPageFooter(*this);
}
