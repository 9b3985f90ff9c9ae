/*
 * Exercises the code-list editor and the list rebuild dialog against a fresh demo database, acting
 * as an operator would through tool buttons, grid cells and keys. ListEditorTest opens an editor
 * on one table, clicks its buttons by number, double-clicks grid cells to type, and compares what
 * the grid shows with what committed() sees through the test database's own connection. That
 * contrast separates rows that are only posted from rows that are saved, so the tests can check
 * when a list number is taken and when rows reach the table. The tests also check how Escape and
 * Cancelar undo in stages. RebuildTest runs the rebuild, commits whatever is left open, and
 * compares each list table as one "key=text" string.
 */
#include "maintenance/CodeListEditor.h"
#include "maintenance/RebuildListsDialog.h"
#include "platform/ui/DBGrid.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using ui::Answer;

class ListEditorTest : public MaintenanceFixture {
protected:
    // Builds an editor on the fixture's context, opens the list on the named table, key, extra and
    // text columns, shows it and makes it the active window, so a test can start clicking at once.
    std::unique_ptr<CodeListEditor> open(const char* table, const char* key, const char* extra, const char* text)
    {
        auto editor = std::make_unique<CodeListEditor>(context());
        editor->setCaption(QStringLiteral("Lista dos Bairros"));
        editor->OpenList(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(extra), QString::fromLatin1(text));
        editor->show();
        // Active, as on a desktop: the cell editor a double click opens takes the keyboard.
        QApplication::setActiveWindow(editor.get());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. A window that never becomes active records a failure, but the editor is
        // still returned and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return editor;
    }
    /// A click on a tool button: Adicionar (1), Apagar (2), Cancelar (3), Confirmar (4), Fechar (5).
    static void click(CodeListEditor& e, int button)
    {
        // The array is indexed by button - 1, so button must be 1 to 5. For example, 4 picks
        // names[3], "confirmButton", which is Confirmar.
        static const char* const names[] = {"addButton", "deleteButton", "cancelButton", "confirmButton", "closeButton"};
        QTest::mouseClick(e.findChild<QToolButton*>(QString::fromLatin1(names[button - 1])), Qt::LeftButton);
    }
    /// Double-clicks a cell of the current row (the text column unless told) and types; the
    /// cell editor stays open.
    static void typeInCell(CodeListEditor& e, const QString& text, int column = -1)
    {
        ui::DBGrid* grid = e.grid();
        // The row is the table's current record number, and a negative column picks the model's
        // last column, the text column. With the two columns of the dynamic-groups list (sEXIBIR,
        // Descrição), -1 gives column 1 and 0 gives the sEXIBIR cell.
        const QModelIndex cell = grid->model()->index(e.table().recNo(), column < 0 ? grid->model()->columnCount() - 1 : column);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // The editor open on that very cell: editors closed before linger until the event loop
        // deletes them, and typing into one of those reaches no row.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        // This ASSERT returns only from the helper, not from the calling test, so a missing editor
        // fails the test without stopping it.
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        // Selecting first makes the typed text replace the cell's current value instead of being
        // added to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    void typeNewRow(CodeListEditor& e, const QString& text)
    {
        // Adicionar makes the new row current, and typeInCell types into the current row, so the
        // text lands in the new row.
        click(e, 1);
        typeInCell(e, text);
    }
    // Reads the last column of every model row, that is, what the grid shows rather than what the
    // table holds.
    QStringList shownTexts(CodeListEditor& e)
    {
        QStringList texts;
        QAbstractItemModel* m = e.grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, m->columnCount() - 1).data().toString();
        return texts;
    }
};

