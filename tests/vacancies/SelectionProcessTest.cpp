/*
 * Drives the selection-process dialog, which stores TVAGACANDIDATO rows pairing a candidate with a
 * vacancy. It goes through adding, editing, deleting and the lookup buttons, and checks results in
 * committed data. The dialog is kept in a member so the helpers can reach its tool buttons, data
 * set and combo boxes; create must run before any helper. choose moves a combo with Home and Down
 * keys as an operator would, and entries counts rows that match a where clause. The fixture holds
 * candidate 10 on vacancy 1 with situation 1, and on vacancy 2 with no situation.
 */
#include "maintenance/CodeListEditor.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DBNavigator.h"
#include "tests/vacancies/VacancyFixture.h"
#include "vacancies/SelectionProcessDialog.h"
#include "vacancies/VacancyWindow.h"

#include <QAction>
#include <QToolButton>

using ui::Answer;

class SelectionProcessTest : public VacancyFixture {
protected:
    SelectionProcessDialog& create()
    {
        // Assigning a new dialog destroys any earlier one held by the member.
        dialog = std::make_unique<SelectionProcessDialog>(context());
        return *dialog;
    }
    void click(const char* action) { press(dialog->toolButton(QString::fromLatin1(action))); }
    db::DataSet& ds() { return dialog->dataSet(); }
    QComboBox* vacancy() { return child<QComboBox>(dialog.get(), "vacancyCombo"); }
    QComboBox* status() { return child<QComboBox>(dialog.get(), "statusCombo"); }
    /// Chooses an item of a lookup box by keys, as the operator does.
    void choose(QComboBox* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        // The count bound ends the loop after at most count Down presses when the text is not in
        // the list.
        for (int i = 0; box->currentText() != text && i < box->count(); ++i)
            QTest::keyClick(box, Qt::Key_Down);
        // A failed ASSERT here returns only from choose, not from the test that called it.
        ASSERT_EQ(box->currentText(), text);
    }
    // The clause is pasted into the SQL text, and the query goes through the test database, so
    // only committed rows are counted.
    int entries(const char* where) { return database.scalar(QStringLiteral("select count(*) from TVAGACANDIDATO where %1").arg(QString::fromUtf8(where))).toInt(); }
    std::unique_ptr<SelectionProcessDialog> dialog;
};

TEST_F(SelectionProcessTest, AddingNeedsASituationAndStoresTheEntryOfTheCandidate)
{
    SelectionProcessDialog& d = create();
    // Candidate 11 has no entries yet, so every row found for 11 later comes from this dialog.
    d.prepareAdd(11);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Processo Seletivo"));
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    EXPECT_EQ(d.focusWidget(), vacancy());
    // Both lookups start with nothing chosen on a new entry.
    EXPECT_EQ(vacancy()->currentIndex(), -1);
    EXPECT_EQ(status()->currentIndex(), -1);
    choose(vacancy(), QStringLiteral("Caixa"));
    // The digits are typed as day, month and year; the committed value below reads 2026-03-15.
    QTest::keyClicks(child<ui::DBDateEdit>(&d, "selectionDateEdit"), QStringLiteral("15032026"));
    click("actConfirmar");
    // Without a situation, confirming shows one message, stays in Insert and writes nothing.
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("É necessário preencher o campo Situação!")});
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    EXPECT_EQ(entries("DWCANDIDATO = 11"), 0);

    choose(status(), QStringLiteral("Aprovado"));
    QTest::keyClicks(child<ui::DBMemo>(&d, "followUpMemo"), QStringLiteral("Inicia em abril"));
    click("actConfirmar");
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
    // Caixa is vacancy 2 and Aprovado is situation 2, which gives 2|2026-03-15|2|Inicia em abril.
    EXPECT_EQ(committed(QStringLiteral("select DWVAGA || '|' || DTSELECAO || '|' || BYSTATUS || '|' || SINFCOMPL from TVAGACANDIDATO "
                                       "where DWCANDIDATO = 11")).toString(),
              QStringLiteral("2|2026-03-15|2|Inicia em abril"));
}

