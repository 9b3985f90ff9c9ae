/*
 * Drives the general vacancy consultation window: a listing of vacancies filtered by company,
 * opening dates and situation, or a summary counted per grouping and drawn as a pie chart. The
 * fixture fills the shared vacancy data, builds the window, and offers helpers that first go back
 * to the criteria tab, because filtering moves the window to the results tab. Tests set criteria,
 * click filter or print, and compare the grid rows, the statement fragments of the result data
 * set, the chart's legend and marks, or the text of the PDF previews. One parameterised suite runs
 * the opening-date cases; the other tests rebuild or alter the data where they need to.
 */
#include "consultations/VacancyConsultationWindow.h"
#include "maintenance/CompanySearchDialog.h"
#include "platform/chart/PieChartView.h"
#include "platform/db/DataSet.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "tests/consultations/ConsultationFixture.h"
#include "tests/consultations/VacancyData.h"
#include "tests/platform/chart/PiePicture.h"

#include "ui_VacancyConsultationWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>

#include <stdexcept>

namespace {

class VacancyConsultation : public ConsultationFixture {
protected:
    VacancyConsultation()
    {
        fillVacancyData(database);
        window = std::make_unique<VacancyConsultationWindow>(context());
        window->show();
        f = &window->form();
    }
    // Destroys the window first, while the fixture's database and services it was built on still
    // exist.
    ~VacancyConsultation() override { window.reset(); }

    /// Back to the criteria page, by its tab.
    void onCriteria()
    {
        QTabBar* tabs = f->pages->tabBar();
        // Clicks the tab itself rather than setting the current page, so whatever the window does
        // on a tab change also runs.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f->pages->indexOf(f->criteriaTab)).center());
        // An ASSERT in a helper returns only from the helper; the test goes on, with the failure
        // recorded.
        ASSERT_EQ(f->pages->currentWidget(), f->criteriaTab);
    }
    void pick(QWidget* radio)
    {
        onCriteria();
        choose(radio);
    }
    void date(ui::DateEdit* edit, const QString& digits)
    {
        onCriteria();
        typeInto(edit, digits);
    }
    void chooseCompany(const QString& text)
    {
        onCriteria();
        // Installs the answer for the company search dialog; unlike the selection-process tests,
        // any other dialog type makes the cast throw.
        services.onModal = [this, text](QDialog& d) {
            auto& dialog = dynamic_cast<CompanySearchDialog&>(d);
            QTest::keyClicks(dialog.searchEdit(), text);
            QTest::keyClick(dialog.searchEdit(), Qt::Key_Return);
            click(dialog.findChild<QPushButton*>(u("closeOnSelectedButton")));
            return dialog.result();
        };
        click(f->companyButton);
    }
    void situation(const QString& text)
    {
        onCriteria();
        // Typed into the combo's editor, so the text need not be one of the items.
        typeInto(f->situationCombo->lineEdit(), text);
    }
    void filter() { click(f->filterButton); }
    QStringList rows() { return rowsOf(f->resultGrid); }
    // The listing's order is not what these checks are about, so rows are compared sorted.
    QStringList sortedRows()
    {
        QStringList r = rows();
        r.sort();
        return r;
    }
    // The chart tab is hidden, not removed, for a listing.
    bool chartTabShown() const { return f->pages->isTabVisible(f->pages->indexOf(f->chartTab)); }

