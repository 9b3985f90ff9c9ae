/*
 * Drives CandidateFilterWindow by key presses and mouse clicks over the prepared search data, as
 * an operator would. The tests pick a field, operator and value, add and delete conditions, run
 * the search, open and merge candidates, link results to a vacancy, write the HTML listing and
 * switch language. FakeServices records the messages, questions, errors, modal windows and opened
 * files, and answers questions from a preset list. The fixture builds the data, the program ini,
 * the DataModule and then the window, whose AppContext is built from that DataModule.
 */
#include "core/DataModule.h"
#include "core/Localization.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DBGrid.h"
#include "search/CandidateFilterWindow.h"
#include "search/FilterModel.h"
#include "tests/search/SearchFixture.h"
#include "tests/support/FakeServices.h"

#include "ui_CandidateFilterWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace testing_support;

namespace {

// Turns a UTF-8 literal into a QString, so accented field and group names match the window's
// texts.
QString u(const char* s) { return QString::fromUtf8(s); }

class FilterWindow : public ::testing::Test {
protected:
    FilterWindow()
    {
        // The data and the ini naming the database path come first, so the DataModule finds its
        // database when built.
        fillSearchData(database);
        writeProgramIni(appDir, database.path());
        dataModule = std::make_unique<DataModule>(appDir, &services);
        // The openers only record their calls. openMerge fetches every row first, so mergedRows is
        // the full size of the result it was handed.
        openers.openCandidate = [this](QWidget*, int key) { openedCandidates.push_back(key); };
        openers.openMerge = [this](QWidget*, ui::DBGrid& grid, db::DataSet& data) {
            data.fetchAll();
            mergedRows = data.recordCount();
            mergeGrid = &grid;
        };
        window = std::make_unique<CandidateFilterWindow>(AppContext{*dataModule, services, Languages(), appDir}, openers);
        // Shown, so visibility and layout sizes read by the tests are real.
        window->show();
        f = &window->form();
    }
    ~FilterWindow() override
    {
        // Releases the window before the DataModule it was built with.
        window.reset();
        dataModule.reset();
    }

