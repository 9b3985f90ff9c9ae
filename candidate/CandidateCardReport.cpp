/*
 * Builds a one-page record card for one candidate from a query on TCANDIDATO that is bound to the
 * shared data module's connection and transaction. The layout has three bands: a page header with
 * the title and a rule, a detail band of three lines of label and value pairs, and a footer with
 * the print time and the page number. The caller sets the key through setCandidateKey, and the
 * beforePrint hook reopens the query, so the layout reads the row for the key set last.
 */
#include "candidate/CandidateCardReport.h"

#include "core/DataModule.h"
#include "platform/ui/Services.h"

using report::BandType;
using report::Item;

namespace {
constexpr qreal kWidth = 190;  // A4 less the two 10 mm margins

} // namespace

CandidateCardReport::CandidateCardReport(AppContext context) : m_context(context)
{
    setTitle(report::reportText("Ficha Cadastral"));
    setPaper(QPageSize::A4);
    setMarginsMm(10, 10, 10, 10);
    setPrintTime(m_context.services.now());
    m_query.setObjectName(QStringLiteral("QryFicha"));
    m_query.setConnection(&m_context.dataModule.connection);
    m_query.setTransaction(&m_context.dataModule.transaction);
    m_query.setSelectSql(QStringLiteral("select * from TCANDIDATO where DWCANDIDATO = :Codigo"));
    setDataSet(&m_query);
    // Closing first makes open run the select again with the current :Codigo, even when an earlier
    // print left the query open.
    beforePrint = [this] {
        m_query.close();
        m_query.open();
    };

    report::Band& header = addBand(BandType::PageHeader, 12);
    header.items << Item::label(title(), QRectF(0, 1, kWidth, 8), true, 14) << Item::line(0, 10, kWidth);

    // Three lines of a bold label followed by its column: x of the label, its width, the column, the column's width.
    struct Cell {
        const char* label;
        qreal x, labelWidth;
        const char* column;
        qreal width;
    };
    const QList<QList<Cell>> lines = {
        {{"Codigo:", 0, 14, "DWCANDIDATO", 18}, {"Nome:", 34, 13, "SNOME", 98}, {"Estado Civil:", 147, 23, "BYESTCIVIL", 20}},
        {{"Endereço:", 0, 18, "SENDERECO", 70}, {"Cidade:", 90, 14, "SCIDADE", 45}, {"UF:", 145, 7, "SUF", 8},
         {"CEP:", 163, 9, "SCEP", 18}},
        {{"CPF:", 0, 9, "SCPF", 30}, {"RG:", 41, 7, "SRG", 30}, {"Habilitação:", 80, 24, "BYCATEGHABILIT", 8},
         {"Cart.Profissional:", 113, 34, "SCARTPROF", 43}},
    };
    report::Band& detail = addBand(BandType::Detail, 24);
    // Lines sit at y 2, 9 and 16 and are 5 mm high, so the last one ends at 21 mm, inside the 24
    // mm band.
    qreal y = 2;
    for (const QList<Cell>& line : lines) {
        // Each value starts 1 mm after its label. For example, Nome: at x 34 with width 13 puts
        // the value at 48, which is 98 wide and ends at 146, just before Estado Civil: at 147.
        for (const Cell& c : line)
            detail.items << Item::label(report::reportText(c.label), QRectF(c.x, y, c.labelWidth, 5))
                         << Item::value(QString::fromLatin1(c.column), QRectF(c.x + c.labelWidth + 1, y, c.width, 5));
        y += 7;
    }

    report::Band& footer = addBand(BandType::PageFooter, 8);
    // The footer is split at kWidth / 2 = 95 mm: date and time on the left half, the right-aligned
    // page number on the right half.
    footer.items << Item::line(0, 1, kWidth) << Item::systemData(report::SystemData::DateTime, QRectF(0, 2, kWidth / 2, 5))
                 << Item::systemData(report::SystemData::PageNumber, QRectF(kWidth / 2, 2, kWidth / 2, 5), report::reportText("Página: "),
                                     Qt::AlignRight);
}

CandidateCardReport::~CandidateCardReport()
{
    // Any exception from close is swallowed, because an exception escaping a destructor would end
    // the program.
    try {
        m_query.close();
    } catch (...) {
    }
}

void CandidateCardReport::setCandidateKey(int key) { m_query.paramByName(QStringLiteral("Codigo")).setAsInteger(key); }
