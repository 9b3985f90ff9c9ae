/*
 * Drives the selection-process consultation window through its widgets, as an operator would. The
 * fixture fills the vacancy data, builds and shows the window, and keeps a pointer to its
 * generated form so each test can click the form's buttons. Search dialogs are answered through
 * the fixture services' modal hook, which searchFor installs before the button that opens the
 * dialog is clicked. Grid rows are read as '|'-joined texts and compared with kAll, the full
 * listing in its expected order. Printed reports are read back from the PDF previews, and countsOf
 * pulls out their group counts.
 */
#include "consultations/SelectionProcessConsultationWindow.h"
#include "maintenance/CandidateSearchDialog.h"
#include "maintenance/CompanySearchDialog.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/db/DataSet.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DBGrid.h"
#include "tests/consultations/ConsultationFixture.h"
#include "tests/consultations/VacancyData.h"

#include "ui_SelectionProcessConsultationWindow.h"

#include <QPushButton>
#include <QRegularExpression>

namespace {

class SelectionProcess : public ConsultationFixture {
protected:
    SelectionProcess()
    {
        // The data must be in the database before the window is built, since the window is given
        // the context it reads from.
        fillVacancyData(database);
        window = std::make_unique<SelectionProcessConsultationWindow>(context());
        window->show();
        f = &window->form();
    }
    // Destroys the window first, while the fixture's database and services it was built on still
    // exist.
    ~SelectionProcess() override { window.reset(); }

    /// Answers the next search dialog as the operator does: types the text, searches, and closes
    /// on the first row found.
    void searchFor(const QString& text)
    {
        // The handler stays installed until it is replaced, so every later modal dialog gets the
        // same text; each test calls searchFor again before each button that opens a search.
        services.onModal = [this, text](QDialog& d) {
            // A reference cast throws std::bad_cast if the dialog is not a SearchDialog, so an
            // unexpected dialog fails the test instead of being answered.
            auto& dialog = dynamic_cast<SearchDialog&>(d);
            if (auto* candidates = dynamic_cast<CandidateSearchDialog*>(&d))
                searchedColumn = candidates->FilterField;
            QTest::keyClicks(dialog.searchEdit(), text);
            QTest::keyClick(dialog.searchEdit(), Qt::Key_Return);
            click(dialog.findChild<QPushButton*>(u("closeOnSelectedButton")));
            // The dialog's own result is handed back as the modal's return value, so the window
            // sees an accepted dialog only when a row was chosen and closed on.
            return dialog.result();
        };
    }
    void filter() { click(f->filterButton); }
    QStringList rows() { return rowsOf(f->resultGrid); }
    /// The counts of the printed report, in the order they were printed.
    static QStringList countsOf(const QString& text)
    {
        QStringList counts;
        // Captures the label and the number of each count line, in page order; for example
        // "Candidatos - Empresa: 3" becomes the entry "Candidatos - Empresa: 3" with any spacing
        // around it dropped.
        static const QRegularExpression count(u("(Candidatos/Vaga|Candidatos - Empresa|Qtde Candidatos): (\\d+)"));
        for (auto it = count.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            counts << m.captured(1) + u(": ") + m.captured(2);
        }
        return counts;
    }