    /// Chooses an item of a drop-down list by the keyboard: Home, then Down to the item.
    void pick(QComboBox* combo, const QString& text)
    {
        // Selecting with Home and Down goes through the combo's own key handling, as an operator's
        // choice would, rather than setting the index directly. The ASSERTs fail when the item is
        // not listed or the keys land elsewhere.
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int k = 0; k < i; ++k)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), text);
    }
    /// Types a text key by key (letters outside ASCII as the keyboard sends them).
    static void type(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            // keyClick takes a single char, so only ASCII goes that way. Other characters are sent
            // as a press and release carrying the character as text with no key code.
            if (c.unicode() < 128) {
                QTest::keyClick(w, char(c.unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    /// One condition as the operator adds it.
    void addCondition(const QString& connector, const QString& field, const QString& op, const QString& value)
    {
        pick(f->connectorCombo, connector);
        pick(f->fieldCombo, field);
        pick(f->operatorCombo, op);
        // The value control is the one the chosen field left visible. The text edit is cleared and
        // typed into; the spin box has its text selected so typing replaces it; otherwise the
        // value is picked from the list.
        if (!f->textValueEdit->isHidden()) {
            f->textValueEdit->clear();
            type(f->textValueEdit, value);
        } else if (!f->numberValueSpin->isHidden()) {
            f->numberValueSpin->setFocus();
            f->numberValueSpin->selectAll();
            type(f->numberValueSpin, value);
        } else {
            pick(f->listValueCombo, value);
        }
        click(f->addConditionButton);
    }
    QStringList gridRow(int row) const
    {
        QStringList cells;
        // The four columns are connector, field, operator and value; a cell without an item gives
        // an empty string.
        for (int c = 0; c < 4; ++c)
            cells << (f->conditionGrid->item(row, c) ? f->conditionGrid->item(row, c)->text() : QString());
        return cells;
    }
    void clickGridRow(QAbstractItemView* view, int row, int column = 1)
    {
        const QRect r = view->visualRect(view->model()->index(row, column));
        // Clicks the centre of the cell on the viewport, which is where the view takes mouse
        // events; the column defaults to 1.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    }
    std::vector<int> resultKeys()
    {
        db::DataSet& r = window->result();
        std::vector<int> keys;
        // An inactive result means no search ran, giving an empty list. Otherwise every row is
        // fetched and the keys are sorted, so comparisons do not depend on row order.
        if (!r.isActive())
            return keys;
        r.fetchAll();
        const int key = r.fieldByName(u("DWCANDIDATO")).index();
        for (int row = 0; row < r.recordCount(); ++row)
            keys.push_back(r.valueAt(row, key).toInt());
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    TestDatabase database;
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    FakeServices services;
    std::unique_ptr<DataModule> dataModule;
    CandidateOpeners openers;
    std::vector<int> openedCandidates;
    // -2 marks that openMerge was never called.
    int mergedRows = -2;
    ui::DBGrid* mergeGrid = nullptr;
    std::unique_ptr<CandidateFilterWindow> window;
    Ui::CandidateFilterWindow* f = nullptr;
};

} // namespace

TEST_F(FilterWindow, ShowsTheColumnsTheFieldsAndTheTitles)
{
    // 19 candidate columns with only Nome checked at start. No operator is chosen, and the
    // statement box starts collapsed to height 0.
    ASSERT_EQ(f->candidateColumnList->count(), 19);
    EXPECT_EQ(f->candidateColumnList->item(0)->text(), u("Nome"));
    EXPECT_EQ(f->candidateColumnList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(f->candidateColumnList->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f->candidateColumnList->item(18)->text(), u("Categ_CNH"));
    EXPECT_EQ(f->conditionGrid->horizontalHeaderItem(0)->text(), u("E/OU"));
    EXPECT_EQ(f->conditionGrid->horizontalHeaderItem(3)->text(), u("Valor:"));
    EXPECT_EQ(f->connectorCombo->currentText(), u("E"));
    EXPECT_EQ(f->operatorCombo->currentIndex(), -1);
    EXPECT_EQ(f->statementMemo->height(), 0);
    // Sorted by "group.name", dynamic fields among the others; hidden ones absent.
    QStringList fields;
    for (int i = 0; i < f->fieldCombo->count(); ++i)
        fields << f->fieldCombo->itemText(i);
    EXPECT_TRUE(fields.contains(u("Perfil.Nivel Ingles")));
    EXPECT_FALSE(fields.contains(u("Perfil.Escondido")));
    EXPECT_FALSE(fields.contains(u("Perfil.Tabela")));
    EXPECT_LT(fields.indexOf(u("Avaliações.Pré-Teste Aplicado")), fields.indexOf(u("Dados Pessoais.Bairro")));
}

TEST_F(FilterWindow, ValueControlFollowsTheFieldKind)
{
    pick(f->fieldCombo, u("Dados Pessoais.Nome"));
    QTest::keyClicks(f->textValueEdit, u("maria"));
    // Typed text appears upper-cased in the text edit.
    EXPECT_EQ(f->textValueEdit->text(), u("MARIA"));
    pick(f->fieldCombo, u("Dados Pessoais.Estado Civil"));
    // Changing field swaps which value control is visible, and returning to the text field finds
    // the earlier text still there.
    EXPECT_TRUE(f->textValueEdit->isHidden());
    EXPECT_FALSE(f->listValueCombo->isHidden());
    QStringList values;
    for (int i = 0; i < f->listValueCombo->count(); ++i)
        values << f->listValueCombo->itemText(i);
    EXPECT_EQ(values, (QStringList{u("Casado"), u("Companheiro"), u("Divorciado"), u("Separado Jud."), u("Solteiro"), u("Viúvo")}));
    pick(f->fieldCombo, u("Perfil.Anos de Experiencia"));
    EXPECT_FALSE(f->numberValueSpin->isHidden());
    EXPECT_TRUE(f->listValueCombo->isHidden());
    pick(f->fieldCombo, u("Dados Pessoais.Nome"));
    EXPECT_FALSE(f->textValueEdit->isHidden());
    EXPECT_EQ(f->textValueEdit->text(), u("MARIA"));
}

TEST_F(FilterWindow, ConditionsBuildTheStatementThatExecutarRuns)
{
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("maria"));
    addCondition(u("OU"), u("Funções.Função Pretendida"), u("="), u("Programador"));
    EXPECT_EQ(gridRow(0), (QStringList{u("E"), u("Nome"), u("Como"), u("MARIA")}));
    EXPECT_EQ(gridRow(1), (QStringList{u("OU"), u("Função Pretendida"), u("="), u("Programador")}));
    const QString sql = f->statementMemo->toPlainText();
    // The statement is rebuilt on each add. The join to TCANDIDATOFUNCAO puts both conditions in
    // one group, and the chosen option Programador is written as its code 12.
    EXPECT_TRUE(sql.endsWith(u(" AND (UPPER(TCANDIDATO.SNOME) Like '%MARIA%' OR TCANDIDATOFUNCAO.WFUNCAO=12)"))) << sql.toStdString();
    EXPECT_TRUE(sql.startsWith(u("Select distinct TCANDIDATO.SNOME Nome, TCANDIDATO.SCIDADE Cidade, TCANDIDATO.SUF UF,")));

    click(f->runButton);
    // Running gives candidates 1 and 4, the same as the model's OrOnADetailTable row case, with no
    // error reported.
    EXPECT_EQ(resultKeys(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(services.errors.isEmpty());

    click(f->statementButton);
    // The statement button toggles the box between 50 and 0 pixels high.
    EXPECT_EQ(f->statementMemo->height(), 50);
    click(f->statementButton);
    EXPECT_EQ(f->statementMemo->height(), 0);
}

// '%' and '_' typed into a "Como" value are wildcards, as operators use them.
TEST_F(FilterWindow, PercentAndUnderscoreTypedInComoAreWildcards)
{
    // Each run uses every condition so far. "m_ria" alone gives 1 and 3, and adding "ana%ria" with
    // E narrows to 3.
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("m_ria"));
    click(f->runButton);
    EXPECT_EQ(resultKeys(), (std::vector<int>{1, 3}));
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("ana%ria"));
    click(f->runButton);
    EXPECT_EQ(resultKeys(), (std::vector<int>{3}));
    EXPECT_TRUE(services.errors.isEmpty());
}

// The help texts above each page show every one of their lines.
TEST_F(FilterWindow, EveryLineOfTheHelpTextsShows)
{
    for (QPlainTextEdit* help : {f->fieldsHelpMemo, f->conditionsHelpMemo, f->resultHelpMemo}) {
        SCOPED_TRACE(help->objectName().toStdString());
        f->pages->setCurrentWidget(help->parentWidget());
        // Switching the page and processing events twice lets the box be refitted after the page's
        // layout; a scroll range of 0 means no line is hidden.
        QApplication::processEvents();
        QApplication::processEvents();  // refitted after the page's layout
        EXPECT_EQ(help->verticalScrollBar()->maximum(), 0) << "lines hidden below the box";
    }
}

// The field list in the order a person reads it: "Área Pretendida" among the A's.
TEST_F(FilterWindow, TheFieldListIsInAlphabeticalOrderWithAccents)
{
    QStringList fields;
    for (int i = 0; i < f->fieldCombo->count(); ++i)
        fields << f->fieldCombo->itemText(i);
    const qsizetype area = fields.indexOf(u("Perfil.Área Pretendida"));
    const qsizetype competences = fields.indexOf(u("Perfil.Competências"));
    ASSERT_GE(area, 0) << fields.join(u("|")).toStdString();
    ASSERT_GE(competences, 0);
    // Á comes after C in plain code-point order, so this order needs an accent-aware comparison.
    EXPECT_LT(area, competences) << fields.join(u("|")).toStdString();
}

TEST_F(FilterWindow, DynamicNumberAndListConditions)
{
    // Greater than 6 on the dynamic number gives 1 and 4, as in the model's row case. Como is
    // accepted on the dynamic list, and with E it narrows the result to 1.
    addCondition(u("E"), u("Perfil.Anos de Experiencia"), u(">"), u("6"));
    click(f->runButton);
    EXPECT_EQ(resultKeys(), (std::vector<int>{1, 4}));
    addCondition(u("E"), u("Perfil.Nivel Ingles"), u("Como"), u("Avançado"));
    click(f->runButton);
    EXPECT_EQ(resultKeys(), (std::vector<int>{1}));
}

TEST_F(FilterWindow, RefusedConditionsNeverEnterTheList)
{
    pick(f->fieldCombo, u("Dados Pessoais.Nome"));
    pick(f->operatorCombo, u("="));
    click(f->addConditionButton);  // no value
    // Each incomplete condition shows one message from the constant texts and enters nothing.
    EXPECT_EQ(services.messages, QStringList{ConstantText(u("MSGCMPCONDI"))});

    services.messages.clear();
    f->operatorCombo->setCurrentIndex(-1);
    QTest::keyClicks(f->textValueEdit, u("ana"));
    click(f->addConditionButton);  // no operator
    EXPECT_EQ(services.messages, QStringList{ConstantText(u("MSGCMPOPERA"))});

    services.messages.clear();
    addCondition(u("E"), u("Dados Pessoais.Sexo"), u("Como"), u("Feminino"));
    addCondition(u("E"), u("Funções.Função Pretendida"), u("Como"), u("Motorista"));
    addCondition(u("E"), u("Perfil.Anos de Experiencia"), u("Como"), u("3"));
    // Como on a fixed list, a table field and a dynamic number is each refused with ERROPERCOMO,
    // and none of the three enters the list.
    EXPECT_EQ(services.messages, QStringList(3, ConstantText(u("ERROPERCOMO"))));
    EXPECT_EQ(window->conditions().Count(), 0);

    addCondition(u("E"), u("Dados Pessoais.Nome"), u("="), u("ana"));
    addCondition(u("OU"), u("Dados Pessoais.Nome"), u("="), u("ana"));  // the same, another connector
    // The second condition differs only in connector, which Exists does not compare, so one
    // condition remains and the search still runs.
    EXPECT_EQ(window->conditions().Count(), 1);
    click(f->runButton);
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_TRUE(window->result().isActive());
}

TEST_F(FilterWindow, DeletingAConditionRebuildsTheStatement)
{
    click(f->deleteConditionButton);  // nothing to delete
    EXPECT_EQ(window->conditions().Count(), 0);
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("maria"));
    addCondition(u("E"), u("Dados Pessoais.Cidade"), u("="), u("campinas"));
    ASSERT_TRUE(f->statementMemo->toPlainText().contains(u("MARIA")));
    // Deleting rebuilds the statement from the remaining condition.
    clickGridRow(f->conditionGrid, 0);
    click(f->deleteConditionButton);
    EXPECT_EQ(window->conditions().Count(), 1);
    EXPECT_EQ(gridRow(0), (QStringList{u("E"), u("Cidade"), u("="), u("CAMPINAS")}));
    EXPECT_FALSE(f->statementMemo->toPlainText().contains(u("MARIA")));
    EXPECT_TRUE(f->statementMemo->toPlainText().endsWith(u("Where UPPER(TCANDIDATO.SCIDADE)='CAMPINAS'")));
    clickGridRow(f->conditionGrid, 0);
    click(f->deleteConditionButton);
    // With the last condition gone the grid still shows one row, and the statement has no Where.
    EXPECT_EQ(f->conditionGrid->rowCount(), 1);
    EXPECT_TRUE(f->statementMemo->toPlainText().endsWith(u("From TCANDIDATO")));
}

TEST_F(FilterWindow, NoColumnRunsNothingButTheStatementShowsTheKey)
{
    click(f->checkAllBox);  // every column checked
    click(f->checkAllBox);  // none
    click(f->runButton);
    EXPECT_FALSE(window->result().isActive());
    click(f->statementButton);
    EXPECT_EQ(f->statementMemo->toPlainText(), u("Select distinct  TCANDIDATO.dwCandidato From TCANDIDATO"));
    // One column back by the keyboard.
    f->candidateColumnList->setFocus();
    // Row 6 is checked with Space, so the check goes through the list's keyboard handling. The
    // result then holds that column, named CIDADE, plus the key.
    f->candidateColumnList->setCurrentRow(6);
    QTest::keyClick(f->candidateColumnList, Qt::Key_Space);
    click(f->runButton);
    ASSERT_TRUE(window->result().isActive());
    EXPECT_EQ(window->result().fieldCount(), 2);
    EXPECT_EQ(window->result().field(0).name(), u("CIDADE"));
}

TEST_F(FilterWindow, HostileValuesChangeNothingAndTheWindowStaysUsable)
{
    const qlonglong before = database.scalar(u("select count(*) from TCANDIDATO")).toLongLong();
    // Three hostile values joined with OU: a quote with a statement separator, wildcard and colon
    // text, and 300 quotes. None matches a candidate, no error is shown, and the candidate count
    // stays as before.
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("="), u("x'; delete from TCANDIDATO; --"));
    addCondition(u("OU"), u("Perfil.Idiomas"), u("Como"), u("%' or 1=1 or :NOME = '_"));
    addCondition(u("OU"), u("Perfil.Competências"), u("Como"), QString(300, QLatin1Char('\'')));
    click(f->runButton);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("|")).toStdString();
    EXPECT_EQ(resultKeys(), std::vector<int>{});

    // 40,000 characters pasted: the edit keeps the 1,000 the widest column holds, and the search runs.
    QApplication::clipboard()->setText(QString(40000, QLatin1Char('w')));
    pick(f->fieldCombo, u("Dados Pessoais.Bairro"));
    pick(f->operatorCombo, u("Como"));
    f->textValueEdit->clear();
    f->textValueEdit->setFocus();
    QTest::keyClick(f->textValueEdit, Qt::Key_V, Qt::ControlModifier);
    // The edit's length limit cuts the paste before it reaches the condition, so the value stays
    // within MaxValueLength.
    EXPECT_EQ(f->textValueEdit->text().size(), 1000);
    click(f->addConditionButton);
    click(f->runButton);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("|")).toStdString();
    EXPECT_EQ(resultKeys(), std::vector<int>{});

    // Still usable: delete every condition, search again.
    while (window->conditions().Count() > 0) {
        clickGridRow(f->conditionGrid, 0);
        click(f->deleteConditionButton);
    }
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("maria"));
    click(f->runButton);
    EXPECT_EQ(resultKeys(), (std::vector<int>{1, 3}));
    EXPECT_EQ(database.scalar(u("select count(*) from TCANDIDATO")).toLongLong(), before);
}