    std::unique_ptr<VacancyConsultationWindow> window;
    Ui::VacancyConsultationWindow* f = nullptr;
};

TEST_F(VacancyConsultation, OpensOnTheListingWithTheSituationsOfTheVacancies)
{
    EXPECT_EQ(window->windowTitle(), u("Consulta Geral - Vagas"));
    QStringList items;
    for (int i = 0; i < f->situationCombo->count(); ++i)
        items << f->situationCombo->itemText(i);
    // The situations come from the vacancies: "Todas" first, then each distinct value; the NULL
    // situation of vacancy 21 adds no item.
    EXPECT_EQ(items, (QStringList{u("Todas"), u("Aberta"), u("Fechada"), u("O'Brien & <b>")}));
    EXPECT_TRUE(f->situationCombo->currentText().isEmpty());
    EXPECT_TRUE(f->listingRadio->isChecked());
    EXPECT_TRUE(f->byCompanyRadio->isChecked());
    EXPECT_TRUE(f->companyGroup->isVisible());
    EXPECT_FALSE(f->groupingGroup->isVisible());
    EXPECT_FALSE(chartTabShown());
    // An empty date shows only the separators of its mask.
    EXPECT_EQ(f->fromDateEdit->displayText(), u("  /  /    "));
    EXPECT_FALSE(window->result().isActive());

    pick(f->summaryRadio);
    EXPECT_FALSE(f->companyGroup->isVisible());
    EXPECT_TRUE(f->groupingGroup->isVisible());
    EXPECT_TRUE(chartTabShown());
    EXPECT_FALSE(window->result().isActive());  // changing the kind runs nothing
}

TEST_F(VacancyConsultation, ListingOfOneCompanyAndItsClearButton)
{
    filter();
    // Filtering moves the window to the results tab.
    EXPECT_EQ(f->pages->currentWidget(), f->resultTab);
    EXPECT_EQ(titlesOf(f->resultGrid), (QStringList{u("NOMEFANTASIA"), u("VAGA"), u("ABERTOEM")}));
    // Vendedor has no opening date, so its last column is empty.
    EXPECT_EQ(sortedRows(), (QStringList{u("Alfa & <Cia>|Analista|15/09/2003"), u("Alfa & <Cia>|Copeiro|01/10/2003"),
                                         u("Alfa & <Cia>|Programador|01/09/2003"), u("Beta 'B'|Programador|30/09/2003"),
                                         u("Beta 'B'|Vendedor|")}));
    chooseCompany(u("Beta"));
    EXPECT_EQ(f->companyEdit->text(), u("Beta 'B'"));
    filter();
    EXPECT_EQ(sortedRows(), (QStringList{u("Beta 'B'|Programador|30/09/2003"), u("Beta 'B'|Vendedor|")}));
    onCriteria();
    click(f->clearCompanyButton);
    // Clearing the company sets its key to 0, and key 0 lists every company.
    EXPECT_EQ(window->companyKey(), 0);
    filter();
    EXPECT_EQ(rows().size(), 5);
}

struct PeriodCase {
    const char* from;
    const char* to;
    // Company|vacancy pairs expected, compared without their order.
    std::vector<const char*> vacancies;
};

class VacancyPeriod : public VacancyConsultation, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(VacancyPeriod, OpeningDatesLimitTheListing)
{
    // Dates are typed as digits into the mask, day, month and year; an empty string leaves that
    // bound open.
    date(f->fromDateEdit, QString::fromLatin1(GetParam().from));
    date(f->toDateEdit, QString::fromLatin1(GetParam().to));
    filter();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    QStringList expected;
    for (const char* v : GetParam().vacancies)
        expected << QString::fromUtf8(v);
    expected.sort();
    QStringList got;
    for (const QString& row : rows())
        got << row.section(QLatin1Char('|'), 0, 1);
    got.sort();
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VacancyPeriod,
    ::testing::Values(PeriodCase{"15092003", "", {"Alfa & <Cia>|Analista", "Alfa & <Cia>|Copeiro", "Beta 'B'|Programador"}},
                      PeriodCase{"", "15092003", {"Alfa & <Cia>|Analista", "Alfa & <Cia>|Programador"}},
                      PeriodCase{"01092003", "30092003", {"Alfa & <Cia>|Analista", "Alfa & <Cia>|Programador", "Beta 'B'|Programador"}},
                      PeriodCase{"30092003", "01092003", {}}));

TEST_F(VacancyConsultation, APartlyTypedDateIsRefusedInsteadOfRunning)
{
    date(f->toDateEdit, u("3009"));
    filter();
    // A date only partly typed stops the filter with the invalid-date message; nothing is run and
    // the focus goes back to the edit.
    EXPECT_EQ(services.errors, QStringList{ConstantText(u("ERRDTINVALI"))});
    EXPECT_FALSE(window->result().isActive());
    EXPECT_EQ(window->focusWidget(), f->toDateEdit);
}

TEST_F(VacancyConsultation, TheSituationTypedIsAValueAndAllMeansNoFilter)
{
    struct Case {
        const char* typed;
        int rows;
    };
    // "Aberta" matches vacancies 10 and 20; "Todas" and empty mean no filter, 5 rows; the text
    // with quotes matches nothing because it is compared as a whole value.
    for (const Case& c : {Case{"Aberta", 2}, Case{"Todas", 5}, Case{"", 5}, Case{"O'Brien & <b>", 1}, Case{"x' or '1'='1", 0}}) {
        situation(u(c.typed));
        filter();
        EXPECT_TRUE(services.errors.isEmpty()) << c.typed << services.errors.join(u("; ")).toStdString();
        EXPECT_EQ(rows().size(), c.rows) << c.typed;
        // No quote appears in any statement fragment, so the typed situation reaches the query as
        // a parameter, not as part of the text.
        EXPECT_FALSE(window->result().selectSql().join(u("\n")).contains(u("'"))) << c.typed;
    }
    // The summary too.
    pick(f->summaryRadio);
    pick(f->bySituationRadio);
    situation(u("x' or '1'='1"));
    filter();
    EXPECT_TRUE(rows().isEmpty());
    // No more than the column holds.
    situation(QString(40, QLatin1Char('A')));
    EXPECT_EQ(f->situationCombo->currentText().size(), 30);
}

TEST_F(VacancyConsultation, SummaryCountsPerGroupAndDrawsOneSlicePerRow)
{
    // The company choice belongs to the listing, so the summary still counts both companies.
    chooseCompany(u("Beta"));  // no effect on the summary
    pick(f->summaryRadio);
    filter();
    EXPECT_EQ(titlesOf(f->resultGrid), (QStringList{u("DESCRICAO"), u("QTDE")}));
    EXPECT_EQ(sortedRows(), (QStringList{u("Alfa & <Cia>|3"), u("Beta 'B'|2")}));
    EXPECT_EQ(f->pieChart->legendTexts(), (QStringList{u("Alfa & <Cia>"), u("Beta 'B'")}));
    // Shares use a decimal comma: Alfa has 3 of the 5 vacancies, 60,0%, and Beta 2, 40,0%.
    EXPECT_EQ(f->pieChart->markTexts(), (QStringList{u("Alfa & <Cia> 60,0%"), u("Beta 'B' 40,0%")}));

    pick(f->bySituationRadio);
    filter();
    // Vacancy 21 has no situation, so it forms a group with an empty description.
    EXPECT_EQ(sortedRows(), (QStringList{u("Aberta|2"), u("Fechada|1"), u("O'Brien & <b>|1"), u("|1")}));
    EXPECT_EQ(f->pieChart->legendTexts().size(), 4);
    f->pages->setCurrentWidget(f->chartTab);
    keepPicture(window.get(), u("VacancyConsultationWindow"));

    // Back to the listing: the chart shows no slices of a listing.
    pick(f->listingRadio);
    filter();
    // A listing run clears the chart.
    EXPECT_TRUE(f->pieChart->legendTexts().isEmpty());
}

TEST_F(VacancyConsultation, SummaryStatementsJoinTheirConditionsAsTheyCome)
{
    pick(f->summaryRadio);
    pick(f->bySegmentRadio);
    filter();
    // The statement is kept as a list of fragments; with no dates, no where line is added.
    EXPECT_EQ(window->result().selectSql(), (QStringList{u("Select "), u(" TVaga.sSegmento "), u("Descricao, count(TVaga.dwVaga) Qtde"),
                                                           u("from TVaga"), u(" group by "), u(" TVaga.sSegmento ")}));
    EXPECT_EQ(sortedRows(), (QStringList{u("Comércio|2"), u("TI|2"), u("|1")}));
    date(f->fromDateEdit, u("01092003"));
    date(f->toDateEdit, u("30092003"));
    filter();
    // The first condition opens the where line and each next one is joined with " and"; the dates
    // go in as parameters.
    EXPECT_EQ(window->result().selectSql(),
              (QStringList{u("Select "), u(" TVaga.sSegmento "), u("Descricao, count(TVaga.dwVaga) Qtde"), u("from TVaga"),
                           u("where  TVaga.DTABERTURA >= :dtAbertaDe"), u(" and  TVaga.DTABERTURA <= :dtAbertaAte"), u(" group by "),
                           u(" TVaga.sSegmento ")}));
    // Between 01/09 and 30/09: TI has vacancies 10 and 11, Comércio only vacancy 20; Copeiro
    // (01/10) and Vendedor (no date) drop out.
    EXPECT_EQ(sortedRows(), (QStringList{u("Comércio|1"), u("TI|2")}));
}

TEST_F(VacancyConsultation, TheListingReportPrintsTheCompanyAndEveryColumnInEitherLanguage)
{
    chooseCompany(u("Alfa"));
    savePreviewsAsPdf();
    Languages().registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    // The listing is filtered and printed once in each language.
    for (int language : {1046, 1033}) {
        Languages().setCurrentLanguage(language);
        filter();
        click(f->printButton);
        // Set back before the preview is read, so the next pass and later tests start in the base
        // language.
        Languages().setCurrentLanguage(1046);
        const QStringList pages = previewedPages();
        ASSERT_EQ(pages.size(), 1) << language;
        const QString& page = pages[0];
        for (const char* s : {"Empresa:", "Vaga:", "Aberto em:", "Página: 1", "13/12/2026 09:30:00"})
            EXPECT_TRUE(page.contains(u(s))) << s << "\n" << page.toStdString();
        // The report names the chosen company in its title line, and the same Portuguese captions
        // are expected whichever language was current.
        EXPECT_TRUE(page.contains(QRegularExpression(u("Relatório -\\s+Listagem das Vagas\\s+Alfa & <Cia>\\n")))) << page.toStdString();
        EXPECT_TRUE(page.contains(QRegularExpression(u("Alfa & <Cia>\\s+Programador\\s+01/09/2003\\n")))) << page.toStdString();
        EXPECT_TRUE(page.contains(QRegularExpression(u("Alfa & <Cia>\\s+Copeiro\\s+01/10/2003\\n")))) << page.toStdString();
        EXPECT_FALSE(page.contains(u("Beta")));
    }
}

TEST_F(VacancyConsultation, TheSummaryReportNamesItsGroupingAndDrawsEachSliceOncePerPrinting)
{
    pick(f->summaryRadio);
    filter();
    savePreviewsAsPdf();
    click(f->printButton);
    // Printed twice to check that a second printing does not draw the slices again.
    click(f->printButton);
    // Both printings opened a preview, yet only one page is read back.
    ASSERT_EQ(previews, 2);
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    EXPECT_TRUE(page.contains(QRegularExpression(u("Relatório -\\s+Vagas\\n")))) << page.toStdString();
    for (const char* s : {"NomeFantasia", "Quant.", "Página: 1"})
        EXPECT_TRUE(page.contains(u(s))) << s << "\n" << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(u("Beta 'B'\\s+2\\n")))) << page.toStdString();
    // Each mark appears once on the page, not once per printing.
    EXPECT_EQ(page.count(u("Alfa & <Cia> 60,0%")), 1) << page.toStdString();
    EXPECT_EQ(page.count(u("Beta 'B' 40,0%")), 1) << page.toStdString();
}

