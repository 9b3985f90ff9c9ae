/*
 * Tests the CV query window: criteria chosen in its combos, edits and radio groups become a
 * statement over four awkward candidates. The test then checks the listed names, the grid's
 * columns, the status text and the printed report. CvConsultation builds the window after the data
 * is seeded and hands it openers that only record their calls, so opening and merging can be
 * checked without other windows. The criteria table runs each choice through the public
 * `pickText`, `type` and `chooseRadio` helpers and compares the sorted names.
 */
#include "consultations/CvConsultationWindow.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/db/DataSet.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "tests/consultations/ConsultationFixture.h"

#include "ui_CvConsultationWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <functional>

namespace {

/// Four candidates whose texts SQL and markup would misread:
///   1 ANA (F, single), Sant'Ana do Livramento, area TI, neighbourhood D'Areia, referrer
///     "Sant'Ana & <Cia>", registered 10/09/2003, functions Analista and Programador, competences
///     "Java; SQL & <XML>", not a smoker, a Law course concluded, full address and phones
///   2 BRUNO (M), Porto Alegre, area TI, registered 05/10/2003, function Programador, competences
///     "COBOL 100%", a smoker, once a "Caixa d'Água" operator
///   3 CARLA (F), Sant'Ana do Livramento, area "50% <b>", colour O'Neil, registered 01/01/2004, no
///     function, competences "java"
///   4 DANI (M), Porto Alegre, no competences
void fillCandidates(testing_support::TestDatabase& d)
{
    // Doubled quotes keep apostrophes in the stored texts, while `%`, `&` and `<` are seeded as
    // plain characters that a query or a report could misread. Candidate 2 is already linked to
    // vacancy 10.
    const char* statements[] = {
        "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (1, 'Analista')",
        "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (2, 'Programador')",
        "insert into TCURSOS (DWCURSOS, SNOMECURSO) values (7, 'Direito')",
        "insert into TCOR (WCOR, SCOR) values (1, 'O''Neil')",
        "insert into TINDICADOPOR (WINDICADOPOR, SINDICADOPOR) values (1, 'Sant''Ana & <Cia>')",
        "insert into TAREAPRETEND (WAREAPRETEND, SAREAPRETEND) values (1, 'TI')",
        "insert into TAREAPRETEND (WAREAPRETEND, SAREAPRETEND) values (2, '50% <b>')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, SAREAPRETEND, BYSEXO, BYESTCIVIL, SBAIRRO, SINDICADOPOR, "
        "DTDATACADASTRO, DTDATANASC, MCOMPETENCIA, SFUMANTE, SENDERECO, SCEP, SDDD1, SFONE1, SDDD2, SFONE2, SPESSOARECADO, SEMAIL) "
        "values (1, 'ANA', 'Sant''Ana do Livramento', 'RS', 'TI', 2, 1, 'D''Areia', 'Sant''Ana & <Cia>', '2003-09-10', "
        "'1980-01-01', 'Java; SQL & <XML>', 'N', 'Rua A, 1', '97573-000', '55', '32421000', '55', '32421111', 'MAE', 'ana@x.br')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, SAREAPRETEND, BYSEXO, DTDATACADASTRO, MCOMPETENCIA, SFUMANTE) "
        "values (2, 'BRUNO', 'Porto Alegre', 'RS', 'TI', 1, '2003-10-05', 'COBOL 100%', 'S')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, SAREAPRETEND, BYSEXO, SCORPELE, DTDATACADASTRO, MCOMPETENCIA) "
        "values (3, 'CARLA', 'Sant''Ana do Livramento', 'RS', '50% <b>', 2, 'O''Neil', '2004-01-01', 'java')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE, SUF, BYSEXO) values (4, 'DANI', 'Porto Alegre', 'RS', 1)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (1, 1)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (1, 2)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (2, 2)",
        "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DWCURSO) "
        "values (1, 1, 'UFSM', 4, 1, 7)",
        "insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, SCARGO) values (2, 'Usina', '2000-01-01', 'Caixa d''Água')",
        "insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (1, 'Alfa')",
        "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA, SSITUACAO) values (10, 'Programador', 1, 'Aberta')",
        "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO) values (10, 2)",
    };
    for (const char* s : statements)
        d.exec(QString::fromUtf8(s));
}

// Builds the window on seeded data, with openers that record what the window asks for instead of
// opening anything.
class CvConsultation : public ConsultationFixture {
protected:
    CvConsultation()
    {
        // The data must be in place before the window is built, since the combos are filled from
        // it then.
        fillCandidates(database);
        CandidateOpeners openers;
        openers.openCandidate = [this](QWidget*, int key) { openedCandidates << key; };
        // Records how many grid rows were selected and which data set the window handed over, so a
        // test can compare it with `result()`.
        openers.openMerge = [this](QWidget*, ui::DBGrid& grid, db::DataSet& candidates) {
            mergedRows = grid.selectedRowNumbers().size();
            mergedFrom = &candidates;
        };
        window = std::make_unique<CvConsultationWindow>(context(), openers);
        window->show();
        f = &window->form();
    }
    // Destroys the window before the base fixture releases the data module it was built on.
    ~CvConsultation() override { window.reset(); }

public:
    // The operator's hands, for the table of criteria.
    void pickText(QComboBox* box, const char* text) { pick(box, QString::fromUtf8(text)); }
    void type(QLineEdit* edit, const char* text) { typeInto(edit, QString::fromUtf8(text)); }
    // `index` counts the group's radio buttons in `findChildren` order, and the click lands on the
    // indicator.
    void chooseRadio(QGroupBox* group, int index) { choose(group->findChildren<QRadioButton*>().at(index)); }

protected:

    /// Chooses a list entry from the keyboard, as the operator does.
    void pick(QComboBox* box, const QString& text)
    {
        // An entry that is not listed stops the helper through the assertion instead of picking
        // something else.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setFocus();
        // Home goes to the first entry, then Down is pressed `index` times: for example, index 2
        // needs two presses. This way each step goes through the combo's own key handling.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        // Confirms the keys actually reached the combo.
        ASSERT_EQ(box->currentIndex(), index);
    }
    void run() { click(f->runButton); }
    /// The names listed, in the grid's order.
    QStringList names()
    {
        QStringList result;
        // Column 1 of each row holds the name ("Nome").
        for (const QString& row : rowsOf(f->resultGrid))
            result << row.section(QLatin1Char('|'), 1, 1);
        return result;
    }

    std::unique_ptr<CvConsultationWindow> window;
    Ui::CvConsultationWindow* f = nullptr;
    QList<int> openedCandidates;
    // -1 and nullptr mean that the merge opener was never called.
    qsizetype mergedRows = -1;
    db::DataSet* mergedFrom = nullptr;
};

TEST_F(CvConsultation, NothingChosenListsEveryCandidateOncePerFunctionAndCountsInTheStatusBar)
{
    EXPECT_EQ(window->windowTitle(), u("Consulta CV por Vaga"));
    EXPECT_EQ(f->maritalStatusCombo->count(), 7);
    EXPECT_EQ(f->cityCombo->itemText(2), u("Sant'Ana do Livramento"));
    run();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    // `buildStatement` is read back to prove that no criterion means no WHERE clause at all.
    EXPECT_FALSE(window->buildStatement()->contains(u("WHERE")));
    QStringList listed = names();
    listed.sort();
    // ANA is listed twice because, with the function column shown, each candidate appears once per
    // function, and DANI has no function at all.
    EXPECT_EQ(listed, (QStringList{u("ANA"), u("ANA"), u("BRUNO"), u("CARLA"), u("DANI")}));
    EXPECT_EQ(titlesOf(f->resultGrid),
              (QStringList{u("Codigo"), u("Nome"), u("Cidade"), u("UF"), u("Area"), u("DDD"), u("Fone"), u("Email"), u("Funcao")}));
    // The current row over the number of rows: 1 / 5.
    EXPECT_EQ(window->statusText(), u("1 / 5"));
    keepPicture(window.get(), u("CvConsultationWindow"));

    // Unchecking the box drops the function column, so each candidate appears once and the grid
    // keeps 8 columns.
    click(f->showFunctionCheck);  // without the function column: one row per candidate
    run();
    EXPECT_EQ(names().size(), 4);
    EXPECT_EQ(f->resultGrid->model()->columnCount(), 8);
}

// In English the listing's column titles are English too (the grid gets its columns only when
// the listing runs, after the window was translated), and so is the report, captions and the
// chosen criteria alike.
TEST_F(CvConsultation, TheColumnTitlesAndTheReportFollowTheLanguage)
{
    // A separate language manager in English and its translations; the window is rebuilt on them
    // so that the grid's columns, made only when the listing runs, take translated titles.
    i18n::LanguageManager inEnglish(kBaseLanguage, baseConstants());
    i18n::ApplicationTranslations translations(inEnglish, basePlatformTexts());
    inEnglish.registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    inEnglish.setCurrentLanguage(1033);
    window = std::make_unique<CvConsultationWindow>(AppContext{*dataModule, services, inEnglish, appDir}, CandidateOpeners{});
    window->show();
    f = &window->form();
    // Sant'Ana do Livramento gives ANA twice (two functions) and CARLA once, which is the 3
    // records printed.
    pick(f->cityCombo, u("Sant'Ana do Livramento"));
    run();
    EXPECT_EQ(titlesOf(f->resultGrid),
              (QStringList{u("Code"), u("Name"), u("City"), u("State"), u("Area"), u("Area Code"), u("Phone"), u("Email"), u("Function")}));

    savePreviewsAsPdf();
    click(f->printButton);
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected : {"CV Query Report", "City:", "Sant'Ana do Livramento", "Sex:", "Both", "Marital Status:", "Message To",
                                 "Registered On:", "Total Records Printed: 3", "Page: 1"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
    for (const char* portuguese : {"Relatório", "Sexo", "Ambos", "Cidade", "Página", "Total de Registro"})
        EXPECT_FALSE(pages[0].contains(QString::fromUtf8(portuguese))) << portuguese << "\n" << pages[0].toStdString();
    // Destroys the window before the local language manager and translations it was given go out
    // of scope.
    window.reset();
}

struct CriteriaCase {
    const char* name;
    // Receives the fixture and the form, and makes the operator's choices before the run.
    std::function<void(CvConsultation&, Ui::CvConsultationWindow&)> choose;
    QStringList expected;
};

class CvCriteria : public CvConsultation, public ::testing::WithParamInterface<CriteriaCase> {};

TEST_P(CvCriteria, ListsTheCandidatesThatMeetEveryCriterion)
{
    // Checking the box takes the function column away, so each candidate is listed once.
    click(f->showFunctionCheck);  // one row per candidate
    GetParam().choose(*this, *f);
    run();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    QStringList listed = names();
    listed.sort();
    EXPECT_EQ(listed, GetParam().expected) << window->buildStatement()->toStdString();
}

// Empty list for a case that must list nobody.
const QStringList kNone{};
INSTANTIATE_TEST_SUITE_P(
    Criteria, CvCriteria,
    ::testing::Values(
        // Texts from the lists are data, quotes and all.
        CriteriaCase{"CityWithAQuote", [](auto& t, auto& f) { t.pickText(f.cityCombo, "Sant'Ana do Livramento"); }, {"ANA", "CARLA"}},
        CriteriaCase{"ReferrerWithQuoteAndMarkup", [](auto& t, auto& f) { t.pickText(f.referrerCombo, "Sant'Ana & <Cia>"); }, {"ANA"}},
        CriteriaCase{"NeighbourhoodWithAQuote", [](auto& t, auto& f) { t.pickText(f.districtCombo, "D'Areia"); }, {"ANA"}},
        CriteriaCase{"ColourWithAQuote", [](auto& t, auto& f) { t.pickText(f.colourCombo, "O'Neil"); }, {"CARLA"}},
        CriteriaCase{"PastPostWithAQuote", [](auto& t, auto& f) { t.pickText(f.experienceCombo, "Caixa d'Água"); }, {"BRUNO"}},
        CriteriaCase{"AreaWithAPercent", [](auto& t, auto& f) { t.pickText(f.areaCombo, "50% <b>"); }, {"CARLA"}},
        CriteriaCase{"FunctionAndSex",
                     [](auto& t, auto& f) {
                         t.pickText(f.functionCombo, "Programador");
                         t.pickText(f.sexCombo, "Masculino");
                     },
                     {"BRUNO"}},
        CriteriaCase{"RegistrationPeriod",
                     [](auto& t, auto& f) {
                         t.type(f.registrationFirstEdit, "01092003");
                         t.type(f.registrationLastEdit, "30092003");
                     },
                     {"ANA"}},
        CriteriaCase{"OnlyOneDateAppliesNoPeriod", [](auto& t, auto& f) { t.type(f.registrationFirstEdit, "01092003"); },
                     {"ANA", "BRUNO", "CARLA", "DANI"}},
        CriteriaCase{"CourseGradeAndSituation",
                     [](auto& t, auto& f) {
                         t.pickText(f.courseCombo, "Direito");
                         t.pickText(f.courseStatusCombo, "Concluído");
                     },
                     {"ANA"}},
        CriteriaCase{"Smoker", [](auto& t, auto& f) { t.chooseRadio(f.smokerGroup, 1); }, {"BRUNO"}},
        // The competence tests narrow the other criteria instead of escaping them.
        CriteriaCase{"CompetenceGroupedWithTheOtherCriteria",
                     [](auto& t, auto& f) {
                         t.pickText(f.cityCombo, "Porto Alegre");
                         t.type(f.competenceEdit, "java");
                     },
                     kNone},
        // Pieces split on every ";", trimmed, empty ones dropped, compared in lower case.
        CriteriaCase{"CompetencePiecesTrimmedInLowerCase", [](auto& t, auto& f) { t.type(f.competenceEdit, " JAVA ; ;cobol"); },
                     {"ANA", "BRUNO", "CARLA"}},
        CriteriaCase{"CompetenceOnlySeparatorsAppliesNothing", [](auto& t, auto& f) { t.type(f.competenceEdit, ";;"); },
                     {"ANA", "BRUNO", "CARLA", "DANI"}},
        CriteriaCase{"CompetencePercentIsLiteral", [](auto& t, auto& f) { t.type(f.competenceEdit, "0%"); }, {"BRUNO"}},
        CriteriaCase{"CompetenceWithMarkup", [](auto& t, auto& f) { t.type(f.competenceEdit, "sql & <xml>"); }, {"ANA"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CvConsultation, SexAndARegistrationPeriodGiveTheirConditionsInOrderWithMonthFirstDates)
{
    pick(f->sexCombo, u("Feminino"));
    typeInto(f->registrationFirstEdit, u("01092003"));
    typeInto(f->registrationLastEdit, u("30092003"));
    const QString sql = *window->buildStatement();
    // Month-first dates, the registration period before the sex condition, each condition on its
    // own `\r` line. The course join is present while the job history table is left out when no
    // past post was chosen.
    EXPECT_TRUE(sql.endsWith(u("\rWHERE\ra.DtDataCadastro between '09/01/2003' and '09/30/2003'\r and \ra.bysexo = 2")))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains(u(" left OUTER join tcandidatocurso d on d.dwcandidato=a.dwcandidato ")));
    EXPECT_FALSE(sql.contains(u("tcandidatoemprego")));
}

TEST_F(CvConsultation, AnImpossibleDateIsRefusedAndNothingRuns)
{
    typeInto(f->birthFirstEdit, u("31022003"));
    typeInto(f->birthLastEdit, u("30092003"));
    run();
    // Only ERRDTINVALI is shown, and the result stays closed.
    EXPECT_EQ(services.errors, QStringList{ConstantText(u("ERRDTINVALI"))});
    EXPECT_FALSE(window->result().isActive());
}

TEST_F(CvConsultation, ChangingACriterionClosesTheResultAndTheColumnBoxesHideColumns)
{
    run();
    click(f->showPhoneCheck);
    // The phone box hides DDD and Fone, columns 5 and 6, and leaves Area (4) visible.
    EXPECT_TRUE(f->resultGrid->isColumnHidden(5));
    EXPECT_TRUE(f->resultGrid->isColumnHidden(6));
    EXPECT_FALSE(f->resultGrid->isColumnHidden(4));
    pick(f->sexCombo, u("Feminino"));
    // Changing any criterion closes the result and clears the status text, so a stale listing
    // never stays on screen.
    EXPECT_FALSE(window->result().isActive());
    EXPECT_TRUE(window->statusText().isEmpty());
}

TEST_F(CvConsultation, OpeningLinkingAndMergingDoNothingWithoutAResult)
{
    // With no result, the three buttons must neither call an opener, nor open a dialog, nor show
    // an error.
    click(f->openCandidateButton);
    click(f->linkVacancyButton);
    click(f->mergeButton);
    EXPECT_TRUE(openedCandidates.isEmpty());
    EXPECT_TRUE(services.modalWindows.isEmpty());
    EXPECT_EQ(mergedFrom, nullptr);
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(CvConsultation, OpensTheCurrentCandidateAndMergesTheSelectedRows)
{
    pick(f->cityCombo, u("Porto Alegre"));
    run();
    click(f->openCandidateButton);
    // The opener receives the key of the grid's current row.
    EXPECT_EQ(openedCandidates, QList<int>{window->result().fieldByName(u("DWCANDIDATO")).asInteger()});
    const QRect second = f->resultGrid->visualRect(f->resultGrid->model()->index(1, 1));
    // Ctrl+click adds the second row to the selection instead of replacing it.
    QTest::mouseClick(f->resultGrid->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    click(f->mergeButton);
    // The merge opener gets the window's own result set, not a copy.
    EXPECT_EQ(mergedFrom, &window->result());
    EXPECT_GE(mergedRows, 1);
}

TEST_F(CvConsultation, LinksTheWholeResultSkippingOnlyTheAlreadyLinked)
{
    // With the function column off, the result holds the four candidates once each.
    click(f->showFunctionCheck);
    run();
    // The vacancy search dialog is driven by keys: find "Programador", confirm it, and close it on
    // the selection, which is vacancy 10.
    services.onModal = [this](QDialog& d) {
        auto& dialog = dynamic_cast<SearchDialog&>(d);
        QTest::keyClicks(dialog.searchEdit(), u("Programador"));
        QTest::keyClick(dialog.searchEdit(), Qt::Key_Return);
        click(dialog.findChild<QPushButton*>(u("closeOnSelectedButton")));
        return dialog.result();
    };
    click(f->linkVacancyButton);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    // BRUNO was already linked, so 3 of the 4 are linked and the count heads the success message.
    EXPECT_EQ(services.messages, QStringList{u("3") + ConstantText(u("MSGVINCSUCE"))});
    EXPECT_EQ(database.scalar(u("select count(*) from TVAGACANDIDATO where DWVAGA = 10")).toInt(), 4);
    // 1 existing link plus 3 new gives 4 rows; only the 3 new ones carry the selection date the
    // link writes.
    EXPECT_EQ(database.scalar(u("select count(*) from TVAGACANDIDATO where DWVAGA = 10 and DTSELECAO = '2026-12-13'")).toInt(), 3);
}

TEST_F(CvConsultation, TheReportPrintsTheCriteriaAndEveryColumnOfItsFourLines)
{
    // Sant'Ana do Livramento together with Analista leaves only ANA, so 1 record is printed.
    pick(f->cityCombo, u("Sant'Ana do Livramento"));
    pick(f->functionCombo, u("Analista"));
    run();
    savePreviewsAsPdf();
    click(f->printButton);
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages[0];
    // Chosen criteria print with their values and unchosen ones as "Ambos" or "Todas". Each
    // candidate's lines carry the address, the postcode, both phones as DDD and number, the
    // message contact, the referrer, the registration date and the e-mail.
    for (const char* expected : {"Relatório Consulta de Curriculos", "Cidade.:", "Sant'Ana do Livramento", "Função.:", "Analista",
                                 "Sexo.:", "Ambos", "Estado Civil.:", "Todas", "Pessoa Recado", "Rua A, 1", "97573-000",
                                 "55 32421000", "55 32421111", "MAE", "Sant'Ana & <Cia>", "10/09/2003", "ana@x.br",
                                 "Total de Registro Impressos.: 1", "Página: 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