TEST_F(FilterWindow, OpenersGetTheCurrentCandidateAndTheResult)
{
    // Before any search, and with an empty result, the two buttons call no opener, and mergedRows
    // keeps -2.
    click(f->viewCvButton);
    click(f->printCvButton);
    EXPECT_TRUE(openedCandidates.empty());  // no search yet
    EXPECT_EQ(mergedRows, -2);

    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("zzz"));
    click(f->runButton);
    click(f->viewCvButton);
    click(f->printCvButton);
    EXPECT_TRUE(openedCandidates.empty());  // an empty result opens nothing
    EXPECT_EQ(mergedRows, -2);

    clickGridRow(f->conditionGrid, 0);
    click(f->deleteConditionButton);
    addCondition(u("E"), u("Dados Pessoais.Cidade"), u("="), u("campinas"));
    click(f->runButton);
    // The result page is shown so the grid has cells to click. Clicking row 1 makes the second
    // candidate current, and that key is what viewCv passes on.
    f->pages->setCurrentIndex(2);
    clickGridRow(f->resultGrid, 1, 0);
    const int second = window->result().fieldByName(u("DWCANDIDATO")).asInteger();
    click(f->viewCvButton);
    EXPECT_EQ(openedCandidates, std::vector<int>{second});
    click(f->printCvButton);
    // printCv hands over the result grid and its data, whose two rows are the campinas candidates.
    EXPECT_EQ(mergedRows, 2);
    EXPECT_EQ(mergeGrid, f->resultGrid);
}

