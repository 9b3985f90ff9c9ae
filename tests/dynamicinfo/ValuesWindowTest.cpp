/*
 * Tests the window that shows one candidate's values of the dynamic fields, group by group, with a
 * list of shown groups and a two-column grid of field names and values. open() loads a candidate
 * before showing the window. The helpers click cells, open a cell editor by double click and read
 * grid columns back as text. value() reads TCANDIDATOINFDIN through committed(), so a test sees a
 * value only after the window has committed it. Values reach the database on Confirmar and when
 * another group is clicked, and are dropped by Cancelar and Sair.
 */
#include "dynamicinfo/CandidateDynamicInfoWindow.h"
#include "dynamicinfo/ValueGrid.h"
#include "platform/ui/DBNavigator.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

/// One candidate's values, group by group. Demo groups: "Disponibilidade" (1: Turno and
/// Disponível para viagens, both lists) and "Outras Informações" (2: Pretensão salarial, a
/// number, and Hobbies, a text).
class ValuesWindowTest : public MaintenanceFixture {
protected:
    CandidateDynamicInfoWindow& open(int candidate)
    {
        window = std::make_unique<CandidateDynamicInfoWindow>(context());
        // LoadCandidate runs before show(), so the window appears with the candidate's groups
        // already filled in.
        window->LoadCandidate(candidate);
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }
    QStringList column(int c)
    {
        QStringList texts;
        // A cell without an item gives an empty string, so a grid with one bare row yields one
        // empty entry.
        for (int r = 0; r < window->m_valueGrid->rowCount(); ++r)
            texts << (window->m_valueGrid->item(r, c) ? window->m_valueGrid->item(r, c)->text() : QString());
        return texts;
    }
    // The centre of the cell's rectangle in viewport coordinates, which is where the mouse helpers
    // click.
    QPoint cellCenter(int row, int c) { return window->m_valueGrid->visualRect(window->m_valueGrid->model()->index(row, c)).center(); }
    void clickCell(int row, int c) { QTest::mouseClick(window->m_valueGrid->viewport(), Qt::LeftButton, {}, cellCenter(row, c)); }
    /// Opens the cell's editor as the operator does (a double click) and types; the editor stays open.
    void typeInCell(int row, const QString& text)
    {
        // The single click makes the value cell current and the double click opens its editor.
        // selectAll makes the typed text replace the old value.
        clickCell(row, 1);
        QTest::mouseDClick(window->m_valueGrid->viewport(), Qt::LeftButton, {}, cellCenter(row, 1));
        QLineEdit* editor = cellEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    /// The open cell editor of the grid.
    QLineEdit* cellEditor()
    {
        // The first visible line edit under the viewport is taken as the open editor. It returns
        // nullptr when no editor is open, and typeInCell stops on that.
        for (QLineEdit* e : window->m_valueGrid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    void clickButton(const char* action) { QTest::mouseClick(window->toolButton(QString::fromLatin1(action)), Qt::LeftButton); }
    void clickGroup(int row)
    {
        QListWidget* list = window->m_groupList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    QString value(int candidate, int field)
    {
        // coalesce turns a null value into the text null, so a null can be told apart from a
        // stored empty text.
        return committed(QStringLiteral("select coalesce(SVALORCAMPO, 'null') from TCANDIDATOINFDIN where DWCANDIDATO = %1 and DWCAMPOINFDIN = %2")
                             .arg(candidate)
                             .arg(field))
            .toString();
    }
    std::unique_ptr<CandidateDynamicInfoWindow> window;
};

TEST_F(ValuesWindowTest, ShowsTheGroupsAndTheValuesOfTheFirstGroupByName)
{
    CandidateDynamicInfoWindow& w = open(1);
    EXPECT_EQ(w.windowTitle(), u("Informações Adicionais do Candidato"));
    ASSERT_EQ(w.m_groupList->count(), 2);
    EXPECT_EQ(w.m_groupList->item(0)->text(), u("Disponibilidade"));
    EXPECT_EQ(w.m_groupList->currentRow(), 0);
    EXPECT_EQ(w.m_valueGrid->horizontalHeaderItem(0)->text(), u("Nome do Campo:"));
    EXPECT_EQ(w.m_valueGrid->horizontalHeaderItem(1)->text(), u("Valor:"));
    EXPECT_EQ(column(0), (QStringList{u("Turno"), u("Disponível para viagens")}));
    // The shown values must equal whatever is stored for fields 1 and 2 of candidate 1.
    EXPECT_EQ(column(1), (QStringList{value(1, 1), value(1, 2)}));
    EXPECT_EQ(w.m_valueGrid->columnWidth(0), 181);
    EXPECT_EQ(w.m_valueGrid->rowHeight(0), 24);
    // Adicionar, Apagar and Localizar are hidden, and so is the navigator.
    for (const char* hidden : {"actAdicionar", "actApagar", "ActLocalizar"})
        EXPECT_FALSE(w.toolButton(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_FALSE(w.navigator()->isVisible());
}

TEST_F(ValuesWindowTest, TheFirstGroupShownIsTheListsCurrentRowNotGroupOne)
{
    // Renamed Anotações, group 2 sorts before Disponibilidade, so it becomes row 0 and is shown.
    // shownGroup() follows the list's current row, not group number 1.
    database.exec(u("update TGRUPOINFDIN set SNOMEGRUPO = 'Anotações' where WGRUPO = 2"));
    open(1);
    EXPECT_EQ(window->m_groupList->currentItem()->text(), u("Anotações"));
    EXPECT_EQ(column(0), (QStringList{u("Pretensão salarial"), u("Hobbies")}));
    EXPECT_EQ(window->shownGroup(), 2);
}

TEST_F(ValuesWindowTest, NoShownGroupGivesAnEmptyGridAndConfirmarWritesNothing)
{
    // With every group hidden, the list is empty and the grid keeps one row with no items, which
    // column() reads as one empty string.
    database.exec(u("update TGRUPOINFDIN set SEXIBIR = 'N'"));
    open(1);
    EXPECT_EQ(window->m_groupList->count(), 0);
    EXPECT_EQ(column(0), QStringList{QString()});
    const QString before = value(1, 1);
    clickButton("actConfirmar");
    EXPECT_EQ(value(1, 1), before);
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(ValuesWindowTest, TypedValuesAreWrittenAndCommittedByConfirmar)
{
    open(1);
    clickGroup(1);
    // Group row 1 is Outras Informações: grid row 0 is Pretensão salarial and row 1 is Hobbies.
    // Tab closes the first editor, and the second is left open to show that Confirmar takes its
    // text too.
    typeInCell(0, u("4500"));
    QTest::keyClick(cellEditor(), Qt::Key_Tab);  // ends the cell editor
    typeInCell(1, u("Xadrez"));                                  // still open when confirming
    clickButton("actConfirmar");
    EXPECT_EQ(value(1, 3), u("4500"));  // seen by another connection: committed
    EXPECT_EQ(value(1, 4), u("Xadrez"));
}

TEST_F(ValuesWindowTest, AFieldDefinedLaterGetsItsRowWhenAValueIsFirstSaved)
{
    // Field 9 has no row in TCANDIDATOINFDIN for candidate 1, yet the grid lists it with an empty
    // value, and Confirmar inserts the row with the typed text.
    database.exec(u("insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, SEXIBIR) values (9, 2, 'Idiomas', 1, 'S')"));
    open(1);
    clickGroup(1);
    ASSERT_EQ(column(0).size(), 3);
    const int row = column(0).indexOf(u("Idiomas"));
    EXPECT_EQ(column(1)[row], QString());
    typeInCell(row, u("Ingles"));
    clickButton("actConfirmar");
    EXPECT_EQ(value(1, 9), u("Ingles"));
}

TEST_F(ValuesWindowTest, AListCellDropsDownItsOptionsAndTheChosenOneIsStored)
{
    // The trailing semicolon leaves an empty last piece, which does not become an option, as the
    // three options below show.
    database.exec(u("update TCONFIGINFDIN set STIPOCAMPOCOMPL = 'básico;Intermediário;Avançado;' where DWCAMPOINFDIN = 1"));
    open(1);
    clickCell(0, 1);
    QComboBox* list = window->m_listCombo;
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(list->view()->isVisible());  // dropped down
    QStringList options;
    for (int i = 0; i < list->count(); ++i)
        options << list->itemText(i);
    EXPECT_EQ(options, (QStringList{u("básico"), u("Intermediário"), u("Avançado")}));
    // The combo is laid over the value cell, starting at its top left corner.
    EXPECT_EQ(list->geometry().topLeft(), window->m_valueGrid->cellRect(0, 1).topLeft());
    // The operator goes down to the third option and takes it.
    for (int i = 0; i < list->count(); ++i)  // up to the first option
        QTest::keyClick(list->view(), Qt::Key_Up);
    // From the first option, two Downs reach index 2, Avançado, and Return takes it and closes the
    // popup.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    EXPECT_FALSE(list->view()->isVisible());
    clickButton("actConfirmar");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(column(1)[0], u("Avançado"));
    EXPECT_EQ(value(1, 1), u("Avançado"));
}

TEST_F(ValuesWindowTest, TextTypedIntoTheListThatIsNoOptionIsNotTakenAndTabMovesOn)
{
    open(1);
    const QString before = column(1)[0];
    clickCell(0, 1);
    QComboBox* list = window->m_listCombo;
    ASSERT_TRUE(list->isVisible());
    list->hidePopup();
    list->lineEdit()->selectAll();
    // Madrugada is not an option. The grid stays on row 0, column 1 until Tab, which moves to row
    // 1, column 0, hides the combo and leaves the cell unchanged.
    QTest::keyClicks(list, u("Madrugada"));
    EXPECT_EQ(window->m_valueGrid->currentRow(), 0);
    EXPECT_EQ(window->m_valueGrid->currentColumn(), 1);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(window->m_valueGrid->currentRow(), 1);
    EXPECT_EQ(window->m_valueGrid->currentColumn(), 0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(column(1)[0], before);
    EXPECT_EQ(window->m_valueGrid->currentRow(), 1);  // the grid took the Tab: next row's name cell
    // Typed exactly as an option, it is taken.
    clickCell(0, 1);
    list->hidePopup();
    list->lineEdit()->selectAll();
    // Noite matches an option, so the same Tab writes it into the cell.
    QTest::keyClicks(list, u("Noite"));
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(column(1)[0], u("Noite"));
}

TEST_F(ValuesWindowTest, ChoosingAnotherGroupWritesAndCommitsTheGroupShownSoFar)
{
    open(1);
    clickGroup(1);
    typeInCell(1, u("Pintura"));
    clickGroup(0);  // back to Disponibilidade: Hobbies is saved on the way
    EXPECT_EQ(value(1, 4), u("Pintura"));
    EXPECT_EQ(column(0), (QStringList{u("Turno"), u("Disponível para viagens")}));
    EXPECT_EQ(window->shownGroup(), 1);
}

TEST_F(ValuesWindowTest, CancelarReadsTheGroupAgainAndSairDropsWhatWasTyped)
{
    open(1);
    clickGroup(1);
    const QString hobby = value(1, 4);
    typeInCell(1, u("Descartado"));
    QTest::keyClick(cellEditor(), Qt::Key_Tab);
    EXPECT_EQ(column(1)[1], u("Descartado"));
    // Tab put Descartado only into the grid. Cancelar reads group 2 back from the database, so the
    // stored hobby returns and the grid stays on the group last clicked.
    clickButton("actCancelar");
    EXPECT_EQ(column(1)[1], hobby);
    EXPECT_EQ(column(0), (QStringList{u("Pretensão salarial"), u("Hobbies")}));  // the group last clicked
    typeInCell(1, u("Tambem descartado"));
    clickButton("actSair");  // no question
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(services.questions.isEmpty());
    // The value stored before both edits is still there.
    EXPECT_EQ(value(1, 4), hobby);
}

TEST_F(ValuesWindowTest, AValueThatCannotBeWrittenIsReportedAndTheOtherRowsAreStillWritten)
{
    open(1);
    clickGroup(1);
    typeInCell(0, QString(1001, QLatin1Char('9')));  // longer than the column
    QTest::keyClick(cellEditor(), Qt::Key_Tab);
    typeInCell(1, u("Volei"));
    clickButton("actConfirmar");
    // The long value fails with a single error message, yet Hobbies in row 1 is still written, so
    // one failing row does not stop the rest.
    EXPECT_EQ(services.errors, QStringList{u("Ocorreu um erro . Avise o suporte!")});
    EXPECT_EQ(value(1, 4), u("Volei"));
}
