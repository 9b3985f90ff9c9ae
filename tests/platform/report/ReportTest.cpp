/*
 * Tests the banded report engine by loading a small in-memory table of companies, vacancies,
 * candidates, a type number and a memo, building report bands on it, calling render() and checking
 * the page model it returns. The fixture's SetUp() gives every test the same columns, 10 mm
 * margins and a fixed print time, so renders can be compared exactly. Each test then adds rows
 * with add() or addProcesses() and bands with addGroupsAndCounts() or its own bands, and inspects
 * texts, pies and positions page by page. The last two tests also go through the preview dialog
 * and a PDF written to disk.
 */
#include "platform/db/MemTable.h"
#include "platform/report/Report.h"
#include "platform/ui/GuardedApplication.h"
#include "tests/support/FakeServices.h"

#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QScrollBar>
#include <QGraphicsView>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::BandType;
using report::Column;
using report::CountScope;
using report::Item;

namespace {

/// The selection processes of a few companies, as the report's dataset.
class ReportTest : public ::testing::Test {
protected:
    // Runs before every test: the table's columns must exist and createDataSet() must be called
    // before any row is appended, and the report is tied to that table here.
    void SetUp() override
    {
        rows.addField(QStringLiteral("EMPRESA"), db::FieldType::String, 40);
        rows.addField(QStringLiteral("VAGA"), db::FieldType::String, 40);
        rows.addField(QStringLiteral("CANDIDATO"), db::FieldType::String, 40);
        // A small integer used as the pie value and as the key looked up in a code list.
        rows.addField(QStringLiteral("BYTIPO"), db::FieldType::SmallInt);
        // A memo column, which may hold rich text that Item::memo shows as plain text.
        rows.addField(QStringLiteral("MAVALIACAO"), db::FieldType::Memo);
        rows.createDataSet();
        report.setMarginsMm(10, 10, 10, 10);
        report.setDataSet(&rows);
        // A fixed print time keeps date and time items the same from one render to the next, which
        // the test comparing two renders needs.
        report.setPrintTime(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    }
    // Values go in column order: company, vacancy, candidate, type and memo. The type defaults to
    // 1, so a pie on BYTIPO weighs each such row the same.
    void add(const QString& company, const QString& vacancy, const QString& candidate, int type = 1, const QString& memo = {})
    {
        rows.appendRecord({company, vacancy, candidate, type, memo});
    }
    void addProcesses()
    {
        // Two vacancies titled "Analista" at two companies, and the same candidate in both.
        add(QStringLiteral("Alfa"), QStringLiteral("Analista"), QStringLiteral("Ana"));
        // Bia shares Ana's company and vacancy, so the first vacancy group counts 2.
        add(QStringLiteral("Alfa"), QStringLiteral("Analista"), QStringLiteral("Bia"));
        add(QStringLiteral("Alfa"), QStringLiteral("Motorista"), QStringLiteral("Caio"));
        // Same vacancy title and candidate as the first row, but the company changes, so both
        // groups must break here and Ana is counted again.
        add(QStringLiteral("Beta"), QStringLiteral("Analista"), QStringLiteral("Ana"));
    }
    /// Company and vacancy groups with their counts, as the selection-process report has them.
    void addGroupsAndCounts()
    {
        // The name is written in lower case while the column is upper case, so the lookup must
        // ignore case.
        const int company = report.addGroup(QStringLiteral("empresa"));  // any case
        const int vacancy = report.addGroup(QStringLiteral("VAGA"));
        // Both values sit on one 6 mm line: company at 0 mm and vacancy at 45 mm from the left
        // margin.
        report.groupHeader(vacancy, 6).items << Item::value(QStringLiteral("EMPRESA"), QRectF(0, 0, 40, 5))
                                             << Item::value(QStringLiteral("VAGA"), QRectF(45, 0, 40, 5));
        report.addBand(BandType::Detail, 5).items << Item::value(QStringLiteral("CANDIDATO"), QRectF(10, 0, 60, 5));
        // Counts only the rows of the current vacancy group and starts again at each break of that
        // group.
        report.groupFooter(vacancy, 6).items << Item::counter(CountScope::group(vacancy), QRectF(0, 0, 60, 5), QStringLiteral("Candidatos/Vaga: "));
        // Counts the rows of the whole company group, so it spans the vacancy groups inside it.
        report.groupFooter(company, 7).items << Item::counter(CountScope::group(company), QRectF(0, 0, 60, 5),
                                                             QStringLiteral("Candidatos - Empresa: "));
        // The summary band prints once after the last row and counts every row of the report.
        report.addBand(BandType::Summary, 6).items << Item::counter(CountScope::wholeReport(), QRectF(0, 0, 60, 5),
                                                                    QStringLiteral("Qtde Candidatos: "));
    }
    // Returns a pointer into the page's own text list, valid only while that page lives; nullptr
    // when no text matches exactly.
    const report::PageModel::Text* find(const report::PageModel::Page& page, const QString& text) const
    {
        for (const auto& t : page.texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }

    db::MemTable rows;
    report::Report report;
};

// With the four rows of addProcesses(), the change from Alfa to Beta must close the vacancy group
// too, even though both rows say "Analista".
TEST_F(ReportTest, AnOuterBreakBreaksTheInnerGroupsAndFootersPrintInnermostFirstOnce)
{
    addProcesses();
    addGroupsAndCounts();
    const report::PageModel model = report.render();
    ASSERT_EQ(model.pages.size(), 1);
    // Footers close innermost first: the vacancy footer then the company footer, each printed once
    // per break and never repeated.
    EXPECT_EQ(model.pages[0].plainText(), QStringLiteral("Alfa\nAnalista\nAna\nBia\nCandidatos/Vaga: 2\n"
                                                         "Alfa\nMotorista\nCaio\nCandidatos/Vaga: 1\nCandidatos - Empresa: 3\n"
                                                         "Beta\nAnalista\nAna\nCandidatos/Vaga: 1\nCandidatos - Empresa: 1\n"
                                                         "Qtde Candidatos: 4"));
    // Each band stands below the one before: header 6, detail 5, footers 6 and 7, from the top margin.
    const auto& texts = model.pages[0].texts;
    // Traced from the 10 mm top margin: header at 10, Ana 16, Bia 21, vacancy footer 26, next
    // header 32, Caio 38, vacancy footer 43, company footer 49, which is 7 mm high, so the Beta
    // header is at 56, Ana 62, footers 67 and 73, and the summary at 73 + 7 = 80. A header puts
    // two texts at the same top.
    const QList<qreal> tops{10, 10, 16, 21, 26, 32, 32, 38, 43, 49, 56, 56, 62, 67, 73, 80};
    ASSERT_EQ(texts.size(), tops.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_DOUBLE_EQ(texts[i].mm.top(), tops[i]) << texts[i].text.toStdString();
    // Texts are listed in print order, so index 11 is Beta's vacancy, after Beta at 10.
    EXPECT_DOUBLE_EQ(texts[11].mm.left(), 55);  // "Analista" of Beta: margin 10 + 45
    EXPECT_DOUBLE_EQ(texts[12].mm.left(), 20);  // "Ana": margin 10 + 10
}

// Sixty detail rows of 5 mm take 300 mm, more than one A4 page, so the groups and counts must
// carry over to a second page.
TEST_F(ReportTest, GroupsAndCountsRunAcrossPagesWithHeadersAndFootersOnEachPage)
{
    // Rows 0 to 44 are Alfa and 45 to 59 Beta. i / 20 puts rows 0 to 19 in Vaga 0, 20 to 39 in
    // Vaga 1 and 40 to 59 in Vaga 2, so Vaga 2 is split between the two companies.
    for (int i = 0; i < 60; ++i)
        add(i < 45 ? QStringLiteral("Alfa") : QStringLiteral("Beta"), QStringLiteral("Vaga %1").arg(i / 20), QStringLiteral("C%1").arg(i));
    report.addBand(BandType::PageHeader, 10).items << Item::label(QStringLiteral("Relatório -  Processo Seletivo"), QRectF(0, 0, 190, 8));
    report.addBand(BandType::ColumnHeader, 6).items << Item::label(QStringLiteral("Nome do Candidato:"), QRectF(0, 0, 60, 5));
    report.addBand(BandType::PageFooter, 6).items << Item::systemData(report::SystemData::PageNumber, QRectF(0, 0, 190, 5),
                                                                      QStringLiteral("Página: "));
    addGroupsAndCounts();
    const report::PageModel model = report.render();
    ASSERT_EQ(model.pages.size(), 2);
    const QString all = model.pages[0].plainText() + QLatin1Char('\n') + model.pages[1].plainText();
    // A count that runs across the page break must keep counting, not restart on the new page.
    EXPECT_EQ(all.count(QStringLiteral("Candidatos/Vaga: 20")), 2);   // Alfa: Vaga 0 and Vaga 1
    EXPECT_EQ(all.count(QStringLiteral("Candidatos/Vaga: 5\n")), 1);  // Alfa: Vaga 2 (40..44)
    EXPECT_EQ(all.count(QStringLiteral("Candidatos/Vaga: 15")), 1);   // Beta: Vaga 2 (45..59)
    EXPECT_TRUE(all.contains(QStringLiteral("Candidatos - Empresa: 45\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("Candidatos - Empresa: 15\n")));
    // The summary comes after the last row and before the second page's footer, so the footer is
    // the last text on the page.
    EXPECT_TRUE(model.pages[1].plainText().endsWith(QStringLiteral("Qtde Candidatos: 60\nPágina: 2")));
    for (int p = 0; p < 2; ++p) {
        // The page header and column header start each page, not only the first.
        EXPECT_TRUE(model.pages[p].plainText().startsWith(QStringLiteral("Relatório -  Processo Seletivo\nNome do Candidato:\n")));
        const auto* footer = find(model.pages[p], QStringLiteral("Página: %1").arg(p + 1));
        ASSERT_NE(footer, nullptr);
        // A page footer stands at the page's foot: 297 mm A4 height less the 10 mm bottom margin
        // less its 6 mm height gives 281.
        EXPECT_DOUBLE_EQ(footer->mm.top(), 297 - 10 - 6);
    }
}

// A detail band with newPageBefore set starts each row on a fresh page, but the first row must not
// leave a blank page before it: four rows give four pages, not five.
TEST_F(ReportTest, ADetailThatStartsANewPagePrintsOneRowPerPage)
{
    addProcesses();
    report.addBand(BandType::PageHeader, 10).items << Item::label(QStringLiteral("Avaliação de Candidatos - Teste/Entrevista"), QRectF(0, 0, 190, 8));
    report::Band& detail = report.addBand(BandType::Detail, 20);
    detail.newPageBefore = true;
    detail.items << Item::value(QStringLiteral("CANDIDATO"), QRectF(0, 0, 60, 5));
    report.addBand(BandType::PageFooter, 6).items << Item::systemData(report::SystemData::PageNumber, QRectF(0, 0, 190, 5),
                                                                      QStringLiteral("Página: "));
    const report::PageModel model = report.render();
    ASSERT_EQ(model.pages.size(), 4);
    const QStringList names{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"), QStringLiteral("Ana")};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(model.pages[p].plainText(),
                  QStringLiteral("Avaliação de Candidatos - Teste/Entrevista\n%1\nPágina: %2").arg(names[p]).arg(p + 1));
        // texts[1] is the candidate: 10 mm top margin plus the 10 mm page header gives 20.
        EXPECT_DOUBLE_EQ(model.pages[p].texts[1].mm.top(), 20);  // right under the page header
    }
}

// Columns can be named or given by position; a position past the last column, an unknown name or a
// code missing from the list all print an empty text instead of failing.
TEST_F(ReportTest, FieldsByPositionThroughCodeListsAndComputed)
{
    add(QStringLiteral("Alfa"), QStringLiteral("Analista"), QStringLiteral("Ana"), 1);
    add(QStringLiteral("Beta"), QStringLiteral("Copeiro"), QStringLiteral("Bia"), 2);
    add(QStringLiteral("Gama"), QStringLiteral("Motorista"), QStringLiteral("Caio"), 0);
    const report::CodeList types{{1, QStringLiteral("Entrevista")}, {2, QStringLiteral("Teste")}};
    // Column::at(0), at(2) and at(1) are EMPRESA, CANDIDATO and VAGA in SetUp's order; at(9) and
    // "SNAOHA" name nothing. The computed item reads "empresa" in lower case, which must still
    // find the column.
    report.addBand(BandType::Detail, 5).items
        << Item::value(Column::at(0), QRectF(0, 0, 30, 5)) << Item::value(Column::at(2), QRectF(30, 0, 30, 5))
        << Item::mapped(QStringLiteral("BYTIPO"), types, QRectF(60, 0, 30, 5))
        << Item::computed([](const report::Row& r) { return r.text(Column::at(1)) + QStringLiteral(" / ") + r.text(QStringLiteral("empresa")); },
                          QRectF(90, 0, 60, 5))
        << Item::value(Column::at(9), QRectF(150, 0, 20, 5)) << Item::value(QStringLiteral("SNAOHA"), QRectF(170, 0, 20, 5));
    const report::PageModel model = report.render();
    ASSERT_EQ(model.pages.size(), 1);
    // plainText() joins a page's texts with new lines, so each empty item leaves an empty line.
    // The Gama row's type 0 is in neither code list entry, so its third text is empty too.
    EXPECT_EQ(model.pages[0].plainText(), QStringLiteral("Alfa\nAna\nEntrevista\nAnalista / Alfa\n\n\n"
                                                         "Beta\nBia\nTeste\nCopeiro / Beta\n\n\n"
                                                         "Gama\nCaio\n\nMotorista / Gama\n\n"));
}

// The pie is computed over the whole table and sits in the column header band, so it is drawn
// again on every page that band prints on.
TEST_F(ReportTest, APieWithItsOtherSliceStandsInTheColumnHeaderOfEveryPage)
{
    report::PieChartDefinition pie;
    pie.label = QStringLiteral("EMPRESA");
    pie.value = QStringLiteral("BYTIPO");
    // As the test's own numbers show, a slice of exactly 4 % stays and a smaller one joins the
    // slice named "Outras Funções".
    pie.options = chart::PieOptions{4, "Outras Funções", 1};
    // 50 in all: Gama is exactly 4 % and stays a slice; Delta (2 %) and the rows of 0 are gathered.
    add(QStringLiteral("Beta"), {}, {}, 8);
    add(QStringLiteral("Delta"), {}, {}, 1);
    add(QStringLiteral("Alfa"), {}, {}, 39);
    add(QStringLiteral("Gama"), {}, {}, 2);
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("Épsilon %1").arg(i), {}, {}, 0);
    // 44 detail rows under a 100 mm header need more than one page, which gives the two pages
    // checked below.
    report::Band& header = report.addBand(BandType::ColumnHeader, 100);
    header.items << Item::pieChart(pie, QRectF(0, 0, 190, 90)) << Item::label(QStringLiteral("Quant."), QRectF(0, 92, 30, 5));
    report.addBand(BandType::Detail, 5).items << Item::value(QStringLiteral("EMPRESA"), QRectF(0, 0, 60, 5));

    const report::PageModel model = report.render();
    ASSERT_EQ(model.pages.size(), 2);
    for (const auto& page : model.pages) {
        ASSERT_EQ(page.pies.size(), 1);
        const auto& drawn = page.pies[0];
        // The pie's box is offset by the 10 mm left and top margins.
        EXPECT_EQ(drawn.mm, QRectF(10, 10, 190, 90));
        // Four slices: three companies plus the gathered one; the zero rows add no slice of their
        // own.
        ASSERT_EQ(drawn.slices.size(), 4u);
        const QStringList expected{QStringLiteral("Alfa 78.0%"), QStringLiteral("Beta 16.0%"), QStringLiteral("Gama 4.0%"),
                                   QStringLiteral("Outras Funções 2.0%")};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(QString::fromStdString(drawn.slices[size_t(k)].label) + QLatin1Char(' ') + drawn.markText(k), expected[k]);
        EXPECT_TRUE(drawn.slices[3].isOther);
        // The pie is not a text, so the first text of each page is the label placed under it.
        EXPECT_TRUE(page.plainText().startsWith(QStringLiteral("Quant.\n")));
    }
}

// With no rows there are no group headers or footers, but the page header, the column header and
// the summary with a count of 0 still make one page.
TEST_F(ReportTest, AnEmptyDatasetPrintsItsHeadersAndAZeroCountOnOnePage)
{
    report.addBand(BandType::PageHeader, 10).items << Item::label(QStringLiteral("Relatório Limpeza de Curriculos"), QRectF(0, 0, 190, 8));
    report.addBand(BandType::ColumnHeader, 6).items << Item::label(QStringLiteral("Código"), QRectF(0, 0, 30, 5));
    addGroupsAndCounts();
    const QString expected = QStringLiteral("Relatório Limpeza de Curriculos\nCódigo\nQtde Candidatos: 0");
    report::PageModel model = report.render();
    ASSERT_EQ(model.pages.size(), 1);
    EXPECT_EQ(model.pages[0].plainText(), expected);
    // A closed dataset must render exactly like an open empty one.
    rows.close();
    model = report.render();
    ASSERT_EQ(model.pages.size(), 1);
    EXPECT_EQ(model.pages[0].plainText(), expected);
}

// render() must not change the table's current row nor carry state over: counters and pie slices
// start from zero each time.
TEST_F(ReportTest, TwoRendersGiveTheSamePagesAndLeaveTheCurrentRowAlone)
{
    addProcesses();
    addGroupsAndCounts();
    report::PieChartDefinition pie;
    pie.label = QStringLiteral("CANDIDATO");
    pie.value = QStringLiteral("BYTIPO");
    report.addBand(BandType::Summary, 80).items << Item::pieChart(pie, QRectF(0, 0, 190, 75));
    // The date and time item prints the fixed print time set in SetUp, so both models can be
    // compared with ==.
    report.addBand(BandType::PageFooter, 6).items << Item::systemData(report::SystemData::DateTime, QRectF(0, 0, 190, 5));
    int opened = 0;
    // Called once before each render.
    report.beforePrint = [&] { ++opened; };
    // Record number 2 must still be current when render() returns.
    rows.setRecNo(2);
    const report::PageModel first = report.render();
    EXPECT_EQ(rows.recNo(), 2);
    const report::PageModel second = report.render();
    EXPECT_EQ(opened, 2);
    // The two models are compared whole, pages, texts and pies alike.
    EXPECT_EQ(first, second);
    ASSERT_EQ(second.pages.last().pies.size(), 1);
    // The four rows give four slices; a second render that added onto the first would give eight.
    EXPECT_EQ(second.pages.last().pies[0].slices.size(), 4u);  // not 8: nothing accumulates
}

// Grouping on a column the query doesn't return throws ReportError on render(); ui::guarded
// catches it, returns false and hands the message to the services.
TEST_F(ReportTest, AGroupOnAMissingColumnIsAClearErrorTheWindowShows)
{
    addProcesses();
    report.addGroup(QStringLiteral("NOMEFANTASIA"));
    EXPECT_THROW(report.render(), report::ReportError);
    testing_support::FakeServices services;
    EXPECT_FALSE(ui::guarded(services, [&] { report.render(); }));
    ASSERT_EQ(services.errors.size(), 1);
    // The message names the missing column as it was written in addGroup.
    EXPECT_EQ(services.errors[0], QStringLiteral("O relatório agrupa pela coluna \"NOMEFANTASIA\", que a consulta não traz."));
}

// A memo holding rich text is shown as its plain text, cut to as many lines as fit in the item's
// box and marked to clip; a value that isn't rich text is shown as it is.
TEST_F(ReportTest, AMemoShowsRichTextAsItsTextClippedToItsBox)
{
    // Four paragraphs, of which only the first two fit in the 9 mm box.
    add(QStringLiteral("Alfa"), {}, {}, 1,
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Primeira linha\\par Segunda\\par Terceira\\par Quarta\\par}"));
    add(QStringLiteral("Beta"), {}, {}, 1, QStringLiteral("Só uma linha"));
    report.addBand(BandType::Detail, 12).items << Item::memo(QStringLiteral("MAVALIACAO"), QRectF(0, 0, 100, 9));
    const report::PageModel model = report.render();
    ASSERT_EQ(model.pages[0].texts.size(), 2);
    // A 9-point line is about 3.7 mm high: two lines fit a 9 mm box.
    EXPECT_EQ(model.pages[0].texts[0].text, QStringLiteral("Primeira linha\nSegunda"));
    // clip tells the painter to cut the text at the box's edges.
    EXPECT_TRUE(model.pages[0].texts[0].clip);
    EXPECT_EQ(model.pages[0].texts[1].text, QStringLiteral("Só uma linha"));
}

// preview() opens the dialog through the services; onModal stands in for the dialog's event loop,
// checks the dialog and closes it by returning Rejected.
TEST_F(ReportTest, ThePreviewOpensMaximisedWithThePageFittedToItsWidth)
{
    addProcesses();
    addGroupsAndCounts();
    testing_support::FakeServices services;
    bool looked = false;
    services.onModal = [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        EXPECT_NE(preview, nullptr);
        if (preview) {
            EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
        }
        // The dialog must already be maximised before it is shown.
        EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
        // Shown, it starts at the top of the first page: the report's title in sight.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Gives the view time to lay out the pages before the scroll position is read.
        QTest::qWait(100);
        auto* view = preview ? preview->findChild<QGraphicsView*>() : nullptr;
        EXPECT_NE(view, nullptr);
        if (view) {
            // At its minimum the scroll bar shows the top of the first page.
            EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
        }
        looked = true;
        return int(QDialog::Rejected);
    };
    report.preview(nullptr, services);
    EXPECT_TRUE(looked);
    // The services record each modal dialog by its object name.
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("ReportPreview")});
}

/// A report with a pie, written to PDF: its text read back with pdftotext, its pages turned into
/// pictures with pdftoppm (KORVANE_KEEP_REPORT=folder keeps them to look at).
TEST_F(ReportTest, APieReportWrittenToPdfReadsBackAndShowsItsSlices)
{
    // The types total 12 + 7 + 5 + 1 = 25, giving 48 %, 28 %, 20 % and 4 %; with a threshold of 6
    // here, Copeiro's 4 % becomes the other slice.
    for (const auto& [name, n] : {std::pair{QStringLiteral("Analista de Sistemas"), 12}, {QStringLiteral("Vendedor"), 7},
                                  {QStringLiteral("Motorista"), 5}, {QStringLiteral("Copeiro"), 1}})
        add(name, {}, {}, n);
    report.setTitle(QStringLiteral("Gráfico Por Funções"));
    report.addBand(BandType::PageHeader, 12).items << Item::label(QStringLiteral("Gráfico Por Funções"), QRectF(0, 0, 190, 8), true, 14);
    report::PieChartDefinition pie;
    pie.label = QStringLiteral("EMPRESA");
    pie.value = QStringLiteral("BYTIPO");
    pie.options = chart::PieOptions{6, "Outras Funções", 1};
    // Each slice's mark shows its label and its percentage, which is what pdftotext reads back
    // below.
    pie.marks = chart::PieMarks::LabelAndPercent;
    // The column header band holds the pie and, under it, the column labels for the detail rows.
    report::Band& header = report.addBand(BandType::ColumnHeader, 95);
    header.items << Item::pieChart(pie, QRectF(0, 0, 190, 88)) << Item::label(QStringLiteral("Função"), QRectF(0, 89, 60, 5))
                 << Item::label(QStringLiteral("Quant."), QRectF(70, 89, 20, 5));
    report.addBand(BandType::Detail, 5).items << Item::value(QStringLiteral("EMPRESA"), QRectF(0, 0, 60, 5))
                                              << Item::value(QStringLiteral("BYTIPO"), QRectF(70, 0, 20, 5));

    // When an environment variable names a folder, the PDF and pictures are written there and
    // kept; otherwise they go to a temporary folder removed with dir.
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("KORVANE_KEEP_REPORT");
    const QString folder = keep.isEmpty() ? dir.path() : keep;
    const QString pdf = folder + QStringLiteral("/pie.pdf");
    // writePdf returns false when the file can't be written.
    ASSERT_TRUE(report.writePdf(pdf));

    QProcess text;
    // -layout keeps each slice's label and percentage on one line; "-" sends the text to standard
    // output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    // "Copeiro" is read from its detail row, since its share is shown as the other slice.
    for (const char* s : {"Gráfico Por Funções", "Analista de Sistemas 48.0%", "Vendedor 28.0%", "Motorista 20.0%",
                          "Outras Funções 4.0%", "Copeiro"})
        EXPECT_TRUE(read.contains(QString::fromUtf8(s))) << s << "\n" << read.toStdString();

    QProcess picture;
    // Renders every page as PNG at 50 dpi, named with the given prefix and the page number, so
    // page 1 is pie-1.png.
    picture.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                                               folder + QStringLiteral("/pie")});
    ASSERT_TRUE(picture.waitForFinished(30000));
    const QImage page(folder + QStringLiteral("/pie-1.png"));
    ASSERT_FALSE(page.isNull());
    // Every slice's colour is painted on the page.
    for (int k = 0; k < 4; ++k) {
        // The test takes sliceColor(k) to be the fill of the k-th slice drawn.
        const QColor wanted = QColor(QRgb(chart::sliceColor(k)));
        bool seen = false;
        // Stops at the first pixel close enough, so the whole page is searched only when a colour
        // is missing.
        for (int y = 0; y < page.height() && !seen; ++y)
            for (int x = 0; x < page.width() && !seen; ++x) {
                const QColor c = page.pixelColor(x, y);
                // A tolerance under 6 per channel allows for the small shifts the PDF rendering
                // brings to a colour.
                seen = std::abs(c.red() - wanted.red()) < 6 && std::abs(c.green() - wanted.green()) < 6 && std::abs(c.blue() - wanted.blue()) < 6;
            }
        EXPECT_TRUE(seen) << "slice " << k;
    }
}

} // namespace