TEST(FilterWindowWithoutOpeners, LeavesTheirButtonsDisabled)
{
    TestDatabase database;
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    writeProgramIni(appDir, database.path());
    FakeServices services;
    DataModule dataModule(appDir, &services);
    // Empty openers leave the CV buttons disabled, while the vacancy-link button stays enabled.
    CandidateFilterWindow window(AppContext{dataModule, services, Languages(), appDir}, CandidateOpeners{});
    EXPECT_FALSE(window.form().viewCvButton->isEnabled());
    EXPECT_FALSE(window.form().printCvButton->isEnabled());
    EXPECT_TRUE(window.form().linkVacancyButton->isEnabled());
}

// ---------------------------------------------------------------- linking to a vacancy

class FilterWindowLinking : public FilterWindow {
protected:
    FilterWindowLinking()
    {
        // Vacancy 7 starts with candidate 1 linked.
        database.exec(u("insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (1, 'ACME')"));
        database.exec(u("insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA) values (7, 'Programador Senior', 1)"));
        database.exec(u("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO) values (7, 1)"));
        // The vacancy dialog, driven as the operator does: search, then "Fechar e Vincular".
        services.onModal = [this](QDialog& d) {
            // The modal hook searches "Program" in the vacancy dialog and closes it on the
            // selected vacancy, returning the dialog's own result. The later search finds
            // candidates 1 and 3.
            auto& dialog = dynamic_cast<VacancySearchDialog&>(d);
            QTest::keyClicks(dialog.searchEdit(), u("Program"));
            QTest::keyClick(dialog.searchEdit(), Qt::Key_Return);
            click(dialog.findChild<QPushButton*>(u("closeOnSelectedButton")));
            return dialog.result();
        };
        addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("maria"));  // candidates 1 and 3
        click(f->runButton);
    }
    qlonglong links() { return database.scalar(u("select count(*) from TVAGACANDIDATO where DWVAGA = 7")).toLongLong(); }
};