// Numbers come from the WPROX_TBAIRRO counter in TCONTREG. A row cancelled before posting takes
// none, and each posted row takes the next one at once. The rows themselves stay uncommitted until
// Fechar. With before = 10 the two rows end up as 11 and 12, and the list reads "11,12".
TEST_F(ListEditorTest, NewRowsTakeConsecutiveNumbersOnlyWhenPosted)
{
    const int before = committed(QStringLiteral("select WPROX_TBAIRRO from TCONTREG")).toInt();
    auto e = open("TBAIRRO", "WBAIRRO", "", "SBAIRRO");
    click(*e, 1);
    click(*e, 3);  // cancelled before posting: no number
    EXPECT_EQ(committed(QStringLiteral("select WPROX_TBAIRRO from TCONTREG")).toInt(), before);
    typeNewRow(*e, QStringLiteral("Jardim Paulista"));
    click(*e, 4);
    typeNewRow(*e, QStringLiteral("Vila Madalena"));
    click(*e, 4);
    EXPECT_EQ(committed(QStringLiteral("select WPROX_TBAIRRO from TCONTREG")).toInt(), before + 2);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Jardim Paulista'")).toInt(), 0);  // not yet
    click(*e, 5);
    EXPECT_EQ(committed(QStringLiteral("select list(WBAIRRO) from TBAIRRO where SBAIRRO in ('Jardim Paulista', 'Vila Madalena')")).toString(),
              QStringLiteral("%1,%2").arg(before + 1).arg(before + 2));
}

// One row is posted and one is only typed. Closing asks a single question, and No drops the typed
// row while the posted one is still committed.
TEST_F(ListEditorTest, ClosingWithAPendingRowAnsweredNoDiscardsItAndCommitsTheRest)
{
    auto e = open("TBAIRRO", "WBAIRRO", "", "SBAIRRO");
    typeNewRow(*e, QStringLiteral("Fica"));
    click(*e, 4);
    typeNewRow(*e, QStringLiteral("Some"));
    // The reply the fake services give to the next question. services.questions records each
    // question's text.
    services.answers = {Answer::No};
    e->close();
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Deseja salvar as alterações")});
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Fica'")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Some'")).toInt(), 0);
}

// Naming the extra column adds it as the first grid column, headed with that name, before the text
// column headed "Descrição". The saved row's WGRUPO is expected to be 3 on the demo data, although
// the key passed to OpenList is DWGRUPOINFDIN.
TEST_F(ListEditorTest, DynamicGroupsShowTheirFlagAndNumberTheFirstColumn)
{
    auto e = open("TGRUPOINFDIN", "DWGRUPOINFDIN", "sEXIBIR", "SNOMEGRUPO");
    QAbstractItemModel* m = e->grid()->model();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("sEXIBIR"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Descrição"));
    typeNewRow(*e, QStringLiteral("Idiomas"));
    click(*e, 4);
    e->close();
    EXPECT_EQ(committed(QStringLiteral("select WGRUPO from TGRUPOINFDIN where SNOMEGRUPO = 'Idiomas'")).toInt(), 3);
}

// Apagar asks before deleting. With Yes, the current row goes, and once the editor closes the
// committed TCOR count is expected to be 4.
TEST_F(ListEditorTest, DeleteAsks)
{
    auto e = open("TCOR", "WCOR", "", "SCOR");
    services.answers = {Answer::Yes};
    click(*e, 2);
    e->close();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCOR")).toInt(), 4);
}

// Confirmar is pressed while the cell's line edit still holds the typing. The table must still
// take that text, end in Browse, and show it in the grid, and closing then commits it without
// asking anything.
TEST_F(ListEditorTest, ConfirmWithTheCellEditorStillOpenSavesWhatWasTyped)
{
    auto e = open("TBAIRRO", "WBAIRRO", "", "SBAIRRO");
    click(*e, 1);
    typeInCell(*e, QStringLiteral("Jardim Europa"));
    click(*e, 4);
    EXPECT_EQ(e->table().state(), db::DataSet::State::Browse);
    EXPECT_EQ(e->table().fieldByName(QStringLiteral("SBAIRRO")).asString(), QStringLiteral("Jardim Europa"));
    EXPECT_TRUE(shownTexts(*e).contains(QStringLiteral("Jardim Europa")));
    click(*e, 5);
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Jardim Europa'")).toInt(), 1);
}

TEST_F(ListEditorTest, CancelWithTheCellEditorOpenDropsOnlyTheNewRow)
{
    auto e = open("TBAIRRO", "WBAIRRO", "", "SBAIRRO");
    click(*e, 1);
    typeInCell(*e, QStringLiteral("Primeira"));
    // The fallback to the grid keeps keyClick from getting a null widget when nothing has focus.
    // Return closes the cell editor before Confirmar posts the row.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e->grid(), Qt::Key_Return);
    click(*e, 4);
    const int before = e->table().recordCount();
    click(*e, 1);
    typeInCell(*e, QStringLiteral("Descartada"));
    click(*e, 3);
    EXPECT_EQ(e->table().state(), db::DataSet::State::Browse);
    EXPECT_EQ(e->table().recordCount(), before);
    EXPECT_TRUE(shownTexts(*e).contains(QStringLiteral("Primeira")));
    EXPECT_FALSE(shownTexts(*e).contains(QStringLiteral("Descartada")));
    click(*e, 5);
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Primeira'")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Descartada'")).toInt(), 0);
}

// The second click settles the first, untouched, new row before it starts its own; the grid
// then types into the one new row, which is the last.
TEST_F(ListEditorTest, AdicionarClickedTwiceStartsOneNewRow)
{
    auto e = open("TBAIRRO", "WBAIRRO", "", "SBAIRRO");
    // Committed rows before the clicks. If TBAIRRO holds 5, the table is expected to have 6 rows
    // with the new one current at zero-based recNo 5, the last.
    const int rows = committed(QStringLiteral("select count(*) from TBAIRRO")).toInt();
    click(*e, 1);
    click(*e, 1);
    EXPECT_EQ(e->table().recordCount(), rows + 1);
    EXPECT_EQ(e->grid()->model()->rowCount(), rows + 1);
    EXPECT_EQ(e->table().recNo(), rows);
    typeInCell(*e, QStringLiteral("Uma vez"));
    click(*e, 4);
    EXPECT_EQ(shownTexts(*e).value(rows), QStringLiteral("Uma vez"));
    click(*e, 5);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO")).toInt(), rows + 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TBAIRRO where SBAIRRO = 'Uma vez'")).toInt(), 1);
}

