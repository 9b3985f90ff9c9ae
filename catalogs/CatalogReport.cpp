/*
 * Builds the catalog listings as bands of items, each over one query. CatalogReport connects the
 * query to the data module's connection and transaction, reads it forward only, and reopens it
 * just before printing. Each subclass calls addFrame to get the shared page header and footer,
 * then adds its own column header and detail bands. Item positions sit on the same scale as the
 * width given to addFrame. DocumentListReport narrows its query to the list whose key setListKey
 * puts into the WLISTADOC parameter.
 */
#include "catalogs/CatalogReport.h"

#include "core/DataModule.h"
#include "platform/ui/Services.h"

using report::BandType;
using report::Item;

CatalogReport::CatalogReport(AppContext context, const QString& title, const QStringList& sql, QPageSize::PageSizeId paper)
    : m_context(context)
{
    setTitle(title);
    setPaper(paper);
    // The time stamped on the report comes from the services' now(), not from reading the clock
    // here.
    setPrintTime(m_context.services.now());
    m_query.setConnection(&m_context.dataModule.connection);
    m_query.setTransaction(&m_context.dataModule.transaction);
    // The select arrives as a list of text lines. DocumentListReport passes the select and its
    // WHERE clause as two separate lines.
    m_query.setSelectSql(sql);
    // A listing reads its rows once, from the first to the last: none is kept once printed.
    m_query.setUnidirectional(true);
    setDataSet(&m_query);
    // Closing and reopening makes each preview or print start again from the first row with the
    // parameter values current at that moment. This includes a list key set after construction.
    beforePrint = [this] {
        m_query.close();
        m_query.open();
    };
}

// The header is 12 high: the title at y 1 (height 8) and a rule at y 10. The footer is 8 high: a
// rule at y 1, then the date and time in the left half and the right-aligned page number in the
// right half. For example, width 180 puts the date at 0–90 and the page number at 90–180.
void CatalogReport::addFrame(qreal width)
{
    report::Band& header = addBand(BandType::PageHeader, 12);
    header.items << Item::label(title(), QRectF(0, 1, width, 8), true, 14) << Item::line(0, 10, width);
    report::Band& footer = addBand(BandType::PageFooter, 8);
    footer.items << Item::line(0, 1, width)
                 << Item::systemData(report::SystemData::DateTime, QRectF(0, 2, width / 2, 5))
                 << Item::systemData(report::SystemData::PageNumber, QRectF(width / 2, 2, width / 2, 5), report::reportText("Página: "),
                                     Qt::AlignRight);
}

namespace {
// These are the usable widths of the A4 and Letter pages. addFrame uses them, and so do the
// full-width rules and memos of the detail bands.
constexpr qreal kA4 = 180;
constexpr qreal kLetter = 185;
} // namespace

// Each function takes a 36-high detail band. Code and description are on the first line. Below
// them sit two 88-wide memo columns, responsibilities at x 0 and requirements at x 92, which fill
// the 180 width. A rule at y 35 separates one function from the next.
FunctionsListingReport::FunctionsListingReport(AppContext context)
    : CatalogReport(context, report::reportText("Relatório de Cadastro de Funções"), {QStringLiteral("select * from TFUNCAO")}, QPageSize::A4)
{
    addFrame(kA4);
    report::Band& detail = addBand(BandType::Detail, 36);
    detail.items << Item::label(report::reportText("Codigo"), QRectF(0, 1, 20, 5)) << Item::value(QStringLiteral("WFUNCAO"), QRectF(20, 1, 20, 5))
                 << Item::label(report::reportText("Descrição"), QRectF(45, 1, 25, 5))
                 << Item::value(QStringLiteral("SDESCRFUNCAO"), QRectF(70, 1, 110, 5))
                 << Item::label(report::reportText("Responsabilidades"), QRectF(0, 8, 88, 5))
                 << Item::label(report::reportText("Requisitos"), QRectF(92, 8, 88, 5))
                 << Item::memo(QStringLiteral("MRESPONSAB"), QRectF(0, 13, 88, 20))
                 << Item::memo(QStringLiteral("MREQUISITOS"), QRectF(92, 13, 88, 20)) << Item::line(0, 35, kA4);
}

PreTestsListingReport::PreTestsListingReport(AppContext context)
    : CatalogReport(context, report::reportText("Relatório de Pré-Teste"), {QStringLiteral("select * from TPRETESTE")}, QPageSize::A4)
{
    addFrame(kA4);
    // The column headings start at x 0, 22 and 95, the same x positions as the detail values
    // below, so each heading lines up with its column.
    report::Band& columns = addBand(BandType::ColumnHeader, 7);
    columns.items << Item::label(report::reportText("Código"), QRectF(0, 1, 20, 5)) << Item::label(report::reportText("Descrição"), QRectF(22, 1, 70, 5))
                  << Item::label(report::reportText("Arquivo"), QRectF(95, 1, 85, 5));
    report::Band& detail = addBand(BandType::Detail, 6);
    detail.items << Item::value(QStringLiteral("WPRETESTE"), QRectF(0, 0.5, 20, 5))
                 << Item::value(QStringLiteral("SDESCRPRETESE"), QRectF(22, 0.5, 70, 5))
                 << Item::value(QStringLiteral("SPATHARQUIVO"), QRectF(95, 0.5, 85, 5));
}

ReceiptWaysListingReport::ReceiptWaysListingReport(AppContext context)
    : CatalogReport(context, report::reportText("Relatório Formas de Recebimento"), {QStringLiteral("select * from TFORMARECEB")}, QPageSize::Letter)
{
    addFrame(kLetter);
    // The two headings share their x positions, 0 and 27, with the detail values, as in the
    // pre-test listing.
    report::Band& columns = addBand(BandType::ColumnHeader, 7);
    columns.items << Item::label(report::reportText("Código"), QRectF(0, 1, 25, 5)) << Item::label(report::reportText("Descrição"), QRectF(27, 1, 150, 5));
    report::Band& detail = addBand(BandType::Detail, 6);
    detail.items << Item::value(QStringLiteral("WFORMARECEB"), QRectF(0, 0.5, 25, 5))
                 << Item::value(QStringLiteral("SDESCRFORMARECEB"), QRectF(27, 0.5, 150, 5));
}

DocumentListReport::DocumentListReport(AppContext context)
    : CatalogReport(context, report::reportText("Relatório Lista de Documentos"),
                    {QStringLiteral("select * from TLISTADOC"), QStringLiteral("WHERE WLISTADOC=:WLISTADOC")}, QPageSize::Letter)
{
    addFrame(kLetter);
    // The 70-high band mostly holds a 54-high memo spanning the full Letter width, with its
    // closing rule at y 69.
    report::Band& detail = addBand(BandType::Detail, 70);
    detail.items << Item::label(report::reportText("Codigo"), QRectF(0, 1, 20, 5)) << Item::value(QStringLiteral("WLISTADOC"), QRectF(20, 1, 20, 5))
                 << Item::label(report::reportText("Descrição"), QRectF(45, 1, 25, 5))
                 << Item::value(QStringLiteral("SDESCRLISTADOC"), QRectF(70, 1, 110, 5))
                 << Item::label(report::reportText("Documentos"), QRectF(0, 8, 40, 5))
                 << Item::memo(QStringLiteral("MDOCUMENTOS"), QRectF(0, 14, kLetter, 54)) << Item::line(0, 69, kLetter);
}