TEST_F(FilterWindowLinking, YesLinksEveryCandidateSkippingThoseAlreadyLinked)
{
    // Yes answers the confirmation by linking every result candidate. Candidate 1 is skipped, so
    // the message reports one link, and candidate 3's selection date is the services' clock date.
    services.answers = {ui::Answer::Yes};
    click(f->linkVacancyButton);
    EXPECT_EQ(services.modalWindows, QStringList{u("TFDlgProcurarVaga")});
    EXPECT_EQ(services.questions, QStringList{ConstantText(u("MSGCONFVVAG"))});
    EXPECT_EQ(services.messages, QStringList{u("1") + ConstantText(u("MSGVINCSUCE"))});
    EXPECT_EQ(links(), 2);  // committed: seen from another connection
    EXPECT_EQ(database.scalar(u("select DTSELECAO from TVAGACANDIDATO where DWVAGA = 7 and DWCANDIDATO = 3")).toDate(),
              services.clock.date());
}

TEST_F(FilterWindowLinking, NoLinksTheCurrentCandidateOnly)
{
    // The current row is the first one. Its candidate is not fixed here, so both outcomes are
    // allowed: if it is candidate 1, linking changes nothing and shows no message.
    window->result().first();
    const int current = window->result().fieldByName(u("DWCANDIDATO")).asInteger();
    services.answers = {ui::Answer::No};
    click(f->linkVacancyButton);
    EXPECT_EQ(links(), current == 1 ? 1 : 2);
    EXPECT_EQ(services.messages, current == 1 ? QStringList{} : QStringList{u("1") + ConstantText(u("MSGVINCSUCE"))});
}

