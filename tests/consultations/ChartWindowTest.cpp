/*
 * Tests the two candidate-count windows, by function and by way of receipt, through their forms
 * the way an operator uses them. Each test types a period, runs the count from the tool bar, and
 * then reads the grid, the pie's legend and marks, or the report saved as PDF. ChartFixture fills
 * a month of candidates whose shares sit exactly on and just below the gathering thresholds.
 * `open()` must run before the other helpers, since it points `f` at the window's form and they
 * all act through it.
 */
#include "consultations/CandidatesByFunctionWindow.h"
#include "consultations/CandidatesByReceiptWayWindow.h"
#include "platform/chart/PieChartView.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "tests/consultations/ConsultationFixture.h"
#include "tests/platform/chart/PiePicture.h"

#include "ui_CountWindow.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTabWidget>

#include <stdexcept>

namespace {

/// 100 candidates registered in September 2003 (candidate n on day 1 + n mod 30, so some on the
/// 30th), each wanting one function and sent by one way of receipt, plus one candidate on each side
/// of the month:
///   functions  10 "Analista 'A' & <Cia>" 60, 11 Vendedor 20, 12 Motorista 12, 13 Copeiro 4 (exactly
///              4 %), 14 Porteiro 3, 15 Jardineiro 1 (both below 4 %)
///   ways       1 Korvane Web 60, 2 E-mail 29, 3 Indicação 6 (exactly 6 %), 4 Anúncio 5 (below 6 %)
class ChartFixture : public ConsultationFixture {
protected:
    // Seeds the descriptions that need a table row here; way 1 gets none, yet its text shows up in
    // the counts.
    ChartFixture()
    {
        // Quotes inside the SQL literals are doubled so that the stored text keeps the
        // apostrophes, and `&` and `<` stay in to show that neither the grid nor the report reads
        // them as markup.
        for (const char* s : {"insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (10, 'Analista ''A'' & <Cia>')",
                              "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (11, 'Vendedor')",
                              "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (12, 'Motorista')",
                              "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (13, 'Copeiro')",
                              "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (14, 'Porteiro')",
                              "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (15, 'Jardineiro')",
                              "insert into TFORMARECEB (WFORMARECEB, SDESCRFORMARECEB) values (2, 'E-mail')",
                              "insert into TFORMARECEB (WFORMARECEB, SDESCRFORMARECEB) values (3, 'Indicação')",
                              "insert into TFORMARECEB (WFORMARECEB, SDESCRFORMARECEB) values (4, 'Anúncio')"})
            database.exec(u(s));
        // For each n from 1 to 100, the day is 1 + n mod 30: n = 29, 59 and 89 land on the 30th,
        // and n = 30, 60 and 90 on the 1st. The function is decided by thresholds, so 60 + 20 + 12
        // + 4 + 3 + 1 = 100, and the way likewise, so 60 + 29 + 6 + 5 = 100.
        database.exec(u("execute block as declare n integer = 0; declare f integer; declare w integer; begin "
                        "while (n < 100) do begin n = n + 1; "
                        "f = case when n <= 60 then 10 when n <= 80 then 11 when n <= 92 then 12 when n <= 96 then 13 "
                        "when n <= 99 then 14 else 15 end; "
                        "w = case when n <= 60 then 1 when n <= 89 then 2 when n <= 95 then 3 else 4 end; "
                        "insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATACADASTRO, WFORMARECEB) "
                        "values (:n, 'Candidato ' || :n, dateadd(mod(:n, 30) day to date '2003-09-01'), :w); "
                        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (:n, :f); end end"));
        // Candidates 101 and 102 sit one day on each side of September, both with function 15 and
        // way 2, so a period boundary that was off by a day would change the counts.
        database.exec(u("insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATACADASTRO, WFORMARECEB) values (101, 'Antes', '2003-08-31', 2)"));
        database.exec(u("insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATACADASTRO, WFORMARECEB) values (102, 'Depois', '2003-10-01', 2)"));
        database.exec(u("insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (101, 15)"));
        database.exec(u("insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (102, 15)"));
    }

    // Builds the window on the fixture's context and shows it, so that key and mouse events reach
    // its widgets.
    template <typename Window>
    std::unique_ptr<Window> open()
    {
        auto w = std::make_unique<Window>(context());
        w->show();
        f = &w->form();
        return w;
    }
    // Dates are typed as ddmmyyyy digits into the masked edits. An empty string leaves an edit
    // blank.
    void period(const char* first, const char* last)
    {
        typeInto(f->firstDateEdit, QString::fromLatin1(first));
        typeInto(f->lastDateEdit, QString::fromLatin1(last));
    }
    // Runs the count by clicking the tool button of the count action, not by calling the window
    // directly.
    void run() { clickAction(f->toolBar, f->countAction); }
    void print() { clickAction(f->toolBar, f->printAction); }
    // The legend's and marks' texts as the chart view holds them, read without drawing the chart.
    QStringList legend() { return f->pieChart->legendTexts(); }
    QStringList marks() { return f->pieChart->markTexts(); }

    /// Nineteen more functions, each wanted by 5 of 100 candidates registered in 2004 but the
    /// first (by 10): nineteen slices, none gathered, one of them with a description as long as
    /// the column holds.
    static QStringList nineteenFunctions()
    {
        // The fourteenth entry fills the description column completely, which checks that legend
        // and report print it uncut. None of the names contains a quote, so they can go into the
        // SQL text as they are.
        return {u("Auxiliar Administrativo"), u("Recepcionista"), u("Secretária Executiva"), u("Analista Financeiro"),
                u("Contador"), u("Gerente Comercial"), u("Programador"), u("Analista de Sistemas"), u("Técnico em Informática"),
                u("Eletricista"), u("Almoxarife"), u("Enfermeiro(a)"), u("Cozinheiro(a)"),
                u("Operador de Empilhadeira e Máquina de Carga Pesada"), u("Auxiliar de Limpeza"), u("Garçom"),
                u("Analista de RH"), u("Engenheiro Civil"), u("Pedreiro")};
    }
    void addNineteenFunctions()
    {
        // Function codes 20 to 38 follow the list's order.
        const QStringList names = nineteenFunctions();
        for (int k = 0; k < names.size(); ++k)
            database.exec(u("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (%1, '%2')").arg(20 + k).arg(names[k]));
        // Day n is n days after 2004-01-01, so every row falls between January and April 2004.
        // Candidates 1 to 10 take function 20, and each n from 11 on takes 21 + (n - 11) / 5: n =
        // 11 to 15 gives 21 and n = 96 to 100 gives 38. That makes 10 % for one function and 5 %
        // for each of the other eighteen.
        database.exec(u("execute block as declare n integer = 0; begin while (n < 100) do begin n = n + 1; "
                        "insert into TCANDIDATO (DWCANDIDATO, SNOME, DTDATACADASTRO, WFORMARECEB) "
                        "values (200 + :n, 'Candidata ' || :n, dateadd(mod(:n, 300) day to date '2004-01-01'), 1); "
                        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) "
                        "values (200 + :n, case when :n <= 10 then 20 else 21 + (:n - 11) / 5 end); end end"));
    }

    // Set by `open()`; null until then.
    Ui::CountWindow* f = nullptr;
};

// Lets grid rows be compared whatever order the count returns them in.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

TEST_F(ChartFixture, ByFunctionCountsThePeriodAndKeepsASliceOfExactlyFourPercent)
{
    // This window gathers every function below 4 % into one slice. Copeiro at exactly 4 % keeps
    // its own slice, while Porteiro and Jardineiro (3 + 1 = 4) become "Outras Funções".
    auto w = open<CandidatesByFunctionWindow>();
    EXPECT_EQ(w->windowTitle(), u("Gráfico por Funções"));
    EXPECT_EQ(f->pages->currentWidget(), f->gridTab);  // "Dados" first
    EXPECT_TRUE(f->sortGroup->isHidden());
    EXPECT_EQ(f->sortCombo->currentText(), u("Valores"));
    period("01092003", "30092003");
    run();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    EXPECT_EQ(titlesOf(f->countGrid), (QStringList{u("FUNCAO"), u("DESCRICAO"), u("QTDE")}));
    // The code, description and quantity columns; the quoted, markup-laden description comes back
    // unchanged.
    EXPECT_EQ(sorted(rowsOf(f->countGrid)), (QStringList{u("10|Analista 'A' & <Cia>|60"), u("11|Vendedor|20"), u("12|Motorista|12"),
                                                      u("13|Copeiro|4"), u("14|Porteiro|3"), u("15|Jardineiro|1")}));
    EXPECT_EQ(legend(), (QStringList{u("Analista 'A' & <Cia>"), u("Vendedor"), u("Motorista"), u("Copeiro"), u("Outras Funções")}));
    // In the base language the marks use a decimal comma, and the gathered slice shows 4,0 %
    // because 3 + 1 of 100 add up.
    EXPECT_EQ(marks(), (QStringList{u("60,0%"), u("20,0%"), u("12,0%"), u("4,0%"), u("4,0%")}));
    EXPECT_EQ(w->countedFirst(), QDate(2003, 9, 1));
    EXPECT_EQ(w->countedLast(), QDate(2003, 9, 30));
    // Switches to the chart tab so that the kept picture shows the pie.
    f->pages->setCurrentWidget(f->chartTab);
    keepPicture(w.get(), u("CandidatesByFunctionWindow"));
}

TEST_F(ChartFixture, ByWayOfReceiptHidesTheCodeAndKeepsASliceOfExactlySixPercent)
{
    // Ways below 6 % are gathered: Anúncio (5) becomes a slice of its own name, while Indicação at
    // exactly 6 % stays. This window shows no code column.
    auto w = open<CandidatesByReceiptWayWindow>();
    EXPECT_EQ(w->windowTitle(), u("Consulta/Relatório CV por Forma de Recebimento"));
    period("01092003", "30092003");
    run();
    EXPECT_EQ(titlesOf(f->countGrid), (QStringList{u("Descricao"), u("Quant")}));
    EXPECT_EQ(sorted(rowsOf(f->countGrid)), (QStringList{u("Anúncio|5"), u("E-mail|29"), u("Indicação|6"), u("Korvane Web|60")}));
    EXPECT_EQ(legend(), (QStringList{u("Korvane Web"), u("E-mail"), u("Indicação"), u("Outras Funções")}));
    EXPECT_EQ(marks(), (QStringList{u("60,0%"), u("29,0%"), u("6,0%"), u("5,0%")}));
    f->pages->setCurrentWidget(f->chartTab);
    keepPicture(w.get(), u("CandidatesByReceiptWayWindow"));
}

TEST_F(ChartFixture, TheLastDayCountsAndTheDaysAroundThePeriodDoNot)
{
    // With nothing in September counted, only the boundary rows can tell a closed range from an
    // open one.
    auto w = open<CandidatesByReceiptWayWindow>();
    period("30092003", "01102003");  // candidates 29, 59, 89 on the 30th and "Depois"
    run();
    // Candidates 29 and 59 are way 1, and 89 and "Depois" are way 2, so each way counts 2.
    EXPECT_EQ(sorted(rowsOf(f->countGrid)), (QStringList{u("E-mail|2"), u("Korvane Web|2")}));
    period("31082003", "31082003");  // only "Antes"
    run();
    EXPECT_EQ(rowsOf(f->countGrid), QStringList{u("E-mail|1")});
}

struct PeriodCase {
    const char* first;
    const char* last;
    std::vector<const char*> messages;
};

class ChartPeriod : public ChartFixture, public ::testing::WithParamInterface<PeriodCase> {};

// Focus is put on the last date edit first, so that a failed check can be seen moving it to the
// first date edit.
TEST_P(ChartPeriod, ChecksRunInOrderAndEachShowsItsMessage)
{
    auto w = open<CandidatesByFunctionWindow>();
    period(GetParam().first, GetParam().last);
    f->lastDateEdit->setFocus();
    run();
    QStringList expected;
    // The expected keys are turned into their texts in the current language, as the window shows
    // them.
    for (const char* m : GetParam().messages)
        expected << ConstantText(QString::fromLatin1(m));
    EXPECT_EQ(services.errors, expected);
    // Counts open only when every check passed.
    EXPECT_EQ(w->counts().isActive(), expected.isEmpty());
    if (!expected.isEmpty()) {
        EXPECT_EQ(w->focusWidget(), f->firstDateEdit);
    }
}

// The last-date-only case gives just MSGINFPERIO, while the first-date-only case adds ERRDTINVERT
// to it, so the checks go on after a missing date. "31022003" names no real day and "010920" is
// short; both give ERRDTINVALI. A one-day period is valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartPeriod,
    ::testing::Values(PeriodCase{"", "", {"MSGINFPERIO"}}, PeriodCase{"01092003", "", {"MSGINFPERIO", "ERRDTINVERT"}},
                      PeriodCase{"", "30092003", {"MSGINFPERIO"}}, PeriodCase{"31022003", "30092003", {"ERRDTINVALI"}},
                      PeriodCase{"010920", "30092003", {"ERRDTINVALI"}}, PeriodCase{"30092003", "01092003", {"ERRDTINVERT"}},
                      PeriodCase{"15092003", "15092003", {}}));

TEST_F(ChartFixture, ChangingADateEmptiesTheGridAndTheChart)
{
    auto w = open<CandidatesByFunctionWindow>();
    period("01092003", "30092003");
    run();
    // Six function rows: 10 to 15.
    ASSERT_EQ(rowsOf(f->countGrid).size(), 6);
    f->lastDateEdit->setFocus();
    // End then Backspace removes the last digit of the last date, which is an edit the operator
    // makes by hand.
    QTest::keyClick(f->lastDateEdit, Qt::Key_End);
    QTest::keyClick(f->lastDateEdit, Qt::Key_Backspace);
    // Any change to a date must close the counts, so that the grid and the chart never show a
    // period other than the one typed.
    EXPECT_FALSE(w->counts().isActive());
    EXPECT_TRUE(rowsOf(f->countGrid).isEmpty());
    EXPECT_TRUE(legend().isEmpty());
}

TEST_F(ChartFixture, AnEmptyPeriodGivesAnEmptyGridAndChartAndAReportWithItsHeadersOnly)
{
    auto w = open<CandidatesByFunctionWindow>();
    // No candidate in the seed falls in 2010.
    period("01012010", "31122010");
    run();
    EXPECT_TRUE(w->counts().isActive());
    EXPECT_TRUE(rowsOf(f->countGrid).isEmpty());
    EXPECT_TRUE(legend().isEmpty());
    // From here on, each preview is saved as PDF and closed; its pages are read back with
    // pdftotext.
    savePreviewsAsPdf();
    print();
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    // Title, period, column headers and page number still print when there are no rows.
    for (const char* s : {"Gráfico Por Funções", "Período: 01/01/2010 a 31/12/2010", "Código", "Função", "Quant.", "Página: 1"})
        EXPECT_TRUE(pages[0].contains(u(s))) << s;
    EXPECT_FALSE(pages[0].contains(u("Vendedor")));
}

TEST_F(ChartFixture, TheReportShowsTitlePeriodRowsAndPieAndSavingAfterPreviewDoesNotDoubleTheSlices)
{
    auto w = open<CandidatesByFunctionWindow>();
    period("01092003", "30092003");
    run();
    savePreviewsAsPdf();
    print();
    // Both previews are built from one window; `previewedPages` reads only the second PDF, so a
    // slice added twice would show in it.
    print();  // a second preview of the same window
    EXPECT_EQ(services.modalWindows, (QStringList{u("ReportPreview"), u("ReportPreview")}));
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    // The gathered 4,0 % mark and Copeiro's own 4,0 % share the text, so the check only needs one
    // of them.
    for (const char* s : {"Gráfico Por Funções", "Período: 01/09/2003 a 30/09/2003", "Código", "Função", "Quant.",
                          "Analista 'A' & <Cia>", "Jardineiro", "13/12/2026 09:30:00", "Página: 1", "60,0%", "4,0%"})
        EXPECT_TRUE(page.contains(u(s))) << s << "\n" << page.toStdString();
    // The legend names each slice once: the gathered slice is not drawn twice.
    EXPECT_EQ(page.count(u("Outras Funções")), 1) << page.toStdString();
    EXPECT_EQ(page.count(u("Vendedor")), 2);  // its row and its legend entry
    // Rows in the order of the count: code, description, quantity.
    EXPECT_TRUE(page.contains(QRegularExpression(u("11\\s+Vendedor\\s+20\\n")))) << page.toStdString();
    // The pie is drawn: each of the five slices in its colour, and no sixth.
    const QImage picture = previewedPicture();
    // A null image means pdftoppm produced no page picture.
    ASSERT_FALSE(picture.isNull());
    // Five slices take colours 0 to 4, and the unused sixth colour must not appear anywhere on the
    // page.
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(shows(picture, QColor(QRgb(chart::sliceColor(k))))) << "slice " << k;
    EXPECT_FALSE(shows(picture, QColor(QRgb(chart::sliceColor(5)))));
}

TEST_F(ChartFixture, NineteenSlicesEachHaveTheirColourAndTheirTextInTheWindowsLegendAndInTheReport)
{
    addNineteenFunctions();
    auto w = open<CandidatesByFunctionWindow>();
    period("01012004", "31122004");
    run();
    // Twenty-two functions exist, yet only the nineteen from 2004 count. None is below 4 %, so
    // nothing is gathered, and the 5 % ties appear in code order after the 10 % slice.
    ASSERT_EQ(legend(), nineteenFunctions());
    f->pages->setCurrentWidget(f->chartTab);
    // The chart tab is shown first so that the view lays itself out before its layout is read and
    // grabbed.
    const chart::PieLayout layout = f->pieChart->currentLayout();
    ASSERT_EQ(layout.legend.size(), 19u);
    // Every legend entry of the layout must really be drawn in the grabbed picture.
    EXPECT_EQ(testing_support::undrawnLegendEntries(f->pieChart->grab().toImage(), layout), QStringList());

    savePreviewsAsPdf();
    print();
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    // Each description twice: its row and its legend entry, whole.
    for (const QString& name : nineteenFunctions())
        EXPECT_EQ(pages[0].count(name), 2) << name.toStdString() << "\n" << pages[0].toStdString();
    const QImage picture = previewedPicture();
    // The report's pie needs all nineteen colours, not just the first few.
    for (int k = 0; k < 19; ++k)
        EXPECT_TRUE(shows(picture, QColor(QRgb(chart::sliceColor(k))))) << "slice " << k;
    keepPicture(w.get(), u("CandidatesByFunctionWindow_19"));
}

/// The shares in the window and on paper are written as the operator's language writes numbers,
/// also after the language changed with the window open.
TEST_F(ChartFixture, PercentagesFollowTheLanguage)
{
    // Puts the base language back when the test ends, so later tests never start in a language
    // left over from here.
    struct Restore {
        ~Restore() { Languages().setCurrentLanguage(kBaseLanguage); }
    } restore;
    // Makes the language files, 1033 among them, known to the shared language manager.
    Languages().registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    auto w = open<CandidatesByReceiptWayWindow>();
    period("01092003", "30092003");
    run();
    savePreviewsAsPdf();
    struct Case {
        int language;
        QStringList marks;
        const char* printed;
        const char* notPrinted;
    };
    // Language 1033 writes shares with a point and 1046 with a comma; each case also rejects the
    // other separator on paper.
    for (const Case& c : {Case{1033, {u("60.0%"), u("29.0%"), u("6.0%"), u("5.0%")}, "29.0%", "29,0%"},
                          Case{1046, {u("60,0%"), u("29,0%"), u("6,0%"), u("5,0%")}, "29,0%", "29.0%"}}) {
        // The language changes while the window is still open and holding its counts; the marks
        // must be rewritten without running again.
        Languages().setCurrentLanguage(c.language);
        EXPECT_EQ(marks(), c.marks) << c.language;
        print();
        // `value(0)` gives an empty page when no PDF was saved, so the checks fail rather than
        // index out of range.
        const QString page = previewedPages().value(0);
        EXPECT_TRUE(page.contains(u(c.printed))) << c.language << "\n" << page.toStdString();
        EXPECT_FALSE(page.contains(u(c.notPrinted))) << c.language;
    }
}

TEST_F(ChartFixture, PrintingAfterADateChangedCountsTheNewPeriodAndNamesIt)
{
    auto w = open<CandidatesByReceiptWayWindow>();
    period("01092003", "30092003");
    run();
    // The new date closes the old counts before anything is printed.
    period("31082003", "31082003");
    ASSERT_FALSE(w->counts().isActive());
    savePreviewsAsPdf();
    // Printing with the counts closed first counts the typed period again and then names that
    // period on the report.
    print();
    EXPECT_TRUE(w->counts().isActive());
    // Only "Antes" was registered on 31/08, by way 2, so the grid holds E-mail 1 and way 1 is
    // gone.
    EXPECT_EQ(rowsOf(f->countGrid), QStringList{u("E-mail|1")});
    const QString page = previewedPages().value(0);
    EXPECT_TRUE(page.contains(u("Período: 31/08/2003 a 31/08/2003"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(u("2\\s+E-mail\\s+1\\n")))) << page.toStdString();
    EXPECT_FALSE(page.contains(u("Korvane Web")));
}

TEST_F(ChartFixture, PrintingBeforeAnyRunChecksThePeriodFirst)
{
    auto w = open<CandidatesByFunctionWindow>();
    savePreviewsAsPdf();
    // With no dates typed, printing gives MSGINFPERIO and opens no preview.
    print();
    EXPECT_EQ(services.errors, QStringList{ConstantText(u("MSGINFPERIO"))});
    EXPECT_TRUE(services.modalWindows.isEmpty());
    period("01092003", "30092003");
    // With a period typed but no run, printing counts by itself.
    print();
    EXPECT_EQ(services.modalWindows, QStringList{u("ReportPreview")});
    EXPECT_TRUE(previewedPages().value(0).contains(u("Período: 01/09/2003 a 30/09/2003")));
}

TEST_F(ChartFixture, AFailureWhilePrintingIsShown)
{
    auto w = open<CandidatesByFunctionWindow>();
    period("01092003", "30092003");
    run();
    // The preview's modal call throws; the window must show the exception's text as an error
    // instead of letting it escape.
    services.onModal = [](QDialog&) -> int { throw std::runtime_error("A impressora não respondeu"); };
    print();
    EXPECT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors.value(0).contains(u("A impressora não respondeu"))) << services.errors.value(0).toStdString();
    // After the failure the window stays open and keeps its counts.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->counts().isActive());
}

TEST_F(ChartFixture, TheKeysOfTheToolBarRunPrintAndClose)
{
    auto w = open<CandidatesByFunctionWindow>();
    // Alt shortcuts reach only the active window.
    QApplication::setActiveWindow(w.get());
    period("01092003", "30092003");
    // Alt+X runs the count, Alt+P previews the report, and Alt+S closes the window. No `onModal`
    // is set, so the preview is only recorded.
    QTest::keyClick(w.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(w->counts().isActive());
    QTest::keyClick(w.get(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(services.modalWindows, QStringList{u("ReportPreview")});
    QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
