/*
 * Drives the company and vacancy maintenance windows through their toolbar actions, keyboard input
 * and the fake services' queued answers. Each test checks both the window's state and what the
 * database holds committed. A test builds its window with show(), acts through click(), type() or
 * key clicks, and reads results through ds() and committed queries, so pending edits can be told
 * apart from stored ones. Modal search dialogs and list editors are driven by onModal handlers,
 * such as the one searchFor() returns.
 */
#include "maintenance/CodeListEditor.h"
#include "maintenance/SearchDialog.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DBNavigator.h"
#include "tests/vacancies/VacancyFixture.h"
#include "vacancies/CompanyWindow.h"
#include "vacancies/VacancyWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using ui::Answer;

namespace {

/// Texts of a combo box's items.
QStringList items(const QComboBox* box)
{
    // Every item is read by index, so a box's whole list can be compared, order included.
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}

/// Runs a search in a search dialog shown modally and closes it on the first row found.
std::function<int(QDialog&)> searchFor(const QString& text)
{
    // The text is captured by value because the handler runs later, when the window opens its
    // dialog modally through the services.
    return [text](QDialog& d) {
        // The cast holds only for windows whose locate action opens a SearchDialog; the handler is
        // meant only for those.
        auto& search = static_cast<SearchDialog&>(d);
        QTest::keyClicks(search.searchEdit(), text);
        QTest::mouseClick(search.findChild<QPushButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
        QTest::mouseClick(search.findChild<QPushButton*>(QStringLiteral("closeOnSelectedButton")), Qt::LeftButton);
        // Returns whatever result the close button left on the dialog, and runModal() hands that
        // back to the window.
        return d.result();
    };
}

} // namespace

class CompanyWindowTest : public VacancyFixture {
protected:
    // Replaces any earlier window, so a test can show a fresh one for each case; the old one is
    // destroyed with the fixture or by window.reset().
    CompanyWindow& show()
    {
        window = std::make_unique<CompanyWindow>(context());
        window->show();
        return *window;
    }
    // Presses the window's tool button for the named action instead of triggering the action
    // itself.
    void click(const char* action) { press(window->toolButton(QString::fromLatin1(action))); }
    db::DataSet& ds() { return window->dataSet(); }
    ui::DBEdit* edit(const char* name) { return child<ui::DBEdit>(window.get(), name); }
    void type(const char* control, const QString& text)
    {
        ui::DBEdit* e = edit(control);
        // Selecting first makes the keys replace the field's text instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // This is the company counter row of TCONTREG; the tests use it to see whether a number was
    // taken.
    int counter() { return committedInt("select WPROX_TEMPRESA from TCONTREG"); }
    std::unique_ptr<CompanyWindow> window;
};

TEST_F(CompanyWindowTest, AddsNumberedCompaniesAndCommitsThemOnConfirm)
{
    CompanyWindow& w = show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cadastro de Empresas"));
    EXPECT_TRUE(w.autoNumbering);
    EXPECT_TRUE(edit("EdtCodigo")->isReadOnly());
    // With this setting at 1 in the program's INI, numbering is on and the code edit is read-only.
    EXPECT_EQ(ini::IniFile(appDir + QStringLiteral("AP001.INI")).readString(QStringLiteral("CadastroDeEmpresa"), QStringLiteral("GerarCodigoAuto"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(ds().fieldByName(QStringLiteral("SNOMEFANTASIA")).asString(), QStringLiteral("Padaria Pão Dourado"));
    EXPECT_EQ(w.focusWidget(), edit("EdtDescricao"));  // the code is the counter's: typing starts at the name
    click("actAdicionar");
    // Three companies exist, so Adicionar takes 4 from the counter and writes it into DWEMPRESA
    // straight away.
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWEMPRESA")).asInteger(), 4);
    EXPECT_EQ(counter(), 4);  // taken and committed at once
    EXPECT_EQ(w.focusWidget(), edit("EdtDescricao"));
    type("EdtDescricao", QStringLiteral("Softec Sistemas"));
    type("dbeCnpj", QStringLiteral("12.345.678/0001-90"));
    QTest::keyClicks(child<ui::DBComboBox>(&w, "dbcbUf")->lineEdit(), QStringLiteral("MG"));
    QTest::keyClicks(child<ui::DBMemo>(&w, "furtherInfoMemo"), QStringLiteral("Cliente desde 2020"));
    // The new row is still only in the window's data set, so a committed count still finds only
    // the three existing companies.
    EXPECT_EQ(committedInt("select count(*) from TEMPRESA"), 3);  // pending: another operator sees nothing yet
    click("actConfirmar");
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
    EXPECT_EQ(committed(QStringLiteral("select SNOMEFANTASIA || '|' || SCNPJ || '|' || SUF || '|' || SINFCOMPL from TEMPRESA where DWEMPRESA = 4")).toString(),
              QStringLiteral("Softec Sistemas|12.345.678/0001-90|MG|Cliente desde 2020"));
    // Nothing typed sets the registration date, and confirming fills none in.
    EXPECT_TRUE(committed(QStringLiteral("select DTDATACADASTRO from TEMPRESA where DWEMPRESA = 4")).isNull());
}

TEST_F(CompanyWindowTest, WithNumberingOffTheCodeIsTypedAndADuplicateIsRefused)
{
    // The setting is written before the window exists. With it off, the code edit is writable and
    // takes the focus on Adicionar.
    ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeBool(QStringLiteral("CadastroDeEmpresa"), QStringLiteral("GerarCodigoAuto"), false);
    CompanyWindow& w = show();
    EXPECT_FALSE(edit("EdtCodigo")->isReadOnly());
    click("actAdicionar");
    EXPECT_TRUE(ds().fieldByName(QStringLiteral("DWEMPRESA")).isNull());
    EXPECT_EQ(w.focusWidget(), edit("EdtCodigo"));
    // Code 2 belongs to an existing company, so confirming hits the primary key. The error details
    // carry the constraint name, and the row stays in Insert so it can be corrected.
    QTest::keyClicks(edit("EdtCodigo"), QStringLiteral("2"));
    type("EdtDescricao", QStringLiteral("Repetida"));
    click("actConfirmar");
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errorDetails.value(0).contains(QStringLiteral("PK_TEMPRESA"))) << services.errors[0].toStdString();
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    type("EdtCodigo", QStringLiteral("70"));
    click("actConfirmar");
    EXPECT_EQ(committed(QStringLiteral("select SNOMEFANTASIA from TEMPRESA where DWEMPRESA = 70")).toString(), QStringLiteral("Repetida"));
    // Typed codes leave the counter at 3, where it was before.
    EXPECT_EQ(counter(), 3);
}

TEST_F(CompanyWindowTest, AddWhileEditingAnsweredCancelKeepsTheChangeAndTakesNoNumber)
{
    show();
    type("EdtDescricao", QStringLiteral("Padaria Nova"));
    // Answering Cancel to the save question aborts Adicionar: the edit on company 1 stays pending
    // and no number is drawn.
    services.answers = {Answer::Cancel};
    click("actAdicionar");
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Confirma a gravação dos dados?")});
    EXPECT_EQ(ds().state(), db::DataSet::State::Edit);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWEMPRESA")).asInteger(), 1);
    EXPECT_EQ(edit("EdtDescricao")->text(), QStringLiteral("Padaria Nova"));
    EXPECT_EQ(counter(), 3);
}

// A typed row in an empty table begins an insert without Adicionar; it must still get its number.
TEST_F(CompanyWindowTest, ARowTypedIntoAnEmptyTableTakesTheNextCodeOnConfirm)
{
    // Selection entries refer to vacancies and vacancies refer to companies, so the rows are
    // deleted in that order.
    database.exec(QStringLiteral("delete from TVAGACANDIDATO"));
    database.exec(QStringLiteral("delete from TVAGA"));
    database.exec(QStringLiteral("delete from TEMPRESA"));
    show();
    ASSERT_TRUE(ds().isEmpty());
    QTest::keyClicks(edit("EdtDescricao"), QStringLiteral("Primeira Cliente"));
    ASSERT_EQ(ds().state(), db::DataSet::State::Insert);
    click("actConfirmar");
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    // The table is empty but the counter still stands at 3, so the typed row gets 4, not 1.
    EXPECT_EQ(committed(QStringLiteral("select DWEMPRESA from TEMPRESA where SNOMEFANTASIA = 'Primeira Cliente'")).toInt(), 4);
    EXPECT_EQ(counter(), 4);
}

TEST_F(CompanyWindowTest, LocateDiscardsTheChangeAndMovesToTheChosenCompany)
{
    show();
    type("EdtDescricao", QStringLiteral("Nunca gravada"));
    // The search types banco and closes on the first hit, which is company 2.
    services.onModal = searchFor(QStringLiteral("banco"));
    click("ActLocalizar");
    // Locate on the company window drops the pending change without asking; the vacancy window
    // below asks first.
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TFDlgProcurarEmpresa")});
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWEMPRESA")).asInteger(), 2);
    EXPECT_EQ(committedInt("select count(*) from TEMPRESA where SNOMEFANTASIA = 'Nunca gravada'"), 0);
    EXPECT_EQ(committed(QStringLiteral("select SNOMEFANTASIA from TEMPRESA where DWEMPRESA = 1")).toString(), QStringLiteral("Padaria Pão Dourado"));
}

TEST_F(CompanyWindowTest, DeletingACompanyWithVacanciesIsRefusedByTheDatabase)
{
    show();
    // Company 1 has vacancies, so its delete fails on FK_TVAGA_EMPRESA and the count stays at 3;
    // company 3 can be deleted.
    services.answers = {Answer::Yes};
    click("actApagar");
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Confirma a exclusão deste registro?")});
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errorDetails.value(0).contains(QStringLiteral("FK_TVAGA_EMPRESA"))) << services.errors[0].toStdString();
    EXPECT_EQ(committedInt("select count(*) from TEMPRESA"), 3);
    window->locateKey(3);
    services.answers = {Answer::Yes};
    click("actApagar");
    EXPECT_EQ(committedInt("select count(*) from TEMPRESA where DWEMPRESA = 3"), 0);
}

TEST_F(CompanyWindowTest, BrazilianFieldsShowOnlyInPortuguese)
{
    registerEnglish();
    const struct {
        int language;
        bool shown;
        const char* caption;
    } cases[] = {{1046, true, "Cadastro de Empresas"}, {1033, false, "Companies"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        languages.setCurrentLanguage(c.language);
        CompanyWindow& w = show();
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        // CNPJ and UF are shown only for language 1046, while the city edit is visible in both
        // languages.
        for (const char* name : {"lbCnpj", "dbeCnpj", "lbUF", "dbcbUf"})
            EXPECT_EQ(child(&w, name)->isVisible(), c.shown) << name;
        EXPECT_TRUE(child(&w, "cityEdit")->isVisible());
        // Destroying the window lets the next case build one in the other language.
        window.reset();
    }
}

TEST_F(CompanyWindowTest, TheUfBoxOffersTheFederativeUnitsSortedAndTakesATypedOne)
{
    CompanyWindow& w = show();
    auto* uf = child<ui::DBComboBox>(&w, "dbcbUf");
    // There are 27 units, and the sorted copy equals the shown order, so the box lists them
    // alphabetically.
    EXPECT_EQ(uf->count(), 27);
    QStringList sorted = items(uf);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(items(uf), sorted);
    EXPECT_EQ(uf->currentText(), QStringLiteral("SP"));
    uf->lineEdit()->selectAll();
    // EX is not in the list, yet the box is editable and the typed text is stored as it is.
    QTest::keyClicks(uf->lineEdit(), QStringLiteral("EX"));
    click("actConfirmar");
    EXPECT_EQ(committed(QStringLiteral("select SUF from TEMPRESA where DWEMPRESA = 1")).toString(), QStringLiteral("EX"));
}

class VacancyWindowTest : public VacancyFixture {
protected:
    VacancyWindow& show()
    {
        window = std::make_unique<VacancyWindow>(context());
        window->show();
        return *window;
    }
    void click(const char* action) { press(window->toolButton(QString::fromLatin1(action))); }
    db::DataSet& ds() { return window->dataSet(); }
    ui::DBEdit* edit(const char* name) { return child<ui::DBEdit>(window.get(), name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(window.get(), name); }
    void typeTitle(const QString& text)
    {
        edit("EdtDescricao")->selectAll();
        QTest::keyClicks(edit("EdtDescricao"), text);
    }
    std::unique_ptr<VacancyWindow> window;
};

TEST_F(VacancyWindowTest, ListsComeFromTheirTablesInTextOrderAndCompaniesByTradeName)
{
    show();
    // Each list shows its table's texts in text order; the company list is ordered by trade name,
    // not by code.
    EXPECT_EQ(items(combo("dbcbSegmento")), (QStringList{QStringLiteral("Comércio"), QStringLiteral("Serviços")}));
    EXPECT_EQ(items(combo("dbcbtipoVaga")), QStringList{QStringLiteral("Efetiva")});
    EXPECT_EQ(items(combo("dbcbSituacao")), (QStringList{QStringLiteral("Aberta"), QStringLiteral("Fechada")}));
    EXPECT_EQ(items(combo("dbcbTipoAnuncio")), QStringList{QStringLiteral("Jornal")});
    EXPECT_EQ(items(combo("companyCombo")),
              (QStringList{QStringLiteral("Acme"), QStringLiteral("Banco Paulista"), QStringLiteral("Padaria Pão Dourado")}));
    EXPECT_EQ(combo("companyCombo")->maxVisibleItems(), 8);
    EXPECT_EQ(combo("companyCombo")->currentText(), QStringLiteral("Padaria Pão Dourado"));
    EXPECT_EQ(combo("dbcbSituacao")->currentText(), QStringLiteral("Aberta"));
}

TEST_F(VacancyWindowTest, AListTableThatCannotBeReadIsReportedAndKeepsThePlaceholders)
{
    database.exec(QStringLiteral("drop table TTPVAGA"));
    show();
    // With TTPVAGA dropped, loading that list fails and the message names the table. That box
    // keeps its built-in items while the other lists still load.
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Ocorreu um erro ao carregar o campo . Avise o suporte!: TTPVAGA")});
    EXPECT_EQ(items(combo("dbcbtipoVaga")), (QStringList{QStringLiteral("Aberto"), QStringLiteral("Aguardando..."), QStringLiteral("Fechado")}));
    EXPECT_EQ(items(combo("dbcbSegmento")), (QStringList{QStringLiteral("Comércio"), QStringLiteral("Serviços")}));
}

TEST_F(VacancyWindowTest, AddsANumberedVacancyChosenByKeys)
{
    VacancyWindow& w = show();
    click("actAdicionar");
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWVAGA")).asInteger(), 4);
    // The vacancy counter in TCONTREG advances with Adicionar, just as the company counter does.
    EXPECT_EQ(committedInt("select WPROX_TVAGA from TCONTREG"), 4);
    EXPECT_EQ(w.focusWidget(), edit("EdtDescricao"));
    typeTitle(QStringLiteral("Vendedor"));
    QTest::keyClick(combo("companyCombo"), Qt::Key_Down);  // Acme
    QTest::keyClicks(edit("salaryEdit"), QStringLiteral("A combinar"));
    QTest::keyClick(combo("dbcbSegmento"), Qt::Key_Down);
    QTest::keyClicks(edit("openingDateEdit"), QStringLiteral("01022026"));
    QTest::keyClick(combo("dbcbSituacao"), Qt::Key_Down);
    click("actConfirmar");
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(committed(QStringLiteral("select SDESCRVAGA || '|' || DWEMPRESA || '|' || SSALARIO || '|' || SSEGMENTO || '|' || "
                                       "DTABERTURA || '|' || SSITUACAO from TVAGA where DWVAGA = 4")).toString(),
              QStringLiteral("Vendedor|3|A combinar|Comércio|2026-02-01|Aberta"));
}

TEST_F(VacancyWindowTest, WithNumberingOffTheCodeEditIsWhiteAndTakesTheCursor)
{
    ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeBool(QStringLiteral("CadastroDeVaga"), QStringLiteral("GerarCodigoAuto"), false);
    VacancyWindow& w = show();
    EXPECT_EQ(w.focusWidget(), edit("EdtCodigo"));
    click("actAdicionar");
    EXPECT_FALSE(edit("EdtCodigo")->isReadOnly());
    // Comparing against the window's Base colour checks that the code edit no longer looks
    // read-only.
    EXPECT_EQ(edit("EdtCodigo")->palette().color(QPalette::Base), w.palette().color(QPalette::Base));
    EXPECT_EQ(w.focusWidget(), edit("EdtCodigo"));
    EXPECT_TRUE(ds().fieldByName(QStringLiteral("DWVAGA")).isNull());
}

TEST_F(VacancyWindowTest, ARowTypedIntoAnEmptyTableTakesTheNextCodeOnConfirm)
{
    database.exec(QStringLiteral("delete from TVAGACANDIDATO"));
    database.exec(QStringLiteral("delete from TVAGA"));
    show();
    QTest::keyClicks(edit("EdtDescricao"), QStringLiteral("Primeira vaga"));
    ASSERT_EQ(ds().state(), db::DataSet::State::Insert);
    click("actConfirmar");
    // The vacancies are deleted but TCONTREG still says 3, so the row typed without Adicionar gets
    // 4.
    EXPECT_EQ(committed(QStringLiteral("select DWVAGA from TVAGA where SDESCRVAGA = 'Primeira vaga'")).toInt(), 4);
}

// Localizar moves to another vacancy: a change in progress is saved or dropped on the operator's
// word first, never carried into the transaction for whatever commits or rolls back next.
TEST_F(VacancyWindowTest, LocateWhileEditingAsksToSaveFirst)
{
    const struct {
        Answer answer;
        const char* stored;
    } cases[] = {{Answer::Yes, "Padeiro Chefe"}, {Answer::No, "Padeiro"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        services.questions.clear();
        services.modalWindows.clear();
        show();
        typeTitle(QStringLiteral("Padeiro Chefe"));
        services.answers = {c.answer};
        services.onModal = searchFor(QStringLiteral("gerente"));
        click("ActLocalizar");
        EXPECT_EQ(services.questions, QStringList{QStringLiteral("Deseja salvar as alterações")});
        EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TFDlgProcurarVaga")});
        EXPECT_EQ(ds().fieldByName(QStringLiteral("DWVAGA")).asInteger(), 3);
        EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
        EXPECT_EQ(committed(QStringLiteral("select SDESCRVAGA from TVAGA where DWVAGA = 1")).toString(), QString::fromUtf8(c.stored));
        // Nothing is left pending in the transaction for a later rollback to undo or commit to keep.
        dataModule->transaction.rollbackRetaining();
        window.reset();
        // The title is read again after the rollback and after the window is gone, and it must
        // still match the answer's outcome.
        EXPECT_EQ(committed(QStringLiteral("select SDESCRVAGA from TVAGA where DWVAGA = 1")).toString(), QString::fromUtf8(c.stored));
        // Restores the original title so that the No case starts from the same data.
        database.exec(QStringLiteral("update TVAGA set SDESCRVAGA = 'Padeiro' where DWVAGA = 1"));
    }
}

TEST_F(VacancyWindowTest, AListButtonEditsItsListAndRefillsTheBox)
{
    show();
    QString caption;
    // The handler adds a segment in the list editor, queues Yes for the question that closing
    // asks, and closes the editor.
    services.onModal = [&](QDialog& d) {
        auto& editor = static_cast<CodeListEditor&>(d);
        caption = editor.windowTitle();
        editor.addRow();
        editor.table().fieldByName(QStringLiteral("SSEGMENTO")).setAsString(QStringLiteral("Agronegócio"));
        services.answers = {Answer::Yes};
        d.close();
        return int(QDialog::Rejected);
    };
    press(child<QToolButton>(window.get(), "segmentListButton"));
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfcdDiversos")});
    EXPECT_EQ(caption, QStringLiteral("Lista de Segmentos"));
    EXPECT_EQ(items(combo("dbcbSegmento")),
              (QStringList{QStringLiteral("Agronegócio"), QStringLiteral("Comércio"), QStringLiteral("Serviços")}));
    // The new segment is committed with code 4, and the box is refilled with it in text order.
    EXPECT_EQ(committedInt("select WSEGMENTO from TSEGMENTO where SSEGMENTO = 'Agronegócio'"), 4);
}

// Nothing cascades from a vacancy: its selection entries keep it, as a company's vacancies keep the company.
TEST_F(VacancyWindowTest, DeletingAVacancyWithSelectionEntriesIsRefused)
{
    show();
    services.answers = {Answer::Yes};
    // Vacancy 1 has a selection entry, so the delete fails on FK_TVAGACANDIDATO_VAGA and both rows
    // stay.
    click("actApagar");
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errorDetails.value(0).contains(QStringLiteral("FK_TVAGACANDIDATO_VAGA"))) << services.errors[0].toStdString();
    EXPECT_EQ(committedInt("select count(*) from TVAGACANDIDATO where DWVAGA = 1"), 1);
    EXPECT_EQ(committedInt("select count(*) from TVAGA where DWVAGA = 1"), 1);
    // locateKey moves the window to vacancy 3, which has no selection entries, so that delete
    // succeeds.
    window->locateKey(3);
    services.answers = {Answer::Yes};
    click("actApagar");
    EXPECT_EQ(committedInt("select count(*) from TVAGA where DWVAGA = 3"), 0);
}