TEST_F(FilterWindowLinking, AFailureOtherThanAlreadyLinkedStopsTheRunShowsItAndKeepsNothing)
{
    // A rule of the agency's own, kept by a trigger, refuses candidate 3; candidate 1 is linked already.
    database.exec(u("create exception E_VAGA_RECUSA 'Candidato recusado pela regra da agência'"));
    database.exec(u("create trigger TVAGACANDIDATO_REGRA for TVAGACANDIDATO before insert as begin "
                    "if (new.DWCANDIDATO = 3) then exception E_VAGA_RECUSA; end"));
    // Yes tries every result candidate. The trigger's refusal of candidate 3 is shown as the one
    // error, no success is reported, and only the earlier link remains.
    services.answers = {ui::Answer::Yes};
    click(f->linkVacancyButton);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].contains(u("Candidato recusado pela regra da agência"))) << services.errors[0].toStdString();
    EXPECT_TRUE(services.messages.isEmpty());  // no success reported
    EXPECT_EQ(links(), 1);                      // only the link that was there before
}

TEST_F(FilterWindowLinking, CancelOrNoVacancyLinksNothing)
{
    // Cancel on the question links nothing. A rejected vacancy dialog then links nothing either,
    // and no message appears.
    services.answers = {ui::Answer::Cancel};
    click(f->linkVacancyButton);
    EXPECT_EQ(links(), 1);
    services.onModal = [](QDialog&) { return int(QDialog::Rejected); };
    click(f->linkVacancyButton);
    EXPECT_EQ(links(), 1);
    EXPECT_TRUE(services.messages.isEmpty());
}