/// Twenty companies: the summary's chart names each in its legend, in the window and on paper.
TEST_F(VacancyConsultation, ASummaryOfTwentyCompaniesNamesEachInTheLegendOfTheWindowAndOfTheReport)
{
    QStringList names{u("Alfa & <Cia>"), u("Beta 'B'")};
    for (int k = 3; k <= 20; ++k) {
        // Two-digit numbers, "03" to "20", keep the names sorting in number order.
        const QString name = u("Comércio e Indústria Exemplo %1").arg(k, 2, 10, QLatin1Char('0'));
        database.exec(u("insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (%1, '%2')").arg(k).arg(name));
        database.exec(u("insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSITUACAO) values (%1, 'Vaga', %2, 'Aberta')").arg(100 + k).arg(k));
        names << name;
    }
    pick(f->summaryRadio);
    filter();
    QStringList legend = f->pieChart->legendTexts();
    legend.sort();
    names.sort();
    // Every company, the two of the test data and the eighteen added, has an entry in the legend.
    ASSERT_EQ(legend, names);
    f->pages->setCurrentWidget(f->chartTab);
    const chart::PieLayout layout = f->pieChart->currentLayout();
    // The legend entries are looked for in the grabbed picture of the chart; the list of those not
    // drawn must be empty.
    EXPECT_EQ(testing_support::undrawnLegendEntries(f->pieChart->grab().toImage(), layout), QStringList());
    // A mark too long for the room beside the disc keeps its share; its tool tip tells it whole.
    for (const chart::PieLayout::Mark& m : layout.marks) {
        // A full mark text is the company name, then a space and its share.
        EXPECT_TRUE(names.contains(m.fullText.section(u(" "), 0, -2))) << m.fullText.toStdString();
        // A mark shortened to fit keeps its last word, the share, unchanged.
        EXPECT_EQ(m.text.section(u(" "), -1), m.fullText.section(u(" "), -1)) << m.text.toStdString();
        // The tool tip at a mark's centre gives its whole text.
        EXPECT_EQ(f->pieChart->toolTipAt(m.box.center().toPoint()), m.fullText);
    }
    keepPicture(window.get(), u("VacancyConsultationWindow_20"));

    savePreviewsAsPdf();
    click(f->printButton);
    const QString page = previewedPages().value(0);
    // Each name three times: its row, its mark with its share, its legend entry.
    for (const QString& name : names)
        EXPECT_EQ(page.count(name), 3) << name.toStdString() << "\n" << page.toStdString();
    // 23 vacancies in all (3 for Alfa, 2 for Beta, 1 for each of the others), so each added
    // company holds 1/23 = 4,3%.
    EXPECT_TRUE(page.contains(u("Comércio e Indústria Exemplo 20 4,3%"))) << page.toStdString();
}