// Escape as in the data grids operators know: the first takes back the cell's typing, and the
// row's edit or insert with it when that typing was the row's only change; with no cell editor
// open it takes back the row's other changes. Nothing reaches the table, no number is taken, the
// editor stays open until told to close, and closing asks nothing.
TEST_F(ListEditorTest, EscapeTakesBackTheCellThenTheRow)
{
    // The three states the row is in when Escape is pressed: untouched, newly added, or already
    // changed in the other column.
    enum class Row { Existing, New, ChangedInAnotherCell };
    const struct {
        Row row;
        const char* name;
    } cases[] = {{Row::Existing, "an existing row"}, {Row::New, "a new row"}, {Row::ChangedInAnotherCell, "a row changed in another cell"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.questions.clear();
        // Each row as WGRUPO=SNOMEGRUPO/SEXIBIR with '-' for a null flag, ordered by WGRUPO, so a
        // change to any row or column, or an added row, changes the string.
        const QString table = QStringLiteral("select list(WGRUPO || '=' || SNOMEGRUPO || '/' || coalesce(SEXIBIR, '-'), ',') from "
                                             "(select * from TGRUPOINFDIN order by WGRUPO)");
        const QString before = committed(table).toString();
        const int counter = committed(QStringLiteral("select WPROX_TGRUPOINFDIN from TCONTREG")).toInt();
        auto e = open("TGRUPOINFDIN", "DWGRUPOINFDIN", "sEXIBIR", "SNOMEGRUPO");
        // Fetching everything lets shownTexts cover every row, so comparing it before and after
        // catches a stray row anywhere.
        e->table().fetchAll();  // every row shown, to compare
        const QStringList shown = shownTexts(*e);
        if (c.row == Row::New)
            click(*e, 1);
        if (c.row == Row::ChangedInAnotherCell) {
            // Column 0 is the sEXIBIR column, so "X" changes a cell other than the text cell.
            // Return then closes that cell editor.
            typeInCell(*e, QStringLiteral("X"), 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();  // the view writes the cell into the row once back in its loop
            ASSERT_TRUE(e->table().isModified());
        }
        typeInCell(*e, QStringLiteral("Digitado"));
        ASSERT_TRUE(e->table().isEditing());
        // The first Escape goes to the open cell editor, which has focus, and takes back
        // "Digitado".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (c.row == Row::ChangedInAnotherCell) {
            // The row keeps its other change until a second Escape.
            EXPECT_EQ(e->table().state(), db::DataSet::State::Edit);
            EXPECT_EQ(e->table().fieldByName(QStringLiteral("SEXIBIR")).asString(), QStringLiteral("X"));
            EXPECT_EQ(QApplication::focusWidget(), e->grid());
            // Focus is back on the grid (checked above), so this second Escape goes to the grid
            // and takes back the row's "X".
            QTest::keyClick(e->grid(), Qt::Key_Escape);
        }
        EXPECT_EQ(e->table().state(), db::DataSet::State::Browse);
        EXPECT_EQ(shownTexts(*e), shown);
        EXPECT_TRUE(e->isVisible());
        click(*e, 5);
        EXPECT_TRUE(services.questions.isEmpty());
        EXPECT_EQ(committed(table).toString(), before);
        // An unchanged WPROX_TGRUPOINFDIN shows that even the new-row case took no number.
        EXPECT_EQ(committed(QStringLiteral("select WPROX_TGRUPOINFDIN from TCONTREG")).toInt(), counter);
    }
}

class RebuildTest : public MaintenanceFixture {
protected:
    // Returns a table's rows as "key=text" pairs ordered by key, joined with commas, with a null
    // text shown as "<null>". An empty table gives an empty string.
    QString list(const char* table, const char* key, const char* text)
    {
        return committed(QStringLiteral("select list(%2 || '=' || coalesce(%3, '<null>'), ',') from (select * from %1 order by %2)")
                             .arg(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(text)))
            .toString();
    }
    // Runs the rebuild on a dialog that is never shown, then commits the data module's transaction
    // if it is still active so committed() can see the result, and returns the dialog's summary
    // lines.
    QStringList run()
    {
        RebuildListsDialog d(context());
        d.rebuildLists();
        if (dataModule->transaction.isActive())
            dataModule->transaction.commit();
        return d.summary();
    }
};

// The list tables are refilled from the texts stored in TCANDIDATO. Two distinct texts give
// TBAIRRO two rows numbered 1 and 2, an all-null column gives an empty list, and a second run
// leaves both TBAIRRO and TSTATUS as they were.
TEST_F(RebuildTest, ListsAreRefilledFromTheStoredTextsTwiceAlike)
{
    // trim drops the trailing blanks a CASE over literals of different lengths can give the
    // shorter text, so exactly two distinct texts are stored.
    database.exec(QStringLiteral("update TCANDIDATO set SBAIRRO = trim(case when DWCANDIDATO < 10 then 'Centro' else 'Vila Nova' end)"));
    database.exec(QStringLiteral("update TCANDIDATO set SINDICADOPOR = null"));
    const QStringList summary = run();
    EXPECT_EQ(list("TBAIRRO", "WBAIRRO", "SBAIRRO"), QStringLiteral("1=Centro,2=Vila Nova"));
    EXPECT_EQ(list("TINDICADOPOR", "WINDICADOPOR", "SINDICADOPOR"), QString());  // every value null: empty
    EXPECT_EQ(summary.size(), 7);
    EXPECT_EQ(summary[1], QStringLiteral(" registros foram adicionados em : TBAIRRO"));
    // Taken after the first run and compared after the second, so an untouched list is shown to
    // survive a rerun unchanged.
    const QString status = list("TSTATUS", "WSTATUS", "SSTATUS");
    run();
    EXPECT_EQ(list("TBAIRRO", "WBAIRRO", "SBAIRRO"), QStringLiteral("1=Centro,2=Vila Nova"));
    EXPECT_EQ(list("TSTATUS", "WSTATUS", "SSTATUS"), status);
}

// The counter's sequence is set back to 2, below the number of rebuilt rows. After the rebuild,
// the next code must still follow the rebuilt ones: with 5 rows the next counter must be 6, not 2.
TEST_F(RebuildTest, TheNextRowAddedAfterARebuildGetsAFreeCode)
{
    database.exec(QStringLiteral("update TCANDIDATO set SAREAPRETEND = 'Área ' || mod(DWCANDIDATO, 5)"));
    // A counter behind the list (TCONTREG refuses to go back; only its sequence can be set back).
    database.exec(QStringLiteral("alter sequence GEN_WPROX_TAREAPRETEND restart with 2"));
    run();
    const int rows = committed(QStringLiteral("select count(*) from TAREAPRETEND")).toInt();
    ASSERT_GT(rows, 2);
    EXPECT_EQ(dataModule->nextCounter(QStringLiteral("TAREAPRETEND")), rows + 1);
}
