/*
 * Builds a count report as a fixed band layout: a page header with the title and the period, a
 * column header with a pie over QUANT and the column titles, one detail row per count, and the
 * shared footer. The report owns its query. The window passes in the SQL and parameter values
 * through setQuery and the period through setPeriodText before previewing, and beforePrint reruns
 * the query.
 */
#include "consultations/CountReport.h"

#include "consultations/ConsultationReport.h"
#include "core/DataModule.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/Services.h"

using report::BandType;
using report::Item;

using consultation::kWidth;

CountReport::CountReport(AppContext context, const CountReportDefinition& d) : m_context(context)
{
    setTitle(d.title);
    setPaper(QPageSize::A4);
    setMarginsMm(10, 10, 10, 10);
    setPrintTime(m_context.services.now());
    m_query.setConnection(&m_context.dataModule.connection);
    m_query.setTransaction(&m_context.dataModule.transaction);
    setDataSet(&m_query);
    // Closing first makes every print rerun the count, even when the query is already open.
    beforePrint = [this] {
        m_query.close();
        m_query.open();
        m_query.fetchAll();
    };

    report::Band& header = addBand(BandType::PageHeader, 20);
    // The period is read when the band is drawn, so setPeriodText may be called after
    // construction.
    header.items << Item::label(d.title, QRectF(0, 1, kWidth, 8), true, 14)
                 << Item::computed([this](const report::Row&) { return report::reportText("Período: ") + m_period; },
                                   QRectF(0, 11, kWidth, 6), 10)
                 << Item::line(0, 18, kWidth);

    report::PieChartDefinition pie;
    pie.label = d.descriptionColumn;
    pie.value = QStringLiteral("QUANT");
    // Slices below the definition's threshold merge into one labelled "Outras Funções", and
    // percentages show one decimal.
    pie.options = chart::PieOptions{d.otherThresholdPercent, report::reportText("Outras Funções").toStdString(), 1};
    pie.marks = chart::PieMarks::Percent;
    pie.decimalPoint = i18n::languageLocale(m_context.languages.currentLanguage()).decimalPoint();
    // The pie fills the top 98 mm of this 108 mm band, and the column titles sit under it.
    report::Band& columns = addBand(BandType::ColumnHeader, 108);
    Item quantity = Item::label(report::reportText("Quant."), QRectF(160, 101, 30, 5));
    quantity.align = Qt::AlignRight | Qt::AlignTop;
    columns.items << Item::pieChart(pie, QRectF(0, 0, kWidth, 98)) << Item::label(report::reportText("Código"), QRectF(0, 101, 25, 5))
                  << Item::label(d.descriptionTitle, QRectF(27, 101, 130, 5)) << quantity << Item::line(0, 107, kWidth);

    report::Band& detail = addBand(BandType::Detail, 6);
    detail.items << Item::value(d.codeColumn, QRectF(0, 0.5, 25, 5)) << Item::value(d.descriptionColumn, QRectF(27, 0.5, 130, 5))
                 << Item::value(QStringLiteral("QUANT"), QRectF(160, 0.5, 30, 5));
    detail.items.last().align = Qt::AlignRight | Qt::AlignTop;

    consultation::addPageFooter(*this);
}

void CountReport::setQuery(const QStringList& sql, const db::Params& params)
{
    m_query.close();
    m_query.setSelectSql(sql);
    // Values are copied by position, up to the shorter of the two lists, so the window's parameter
    // order must match this statement's.
    for (int i = 0; i < params.count() && i < m_query.params().count(); ++i)
        m_query.params().at(i).setValue(params.at(i).value());
}

QString CountReport::periodText(const QDate& first, const QDate& last)
{
    // For example, 1 and 30 September 2003 give "01/09/2003 a 30/09/2003", with " a " translated.
    return first.toString(QStringLiteral("dd/MM/yyyy")) + report::reportText(" a ") + last.toString(QStringLiteral("dd/MM/yyyy"));
}

CountReportDefinition CandidatesByFunctionReport::definition()
{
    return {report::reportText("Gráfico Por Funções"), QStringLiteral("WFUNCAO"), QStringLiteral("SDESCRFUNCAO"), report::reportText("Função"), 4};
}

CandidatesByFunctionReport::CandidatesByFunctionReport(AppContext context) : CountReport(context, definition()) {}

CountReportDefinition CandidatesByReceiptWayReport::definition()
{
    return {report::reportText("Gráfico CV por Forma de Recebimento"), QStringLiteral("WFORMARECEB"), QStringLiteral("SDESCRFORMARECEB"),
            report::reportText("Forma Recebimento"), 6};
}

CandidatesByReceiptWayReport::CandidatesByReceiptWayReport(AppContext context) : CountReport(context, definition()) {}