TEST_F(VacancyConsultation, PrintingRunsTheConsultationWhenItsResultIsOfTheOtherKind)
{
    savePreviewsAsPdf();
    // With no result yet, printing runs the listing chosen on the criteria page first.
    click(f->printButton);  // nothing run yet: the listing runs first
    EXPECT_TRUE(window->result().isActive());
    EXPECT_TRUE(previewedPages().value(0).contains(u("Listagem das Vagas")));
    pick(f->summaryRadio);
    pick(f->byTypeRadio);
    click(f->printButton);
    const QString page = previewedPages().value(0);
    EXPECT_TRUE(page.contains(u("TipoVaga"))) << page.toStdString();
    // Printing a summary while the result held the listing runs the summary by type: vacancies 10,
    // 12, 20 and 21 are "Efetiva".
    EXPECT_TRUE(page.contains(QRegularExpression(u("Efetiva\\s+4\\n")))) << page.toStdString();
    // Another grouping chosen since: the rows printed are counted by it and named after it.
    pick(f->bySituationRadio);
    click(f->printButton);
    const QString bySituation = previewedPages().value(0);
    EXPECT_TRUE(bySituation.contains(u("Situacao"))) << bySituation.toStdString();
    EXPECT_FALSE(bySituation.contains(u("TipoVaga"))) << bySituation.toStdString();
    // Choosing another grouping and printing at once reruns the count, so Aberta shows its 2
    // vacancies.
    EXPECT_TRUE(bySituation.contains(QRegularExpression(u("Aberta\\s+2\\n")))) << bySituation.toStdString();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
}