TEST_F(SelectionProcessTest, EditingShowsTheEntryAndAnotherVacancyMovesIt)
{
    SelectionProcessDialog& d = create();
    d.prepareEdit(10, 1);
    d.show();
    EXPECT_EQ(vacancy()->currentText(), QStringLiteral("Padeiro"));
    EXPECT_EQ(status()->currentText(), QStringLiteral("Selecionado"));
    EXPECT_EQ(child<ui::DBDateEdit>(&d, "selectionDateEdit")->text(), QStringLiteral("05/01/2026"));
    // Gerente is vacancy 3. The edited row must leave vacancy 1 and keep its memo and situation 1
    // under vacancy 3.
    choose(vacancy(), QStringLiteral("Gerente"));
    click("actConfirmar");
    EXPECT_EQ(entries("DWCANDIDATO = 10 and DWVAGA = 1"), 0);
    EXPECT_EQ(committed(QStringLiteral("select SINFCOMPL || '|' || BYSTATUS from TVAGACANDIDATO where DWCANDIDATO = 10 and DWVAGA = 3")).toString(),
              QStringLiteral("Entrevista marcada|1"));
}

TEST_F(SelectionProcessTest, ASecondEntryForTheSamePairIsRefusedAndStaysPending)
{
    SelectionProcessDialog& d = create();
    d.prepareAdd(10);
    d.show();
    choose(vacancy(), QStringLiteral("Padeiro"));
    choose(status(), QStringLiteral("Aprovado"));
    click("actConfirmar");
    // Candidate 10 is already on Padeiro, vacancy 1. The key error is reported once, Insert is
    // kept, and the count stays at the fixture's two.
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errorDetails.value(0).contains(QStringLiteral("PK_TVAGACANDIDATO"))) << services.errors[0].toStdString();
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    EXPECT_EQ(entries("DWCANDIDATO = 10"), 2);
}

// The filter window and the CV consultation link candidates without a situation: such an entry
// is listed, and opens for editing, with the situation empty.
TEST_F(SelectionProcessTest, AnEntryWithoutSituationIsListedAndEditable)
{
    db::Query list(&dataModule->connection, &dataModule->transaction);
    list.setSql(SelectionProcessDialog::CandidateEntriesSql());
    list.paramByName(QStringLiteral("DWCANDIDATO")).setValue(10);
    QStringList rows;
    for (list.open(); !list.eof(); list.next())
        rows << QStringLiteral("%1 %2 %3 %4").arg(list.fieldByName(QStringLiteral("VAGA")).asString(), list.fieldByName(QStringLiteral("TITULO")).asString(),
                                                 list.fieldByName(QStringLiteral("DATA_SELECAO")).asDate().toString(Qt::ISODate),
                                                 list.fieldByName(QStringLiteral("STATUS")).asString());
    // The entry without a situation has an empty STATUS, which leaves a trailing space after its
    // date.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2 Caixa 2025-12-01 "), QStringLiteral("1 Padeiro 2026-01-05 Selecionado")}));

    SelectionProcessDialog& d = create();
    d.prepareEdit(10, 2);
    d.show();
    EXPECT_EQ(vacancy()->currentText(), QStringLiteral("Caixa"));
    // With no situation stored, the status box shows no item.
    EXPECT_EQ(status()->currentIndex(), -1);
    choose(status(), QStringLiteral("Selecionado"));
    click("actConfirmar");
    // Selecionado is situation 1.
    EXPECT_EQ(committed(QStringLiteral("select BYSTATUS from TVAGACANDIDATO where DWCANDIDATO = 10 and DWVAGA = 2")).toInt(), 1);
}