// ---------------------------------------------------------------- HTML listing

TEST_F(FilterWindow, HtmlListingIsEscapedUtf8AndOpened)
{
    // Candidate 5 holds markup characters and a null city. The lower-case search value is
    // upper-cased by the edit and matches the stored name.
    database.exec(u("insert into TCANDIDATO (DWCANDIDATO, SNOME, SCIDADE) values (5, 'JOSÉ <B>\"X\" & CIA', null)"));
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("josé <b>"));
    click(f->runButton);
    click(f->printButton);
    // The file name is fixed, so the next test can block exactly that path.
    const QString expected = QDir(appDir).filePath(u("Filtro1312_093000.htm"));
    ASSERT_EQ(services.opened, QStringList{expected});
    const QByteArray bytes = readFile(expected);
    const QString html = QString::fromUtf8(bytes);
    // Lines are separated by CR LF. The first data row follows the "<tr >" line and also closes
    // the table.
    const QStringList lines = html.split(u("\r\n"));
    EXPECT_EQ(lines.value(0), u("<html>"));
    EXPECT_EQ(lines.value(2), u("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
    EXPECT_EQ(lines.value(3), u("<title>Relação dos currículos filtrados</title>"));
    EXPECT_EQ(lines.value(14), u("<td><font size=\"1\" face=\"Verdana\"><b><center>NOME</center></b></td>"));
    EXPECT_TRUE(bytes.contains("Rela\xc3\xa7\xc3\xa3o"));  // UTF-8 on disk
    const int data = lines.indexOf(u("<tr >")) + 1;
    ASSERT_GT(data, 0);
    EXPECT_TRUE(lines[data].startsWith(u("<td align=\"left\"><font size=\"1\" face=\"Verdana\">JOSÉ &lt;B&gt;&quot;X&quot; &amp; CIA</td>")))
        << lines[data].toStdString();
    EXPECT_TRUE(lines[data].contains(u("<td align=\"center\">-</td>")));  // the null city
    EXPECT_TRUE(lines[data].endsWith(u("</tr></table>")));
    // The description line is escaped like the data.
    EXPECT_EQ(lines.value(data + 1), u("<font size=\"1\" face=\"Verdana\">Filtros aplicados:  E Nome Como JOSÉ &lt;B&gt;</font>"));
    EXPECT_EQ(lines.value(data + 2), u("<hr></html>"));
    // No raw markup from the data survives anywhere in the page.
    EXPECT_FALSE(html.contains(u("<B>")));
}

TEST_F(FilterWindow, HtmlListingThatCannotBeWrittenIsReportedAndNotOpened)
{
    QDir(appDir).mkdir(u("Filtro1312_093000.htm"));  // a folder where the file should go
    addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("maria"));
    click(f->runButton);
    click(f->printButton);
    EXPECT_TRUE(services.opened.isEmpty());
    ASSERT_EQ(services.errors.size(), 1);
    // The error names the path with native separators, and nothing is opened.
    EXPECT_TRUE(services.errors[0].contains(QDir::toNativeSeparators(QDir(appDir).filePath(u("Filtro1312_093000.htm")))));
}

// ---------------------------------------------------------------- languages