TEST_F(VacancyConsultation, TheSituationsThatCannotBeReadAreNamedAndAllRemains)
{
    // The window is destroyed and the module's transaction committed before the table is changed,
    // so the new window reads the altered table.
    window.reset();
    if (dataModule->transaction.isActive())
        dataModule->transaction.commit();
    // Without the column, reading the situations fails.
    database.exec(u("drop index IX_TVAGA_SITUACAO"));
    // The index on the column goes first, since the column cannot be dropped while an index uses
    // it.
    database.exec(u("alter table TVAGA drop SSITUACAO"));
    window = std::make_unique<VacancyConsultationWindow>(context());
    window->show();
    f = &window->form();
    // The failure to read the situations is reported once, naming the column, and the window still
    // opens.
    EXPECT_EQ(services.errors, QStringList{ConstantText(u("ERRCARCAMPO")) + u(": SSITUACAO")});
    EXPECT_EQ(f->situationCombo->count(), 1);
    // Only the "Todas" entry is left, so the consultation can still be run without a situation
    // filter.
    EXPECT_EQ(f->situationCombo->itemText(0), u("Todas"));
}

TEST_F(VacancyConsultation, AFailureWhilePrintingIsShown)
{
    filter();
    // The preview's modal throws, standing for a printer that fails while the report is shown.
    services.onModal = [](QDialog&) -> int { throw std::runtime_error("A impressora não respondeu"); };
    click(f->printButton);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].contains(u("A impressora não respondeu"))) << services.errors[0].toStdString();
    // The exception is shown as an error message; the window stays open.
    EXPECT_TRUE(window->isVisible());
}

} // namespace