    std::unique_ptr<SelectionProcessConsultationWindow> window;
    // Owned by the window, so it is valid only while window is alive.
    Ui::SelectionProcessConsultationWindow* f = nullptr;
    // Empty until a candidate search dialog is answered.
    QString searchedColumn;
};

// Every process of the test data, sorted by company, vacancy and candidate; BRUNO's row ends in
// '|' because his process has no status. The tests slice it with mid to state which rows a filter
// keeps.
const QStringList kAll{QStringLiteral("Alfa & <Cia>|Analista|Fechada|ANA|Aprovado"), QStringLiteral("Alfa & <Cia>|Programador|Aberta|ANA|Entrevistado"),
                       QStringLiteral("Alfa & <Cia>|Programador|Aberta|BRUNO|"), QStringLiteral("Beta 'B'|Programador|Aberta|CARLA|Entrevistado"),
                       QStringLiteral("Beta 'B'|Programador|Aberta|DANI|Aprovado")};

TEST_F(SelectionProcess, WithNothingChosenListsEveryProcessInOrderEvenWithoutAStatus)
{
    EXPECT_EQ(window->windowTitle(), u("Consulta Procesos Seletivos"));
    // Nothing runs until the filter button is clicked.
    EXPECT_FALSE(window->result().isActive());
    filter();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    EXPECT_EQ(titlesOf(f->resultGrid), (QStringList{u("NOMEFANTASIA"), u("VAGA"), u("SITUACAO"), u("CANDIDATO"), u("SITUACAO_CANDIDATO")}));
    EXPECT_EQ(rows(), kAll);
    keepPicture(window.get(), u("SelectionProcessConsultationWindow"));
}

TEST_F(SelectionProcess, TheChoicesCombineAndTheClearButtonsDropThem)
{
    searchFor(u("Alfa"));
    click(f->companyButton);
    EXPECT_EQ(f->companyEdit->text(), u("Alfa & <Cia>"));
    EXPECT_EQ(SelectionProcessConsultationWindow::keyOf(f->companyEdit), 1);
    filter();
    // Company key 1 keeps only Alfa's three processes.
    EXPECT_EQ(rows(), kAll.mid(0, 3));

    searchFor(u("ANA"));
    click(f->candidateButton);
    // The candidate search runs on the name column.
    EXPECT_EQ(searchedColumn, u("SNOME"));
    EXPECT_EQ(f->candidateEdit->text(), u("ANA"));
    filter();
    EXPECT_EQ(rows(), kAll.mid(0, 2));  // that candidate's processes in that company's vacancies

    // A vacancy of the other company: both conditions apply, nothing is left.
    click(f->clearCandidateButton);
    EXPECT_EQ(SelectionProcessConsultationWindow::keyOf(f->candidateEdit), 0);
    searchFor(u("Beta"));
    click(f->companyButton);
    searchFor(u("Analista"));
    click(f->vacancyButton);
    EXPECT_EQ(f->vacancyEdit->text(), u("Analista"));
    // Key 11 is Alfa's Analista, while the company chosen is Beta, key 2.
    EXPECT_EQ(SelectionProcessConsultationWindow::keyOf(f->vacancyEdit), 11);
    filter();
    EXPECT_TRUE(rows().isEmpty());

    click(f->clearCompanyButton);
    EXPECT_TRUE(f->companyEdit->text().isEmpty());
    EXPECT_EQ(SelectionProcessConsultationWindow::keyOf(f->companyEdit), 0);
    filter();
    // With only the Alfa vacancy left, its single process (ANA, Aprovado) comes back.
    EXPECT_EQ(rows(), kAll.mid(0, 1));
    click(f->clearVacancyButton);
    filter();
    EXPECT_EQ(rows(), kAll);
}

TEST_F(SelectionProcess, CancellingASearchLeavesTheChoiceAsItWas)
{
    searchFor(u("Beta"));
    click(f->companyButton);
    // A rejected dialog must leave the earlier choice, Beta with key 2, untouched.
    services.onModal = [](QDialog&) { return int(QDialog::Rejected); };
    click(f->companyButton);
    EXPECT_EQ(f->companyEdit->text(), u("Beta 'B'"));
    EXPECT_EQ(SelectionProcessConsultationWindow::keyOf(f->companyEdit), 2);
    // The list holds one entry per dialog opened, named by the dialog's object name.
    EXPECT_EQ(services.modalWindows, (QStringList{u("TFDlgProcurarEmpresa"), u("TFDlgProcurarEmpresa")}));
}

TEST_F(SelectionProcess, PrintingBeforeAnyFilterPrintsEveryProcessGroupedWithTheirCounts)
{
    // The previews are written to PDF so their text can be read back.
    savePreviewsAsPdf();
    click(f->printButton);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    EXPECT_TRUE(page.contains(QRegularExpression(u("Relatório -\\s+Processo Seletivo\\n")))) << page.toStdString();
    // The captions of the report, the fixed print time and the page number.
    for (const char* s : {"Empresa:", "Vaga:", "Situação Vaga:", "Nome do Candidato:", "Situação Cand:",
                          "13/12/2026 09:30:00", "Página: 1"})
        EXPECT_TRUE(page.contains(u(s))) << s << "\n" << page.toStdString();
    // The same title at two companies makes two groups, each with its own count; ANA counts
    // twice in her company.
    EXPECT_EQ(countsOf(page), (QStringList{u("Candidatos/Vaga: 1"), u("Candidatos/Vaga: 2"), u("Candidatos - Empresa: 3"),
                                           u("Candidatos/Vaga: 2"), u("Candidatos - Empresa: 2"), u("Qtde Candidatos: 5")}))
        << page.toStdString();
    // The company name prints in each vacancy group's header, not on every row: Alfa has two
    // groups (Analista, Programador), Beta one.
    EXPECT_EQ(page.count(u("Alfa & <Cia>")), 2);  // once per vacancy group
    EXPECT_EQ(page.count(u("Beta 'B'")), 1);
    for (const char* s : {"ANA", "BRUNO", "CARLA", "DANI", "Entrevistado", "Aprovado", "Fechada", "Aberta"})
        EXPECT_TRUE(page.contains(u(s))) << s;
}

TEST_F(SelectionProcess, TheReportPrintsEveryColumnOfAFilterInEnglishToo)
{
    Languages().registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    // Switches to the language whose column titles the grid then shows in English.
    Languages().setCurrentLanguage(1033);
    searchFor(u("Beta"));
    click(f->companyButton);
    filter();
    EXPECT_EQ(titlesOf(f->resultGrid), (QStringList{u("TRADENAME"), u("VACANCY"), u("STATUS"), u("CANDIDATE"), u("CANDIDATE_STATUS")}));
    savePreviewsAsPdf();
    click(f->printButton);
    // The language is set back before the pages are read, so later tests start in the base
    // language.
    Languages().setCurrentLanguage(1046);
    const QString page = previewedPages().value(0);
    EXPECT_TRUE(page.contains(QRegularExpression(u("Beta 'B'\\s+Programador\\s+Aberta\\n")))) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(u("CARLA\\s+Entrevistado\\n")))) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(u("DANI\\s+Aprovado\\n")))) << page.toStdString();
    // Only Beta's vacancy 20 is left: two candidates in one vacancy, one company, two in all.
    EXPECT_EQ(countsOf(page), (QStringList{u("Candidatos/Vaga: 2"), u("Candidatos - Empresa: 2"), u("Qtde Candidatos: 2")}));
}

TEST_F(SelectionProcess, ADatabaseFailureWhilePrintingIsShown)
{
    filter();
    // A statement the server refuses: preparing the report fails.
    window->result().close();
    window->result().setSelectSql(u("select * from TNAOEXISTE"));
    savePreviewsAsPdf();
    click(f->printButton);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].contains(u("TNAOEXISTE"))) << services.errors[0].toStdString();
    // The failure is reported before any preview dialog opens.
    EXPECT_TRUE(services.modalWindows.isEmpty());
}

} // namespace