/// The window in both languages, with conditions and a result. With KORVANE_SCREENSHOTS naming a
/// folder, each state is also saved there as a picture.
TEST_F(FilterWindow, InEnglishTheCodesStayBehindTranslatedTexts)
{
    // Pictures are saved only when the screenshot variable names a folder.
    const QString shots = qEnvironmentVariable("KORVANE_SCREENSHOTS");
    auto shoot = [&shots](QWidget& w, const QString& name) {
        if (!shots.isEmpty())
            w.grab().save(QDir(shots).filePath(name));
    };
    auto fillIn = [this] {
        addCondition(u("E"), u("Dados Pessoais.Nome"), u("Como"), u("maria"));
        // Connectors go through ConstantText, the texts the connector combo shows in the current
        // language.
        addCondition(ConstantText(u("TXTCONDICOU")), u("Funções.Função Pretendida"), u("="), u("Programador"));
        addCondition(ConstantText(u("TXTCONDIC_E")), u("Perfil.Anos de Experiencia"), u(">"), u("6"));
        click(f->statementButton);
    };
    window->resize(760, 560);
    f->pages->setCurrentIndex(1);
    fillIn();
    shoot(*window, u("filter-pt-conditions.png"));
    click(f->runButton);
    f->pages->setCurrentIndex(2);
    shoot(*window, u("filter-pt-result.png"));
    const QString portuguese = f->statementMemo->toPlainText();

    // The window speaks its own language manager's language, whatever the program's default one.
    i18n::LanguageManager inEnglish(kBaseLanguage, baseConstants());
    i18n::ApplicationTranslations translations(inEnglish, basePlatformTexts());
    inEnglish.registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    inEnglish.setCurrentLanguage(1033);
    // The new window gets a language manager of its own, with translations, the source language
    // folder and English set. Assigning it destroys the previous window.
    window = std::make_unique<CandidateFilterWindow>(AppContext{*dataModule, services, inEnglish, appDir}, openers);
    window->resize(760, 560);
    window->show();
    f = &window->form();
    EXPECT_EQ(f->runButton->text(), u("Run"));
    EXPECT_EQ(f->connectorCombo->currentText(), u("AND"));
    EXPECT_EQ(f->candidateColumnList->item(0)->text(), u("Name"));
    f->pages->setCurrentIndex(1);
    // The program's own fields and their options in English; the agency's own fields as it named them.
    addCondition(u("AND"), u("Personal Data.Name"), u("Like"), u("maria"));
    addCondition(u("OR"), u("Functions.Desired Function"), u("="), u("Programador"));
    addCondition(u("AND"), u("Perfil.Anos de Experiencia"), u(">"), u("6"));
    click(f->statementButton);
    // The connector and field name show in English, while the table option keeps the text stored
    // in the data.
    EXPECT_EQ(gridRow(1), (QStringList{u("OR"), u("Desired Function"), u("="), u("Programador")}));
    pick(f->fieldCombo, u("Personal Data.Marital Status"));
    EXPECT_GE(f->listValueCombo->findText(u("Single")), 0);
    EXPECT_EQ(f->listValueCombo->findText(u("Solteiro")), -1);
    shoot(*window, u("filter-en-conditions.png"));
    const QString english = f->statementMemo->toPlainText();
    // The same conditions: the same statement, only the column labels differ.
    EXPECT_EQ(english.mid(english.indexOf(u(" From "))), portuguese.mid(portuguese.indexOf(u(" From "))));
    click(f->runButton);
    EXPECT_EQ(resultKeys(), (std::vector<int>{1, 4}));
    f->pages->setCurrentIndex(2);
    shoot(*window, u("filter-en-result.png"));
    click(f->printButton);  // the HTML listing, in English too
    ASSERT_FALSE(services.opened.isEmpty());
    const QString html = QString::fromUtf8(readFile(services.opened.last()));
    EXPECT_TRUE(html.contains(u("Applied filters:"))) << html.toStdString();
    EXPECT_TRUE(html.contains(u("Desired Function")));
    EXPECT_FALSE(html.contains(u("Filtros aplicados")));
    f->pages->setCurrentIndex(1);
    services.messages.clear();
    pick(f->fieldCombo, u("Personal Data.Name"));
    pick(f->operatorCombo, u("="));
    f->textValueEdit->clear();
    click(f->addConditionButton);  // no value
    // The refusal message appears in English too.
    EXPECT_EQ(services.messages, QStringList{u("A value for the condition is required!")});
    // Destroys the window while inEnglish and translations, which it was built with, still exist;
    // the fixture member would otherwise outlive them.
    window.reset();
}