TEST_F(SelectionProcessTest, DeletingLoadsTheEntryWithoutShowingAndFollowsTheAnswer)
{
    const struct {
        Answer answer;
        int left;
    } cases[] = {{Answer::No, 1}, {Answer::Yes, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        SelectionProcessDialog& d = create();
        services.answers = {c.answer};
        EXPECT_EQ(d.deleteEntry(10, 1), c.left == 0);
        // Deleting loads the entry and asks its question without ever showing the dialog.
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(services.questions.last(), QStringLiteral("Confirma a exclusão deste registro?"));
        EXPECT_EQ(entries("DWCANDIDATO = 10 and DWVAGA = 1"), c.left);
        // The dialog is destroyed before the next case creates another.
        dialog.reset();
    }
    // Neither case may touch candidate 10's other entry.
    EXPECT_EQ(entries("DWCANDIDATO = 10 and DWVAGA = 2"), 1);
}

TEST_F(SelectionProcessTest, HasNoNavigatorNorLocateAndReadsNoNumberingSwitch)
{
    SelectionProcessDialog& d = create();
    d.prepareEdit(10, 1);
    d.show();
    EXPECT_FALSE(d.navigator()->isVisible());
    EXPECT_FALSE(d.toolButton(QStringLiteral("ActLocalizar"))->isVisible());
    EXPECT_FALSE(d.action(QStringLiteral("ActLocalizar"))->isEnabled());
    for (const char* shown : {"actAdicionar", "actApagar", "actCancelar", "actConfirmar", "actSair"})
        EXPECT_TRUE(d.toolButton(QString::fromLatin1(shown))->isVisible()) << shown;
    EXPECT_FALSE(d.autoNumbering);
    // The ini may be absent; if it exists, it must not hold the GerarCodigoAuto key.
    EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("AP001.INI")) &&
                 testing_support::readFile(appDir + QStringLiteral("AP001.INI")).contains("GerarCodigoAuto"));
}

TEST_F(SelectionProcessTest, ANewSituationFromTheListEditorIsOfferedAtOnce)
{
    SelectionProcessDialog& d = create();
    d.prepareAdd(11);
    d.show();
    QString caption;
    // The editor's modal run adds a Contratado row and closes with Rejected; the new situation
    // must still reach the status box.
    services.onModal = [&](QDialog& w) {
        auto& editor = static_cast<CodeListEditor&>(w);
        caption = editor.windowTitle();
        editor.addRow();
        editor.table().fieldByName(QStringLiteral("SDESCRSTATUS")).setAsString(QStringLiteral("Contratado"));
        // Yes is queued before close, so any question asked while the editor closes gets that
        // answer.
        services.answers = {Answer::Yes};
        w.close();
        return int(QDialog::Rejected);
    };
    press(child<QToolButton>(&d, "statusListButton"));
    EXPECT_EQ(caption, QStringLiteral("Lista de Situações do Candidato no Processo Seletivo"));
    // choose asserts that Contratado is already listed, without reopening the dialog.
    choose(status(), QStringLiteral("Contratado"));
    choose(vacancy(), QStringLiteral("Gerente"));
    click("actConfirmar");
    EXPECT_EQ(committed(QStringLiteral("select SDESCRSTATUS from TVAGACANDIDATO join TVAGACANDSTATUS using (BYSTATUS) "
                                       "where DWCANDIDATO = 11")).toString(),
              QStringLiteral("Contratado"));
}

TEST_F(SelectionProcessTest, AVacancyCreatedFromTheVacancyButtonCanBeChosenAtOnce)
{
    SelectionProcessDialog& d = create();
    d.prepareAdd(11);
    d.show();
    // The vacancy window's modal run adds Confeiteiro, confirms it, and leaves through actSair.
    services.onModal = [&](QDialog& w) {
        auto& vacancies = static_cast<VacancyWindow&>(w);
        vacancies.show();
        press(vacancies.toolButton(QStringLiteral("actAdicionar")));
        QTest::keyClicks(child<ui::DBEdit>(&vacancies, "EdtDescricao"), QStringLiteral("Confeiteiro"));
        press(vacancies.toolButton(QStringLiteral("actConfirmar")));
        press(vacancies.toolButton(QStringLiteral("actSair")));
        return w.result();
    };
    press(child<QToolButton>(&d, "vacancyButton"));
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfcdVaga")});
    // Opening the vacancy window must not cancel or post the entry under way.
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);  // the entry being added is still there
    choose(vacancy(), QStringLiteral("Confeiteiro"));
    choose(status(), QStringLiteral("Selecionado"));
    click("actConfirmar");
    // With the fixture's three vacancies and its TVAGA counter at 3, the new vacancy is expected
    // to get key 4.
    EXPECT_EQ(committedInt("select DWVAGA from TVAGACANDIDATO where DWCANDIDATO = 11"), 4);
}
