/*
 * Exercises the data-aware controls against a candidate dataset on a test database. Each test
 * builds controls on the fixture's window and binds them through one DataSource. It then drives
 * them with simulated keys and mouse clicks and checks both the dataset's state and what the
 * database's own connection reads once the work is committed. The data source's error handler
 * collects the operator messages into errors instead of showing them, so tests compare exact
 * wording. Tests that click through the window system call showWindow first; the others work on
 * widgets that were never shown.
 */
#include "core/Localization.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/PathControls.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using testing_support::TestDatabase;

namespace {

/// A click as the window system delivers it: a press and a release through the window, so a
/// modal window shown in between takes the release as it does on a desktop.
void operatorClick(QWidget* w, QPoint at = {})
{
    // A widget has no window handle until its top-level window is shown. The point is mapped into
    // the top-level window's coordinates because the click is sent to the QWindow, not to the
    // widget. A null point means the widget's centre.
    QWindow* window = w->window()->windowHandle();
    ASSERT_NE(window, nullptr) << "the window must be shown";
    QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(w->window(), at.isNull() ? w->rect().center() : at));
}

} // namespace

/// A candidate dataset bound to controls on a window, as the registration windows do it. The
/// dataset works on a connection of its own; what it posted is read back from the test
/// database's connection once committed.
class ControlsTest : public ::testing::Test {
protected:
    // Rows are selected in DWCANDIDATO order, so row number n holds candidate n + 1. The update
    // finds its row through :OLD_DWCANDIDATO, the key as it was before the edit.
    ControlsTest()
    {
        connection.setDatabaseName(database.path());
        ds.setObjectName(QStringLiteral("QryCadastro"));
        ds.setConnection(&connection);
        ds.setTransaction(&transaction);
        ds.setSelectSql(QStringLiteral("select * from TCANDIDATO order by DWCANDIDATO"));
        ds.setModifySql(QStringLiteral("update TCANDIDATO set SNOME = :SNOME, DTDATANASC = :DTDATANASC, BYESTCIVIL = :BYESTCIVIL, "
                                       "BYSEXO = :BYSEXO, SFUMANTE = :SFUMANTE, WFORMARECEB = :WFORMARECEB, SCIDADE = :SCIDADE, "
                                       "SUF = :SUF, SINFCOMPL = :SINFCOMPL, MCOMPETENCIA = :MCOMPETENCIA, SPATHFOTO = :SPATHFOTO, "
                                       "SPATHCV = :SPATHCV where DWCANDIDATO = :OLD_DWCANDIDATO"));
        ds.open();
        source.setDataSet(&ds);
        // Every failure the source reports is turned into the text the operator would read and
        // appended to errors, so tests can assert the message or that none came.
        source.setErrorHandler([this](const std::exception& e) { errors << source.operatorMessage(e); });
        window.resize(600, 400);
    }
    ~ControlsTest() override
    {
        // The dataset is closed before its transaction ends and before the connection it reads
        // through is closed. Whatever was never committed is rolled back.
        ds.close();
        if (transaction.isActive())
            transaction.rollback();
        connection.close();
    }
    /// A column of a candidate as another connection sees it, after committing what was posted.
    QVariant committed(const char* column, int candidate = 1)
    {
        // commitRetaining makes what was posted visible to the database's other connection while
        // the transaction stays active and the open dataset keeps working.
        if (transaction.isActive())
            transaction.commitRetaining();
        // Column and candidate come only from the tests themselves and are put straight into the
        // statement text.
        return database.scalar(QStringLiteral("select %1 from TCANDIDATO where DWCANDIDATO = %2").arg(QString::fromUtf8(column)).arg(candidate));
    }
    template <class Control>
    Control* bound(const char* column)
    {
        // The window owns the control and deletes it. Once bound, the control shows the current
        // row's column; the first test checks this right after binding.
        auto* c = new Control(&window);
        c->setDataSource(&source);
        c->setDataField(QString::fromUtf8(column));
        return c;
    }
    void showWindow()
    {
        window.show();
        // Focus and key events reach the controls only in the active, exposed window, so
        // keyboard-driven tests depend on this.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();  // the views read the rows they show
    }
    void typeInto(QWidget* w, const QString& text)
    {
        w->setFocus();
        // Ctrl+A selects the current text so that typing replaces it rather than appending. An
        // empty text is typed as Backspace over the selection, which empties the control; the
        // null-storing tests rely on this path.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Backspace);
        else
            QTest::keyClicks(w, text);
    }
    // The key of the row the dataset stands on, e.g. 3 at row number 2.
    int candidate() const { return ds.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(); }

    // Thirty candidates, so the navigator's last button lands on candidate 30. Members are
    // destroyed in reverse order: the window and its bound controls go first, then the source,
    // dataset, transaction and connection, and the database last.
    TestDatabase database{30};
    db::Connection connection;
    db::Transaction transaction{&connection};
    db::DataSet ds;
    ui::DataSource source;
    QStringList errors;
    QWidget window;
};

TEST_F(ControlsTest, TypingIntoAnEditStartsEditingAndPostWritesTheText)
{
    auto* edit = bound<ui::DBEdit>("SNOME");
    EXPECT_EQ(edit->text(), ds.fieldByName(QStringLiteral("SNOME")).asString());
    // The edit is expected to take its length limit from the column's size, 50 here.
    EXPECT_EQ(edit->maxLength(), 50);
    typeInto(edit, QStringLiteral("Ana Conceicao"));
    // Typing alone, with no explicit edit call, is expected to put the dataset into Edit.
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Ana Conceicao"));
    ds.post();  // the typed text is written first
    EXPECT_EQ(committed("SNOME").toString(), QStringLiteral("Ana Conceicao"));
    ds.next();
    // After the move, the control shows the new row's value, so it follows the record.
    EXPECT_EQ(edit->text(), ds.fieldByName(QStringLiteral("SNOME")).asString());
}

// Moving away from a row whose only change is still typed in a control posts it: the dataset
// asks its controls for their text before it decides whether the row was changed at all.
TEST_F(ControlsTest, MovingAwayPostsTextStillTypedInAControl)
{
    auto* edit = bound<ui::DBEdit>("SNOME");
    showWindow();
    // Each move starts on its own row (0, 2, 4, 6, 8), so no move begins on a row an earlier one
    // edited. checkBrowseMode posts without moving.
    const struct {
        const char* move;
        int from;
        std::function<void(db::DataSet&)> step;
    } moves[] = {
        {"next", 0, [](db::DataSet& d) { d.next(); }},
        {"prior", 2, [](db::DataSet& d) { d.prior(); }},
        {"first", 4, [](db::DataSet& d) { d.first(); }},
        {"setRecNo", 6, [](db::DataSet& d) { d.setRecNo(9); }},
        {"checkBrowseMode", 8, [](db::DataSet& d) { d.checkBrowseMode(); }},
    };
    for (const auto& m : moves) {
        ds.setRecNo(m.from);
        // The key is read before the move, because afterwards the dataset stands on another row.
        const int key = candidate();
        const QString typed = QStringLiteral("Movido por %1").arg(QString::fromLatin1(m.move));
        typeInto(edit, typed);
        ASSERT_EQ(ds.state(), db::DataSet::State::Edit) << m.move;
        m.step(ds);
        // Whichever way the dataset leaves Edit, the typed text is expected to have been posted.
        EXPECT_EQ(ds.state(), db::DataSet::State::Browse) << m.move;
        EXPECT_EQ(committed("SNOME", key).toString(), typed) << m.move;
    }
}

// The same for a grid's open cell editor: its text is the row's, and an emptied cell stores null.
TEST_F(ControlsTest, MovingAwayPostsTextStillTypedInAGridCell)
{
    auto* grid = new ui::DBGrid(&window);
    grid->resize(500, 400);
    grid->setEditable(true);
    grid->setDataSource(&source);
    grid->setColumns({{QStringLiteral("SNOME"), QStringLiteral("Nome"), 30}, {QStringLiteral("SCIDADE"), QStringLiteral("Cidade"), 20}});
    showWindow();
    // A click makes the cell current and a double click opens its editor, which the grid is
    // expected to place as the cell's index widget, a QLineEdit.
    auto typeInCell = [&](int row, int column, const QString& text) {
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
    };
    // Row 2 is candidate 3. next moves to row number 3 and must first post the text still open in
    // the cell.
    typeInCell(2, 0, QStringLiteral("Digitada na grade"));
    ds.next();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(committed("SNOME", 3).toString(), QStringLiteral("Digitada na grade"));
    // Row 3, column 1 is the city of candidate 4. checkBrowseMode posts without moving, so the row
    // number stays 3 and the emptied cell is read back as null.
    typeInCell(3, 1, QString());
    ds.checkBrowseMode();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_TRUE(committed("SCIDADE", 4).isNull());
}

TEST_F(ControlsTest, CancelShowsTheRowAsItWas)
{
    auto* edit = bound<ui::DBEdit>("SNOME");
    const QString before = edit->text();
    // The edit is typed into without being shown or having its text selected first. After cancel
    // it must show the stored text again and the dataset must be back in Browse.
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    ds.cancel();
    EXPECT_EQ(edit->text(), before);
    EXPECT_EQ(ds.state(), db::DataSet::State::Browse);
}

// Classic data-aware controls store NULL when the operator empties them: the consultations'
// "is null" searches find such rows.
TEST_F(ControlsTest, AnEmptiedControlStoresNull)
{
    // Gives candidate 1 a value in each column the loop will empty, so each case starts from
    // non-null.
    ds.edit();
    ds.fieldByName(QStringLiteral("SCIDADE")).setValue(QStringLiteral("Recife"));
    ds.fieldByName(QStringLiteral("SINFCOMPL")).setValue(QStringLiteral("Fala inglês"));
    ds.fieldByName(QStringLiteral("SUF")).setValue(QStringLiteral("PE"));
    ds.fieldByName(QStringLiteral("DTDATANASC")).setValue(QDate(1980, 5, 10));
    ds.post();
    auto* city = bound<ui::DBEdit>("SCIDADE");
    auto* notes = bound<ui::DBMemo>("SINFCOMPL");
    auto* state = bound<ui::DBComboBox>("SUF");
    // With typing allowed, the combo's text can be emptied like an edit's.
    state->setTypingAllowed(true);
    state->setItems({QStringLiteral("PE"), QStringLiteral("SP")});
    auto* birth = bound<ui::DBDateEdit>("DTDATANASC");
    auto* nav = new ui::DBNavigator(&window);
    nav->setDataSource(&source);
    nav->move(0, 300);
    showWindow();
    const struct {
        const char* column;
        QWidget* control;
    } cases[] = {{"SCIDADE", city}, {"SINFCOMPL", notes}, {"SUF", state}, {"DTDATANASC", birth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_FALSE(committed(c.column).isNull());
        // Every case goes back to candidate 1, empties one control and then moves to candidate 2
        // through the navigator, which posts the row.
        ds.first();
        typeInto(c.control, {});
        EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
        operatorClick(nav->nextButton());  // moving away posts the row
        EXPECT_EQ(candidate(), 2);
        EXPECT_TRUE(committed(c.column).isNull());
    }
    // An empty list means no post was refused along the way.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ControlsTest, DateEditReadsDayMonthYearAndShowsNothingForANullDate)
{
    auto* date = bound<ui::DBDateEdit>("DTDATANASC");
    ds.edit();
    ds.fieldByName(QStringLiteral("DTDATANASC")).clear();
    EXPECT_EQ(date->text(), QString());
    EXPECT_EQ(date->displayText(), QString());
    // Digits alone fill day, month and year, so "10051980" is read as 10 May 1980 and shown as
    // 10/05/1980.
    typeInto(date, QStringLiteral("10051980"));
    ds.post();
    EXPECT_EQ(committed("DTDATANASC").toDate(), QDate(1980, 5, 10));
    EXPECT_EQ(date->text(), QStringLiteral("10/05/1980"));

    typeInto(date, QStringLiteral("31/02/1999"));
    EXPECT_THROW(ds.post(), db::DbError);  // not a date: the post stops, the row stays in edit
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    // The failed post only throws to the caller. Pressing Enter in the control is what sends the
    // message through the source's handler, and the message quotes the typed text.
    QTest::keyClick(date, Qt::Key_Return);  // leaving by Enter tells the operator
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.value(0).contains(QStringLiteral("31/02/1999")));
    // The row stays in Edit, so a valid date typed over the bad one posts normally.
    typeInto(date, QStringLiteral("01/02/1999"));
    ds.post();
    EXPECT_EQ(committed("DTDATANASC").toDate(), QDate(1999, 2, 1));
}

TEST_F(ControlsTest, TheCalendarButtonDropsDownACalendarThatPicksTheDate)
{
    auto* date = bound<ui::DBDateEdit>("DTDATANASC");
    date->resize(160, date->sizeHint().height());
    showWindow();
    ds.edit();
    ds.fieldByName(QStringLiteral("DTDATANASC")).setValue(QDate(1980, 5, 10));
    ds.post();
    ASSERT_NE(date->calendarButton(), nullptr);
    // The calendar opens on the field's date.
    QTest::mouseClick(date->calendarButton(), Qt::LeftButton);
    QCalendarWidget* calendar = date->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(1980, 5, 10));
    auto* title = calendar->parentWidget()->findChild<QLabel*>(QStringLiteral("calendarTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Selecione uma Data"));
    auto* days = calendar->findChild<QTableView*>();
    // Right moves the selection one day, to 11 May, and Return picks it. The popup is expected to
    // close, so calendar() returns null, and the dataset to be put in Edit.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(date->calendar(), nullptr);
    EXPECT_EQ(date->text(), QStringLiteral("11/05/1980"));
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    ds.post();
    EXPECT_EQ(committed("DTDATANASC").toDate(), QDate(1980, 5, 11));
}

// The date edit's own texts follow the interface language as the program's other texts do: its
// calendar title and its "not a date" message through the language file's [ui] section, a
// calendar title the window gave it through the window's section.
TEST_F(ControlsTest, TheDateEditsTextsFollowTheLanguage)
{
    QTemporaryDir dir;
    // Only this copied language file is registered, from a temporary folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), dir.filePath(QStringLiteral("Korvane_English.lng"))));
    i18n::LanguageManager languages(kBaseLanguage, baseConstants());
    languages.registerFolder(dir.path());
    i18n::ApplicationTranslations translations(languages, basePlatformTexts());
    auto* own = bound<ui::DBDateEdit>("DTDATANASC");
    auto* given = bound<ui::DBDateEdit>("DTDATACADASTRO");
    given->setObjectName(QStringLiteral("EdCadastro"));
    given->setCalendarTitle(QStringLiteral("Selecione uma Data"));
    given->move(0, 40);
    // The window's object name chooses the section of the language file whose texts apply to its
    // controls.
    window.setObjectName(QStringLiteral("TFrmAP001_010"));  // the candidate window's section
    // Parented to the window, so the window deletes it.
    new i18n::Translator(&window, languages);
    showWindow();
    // Returns a marker instead of crashing when no calendar opened, so the failure shows as a text
    // mismatch. Escape closes the popup so that the next call opens a fresh one.
    auto titleOf = [](ui::DBDateEdit* date) {
        QTest::mouseClick(date->calendarButton(), Qt::LeftButton);
        QCalendarWidget* calendar = date->calendar();
        if (!calendar)
            return QStringLiteral("<no calendar>");
        QWidget* popup = calendar->parentWidget();
        const QString title = popup->findChild<QLabel*>(QStringLiteral("calendarTitle"))->text();
        QTest::keyClick(popup, Qt::Key_Escape);
        return title;
    };
    const struct {
        int language;
        const char* title;
        const char* notADate;
    } cases[] = {{1033, "Select a date", "'31/02/1999' is not a valid date"},
                 {1046, "Selecione uma Data", "'31/02/1999' não é uma data válida"}};
    // Each language number is made current in turn and paired with the texts expected under it.
    // Both the control's own title and the title the window gave are expected to follow the
    // language.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        languages.setCurrentLanguage(c.language);
        EXPECT_EQ(titleOf(own), QString::fromUtf8(c.title));
        EXPECT_EQ(titleOf(given), QString::fromUtf8(c.title));
        errors.clear();
        typeInto(own, QStringLiteral("31/02/1999"));
        QTest::keyClick(own, Qt::Key_Return);
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.notADate)});
        // Drops the invalid date so that the next language starts from Browse.
        ds.cancel();
    }
}

// Letters typed into a number field: the message names the field by its label and says what it
// takes, in the interface's language, with nothing of the machine's words in it.
TEST_F(ControlsTest, ANumberFieldRefusesLettersInTheOperatorsWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), dir.filePath(QStringLiteral("Korvane_English.lng"))));
    i18n::LanguageManager languages(kBaseLanguage, baseConstants());
    languages.registerFolder(dir.path());
    i18n::ApplicationTranslations translations(languages, basePlatformTexts());
    auto* edit = bound<ui::DBEdit>("WFORMARECEB");
    auto* label = new QLabel(QStringLiteral("Forma de recebimento:"), &window);
    // The buddy label names the field in the message. As the expected texts show, the trailing
    // colon of "Forma de recebimento:" is dropped.
    label->setBuddy(edit);
    edit->move(0, 40);
    showWindow();
    const struct {
        int language;
        const char* message;
    } cases[] = {{1046, "\"abc\" não é válido para o campo \"Forma de recebimento\": informe um número inteiro."},
                 {1033, "\"abc\" is not valid for the field \"Forma de recebimento\": enter a whole number."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        languages.setCurrentLanguage(c.language);
        errors.clear();
        typeInto(edit, QStringLiteral("abc"));
        // Enter leaves the control, and the letters are refused when the text is written to the
        // integer field.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)});
        ds.cancel();
    }
}

TEST_F(ControlsTest, TabInAMemoMovesToTheNextControlAndCtrlTabTypesATab)
{
    auto* memo = bound<ui::DBMemo>("SINFCOMPL");
    auto* next = bound<ui::DBEdit>("SCIDADE");
    QWidget::setTabOrder(memo, next);
    showWindow();
    typeInto(memo, QStringLiteral("linha"));
    // Ctrl+Tab types a tab character into the memo, whereas a plain Tab is expected to move focus
    // along the tab order.
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("coluna"));
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    ds.post();
    EXPECT_EQ(committed("SINFCOMPL").toString(), QStringLiteral("linha\tcoluna"));
}

TEST_F(ControlsTest, AMemoKeepsToItsMaximumLengthAndCanOnlyShow)
{
    auto* notes = bound<ui::DBMemo>("SINFCOMPL");
    EXPECT_EQ(notes->maxLength(), 255);  // the column's size
    notes->setMaxLength(10);
    // Fifteen letters are typed and only the first ten are kept, both on screen and in the column.
    typeInto(notes, QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("abcdefghij"));
    ds.post();
    EXPECT_EQ(committed("SINFCOMPL").toString(), QStringLiteral("abcdefghij"));

    auto* skills = bound<ui::DBMemo>("MCOMPETENCIA");
    // Typing into an always read-only memo changes neither its text nor the dataset's state.
    skills->setAlwaysReadOnly(true);
    const QString before = skills->toPlainText();
    typeInto(skills, QStringLiteral("java"));
    EXPECT_EQ(skills->toPlainText(), before);
    EXPECT_EQ(ds.state(), db::DataSet::State::Browse);
}

TEST_F(ControlsTest, AComboBoxThatAllowsTypingStoresWhatWasTyped)
{
    auto* state = bound<ui::DBComboBox>("SUF");
    state->setTypingAllowed(true);
    // Sorting reorders the given SP, AC, PE into AC, PE, SP.
    state->setSorted(true);
    state->setItems({QStringLiteral("SP"), QStringLiteral("AC"), QStringLiteral("PE")});
    EXPECT_EQ(state->itemTexts(), (QStringList{QStringLiteral("AC"), QStringLiteral("PE"), QStringLiteral("SP")}));
    typeInto(state, QStringLiteral("XY"));
    ds.post();
    EXPECT_EQ(committed("SUF").toString(), QStringLiteral("XY"));
    EXPECT_EQ(state->currentText(), QStringLiteral("XY"));
    state->setFocus();
    // From the typed "XY", which is not in the list, Down is expected to select the first item,
    // AC.
    QTest::keyClick(state, Qt::Key_Down);  // a choice from the list still counts
    ds.post();
    EXPECT_EQ(committed("SUF").toString(), QStringLiteral("AC"));
}

TEST_F(ControlsTest, AnItemWhoseValueIsNullStandsForAnEmptyColumn)
{
    auto* marital = bound<ui::DBComboBox>("BYESTCIVIL");
    // The values list runs parallel to the texts, so the first item stands for a null column.
    marital->setItems({QStringLiteral("Não Mencionado"), QStringLiteral("Solteiro"), QStringLiteral("Casado")}, {QVariant(), 1, 2});
    ds.edit();
    ds.fieldByName(QStringLiteral("BYESTCIVIL")).setValue(2);
    ds.post();
    EXPECT_EQ(marital->currentIndex(), 2);
    marital->setFocus();
    // Home picks the first item, whose value is null, so the column is stored as null. Moving away
    // and back shows that a null column is shown as that item.
    QTest::keyClick(marital, Qt::Key_Home);
    ds.post();
    EXPECT_TRUE(committed("BYESTCIVIL").isNull());
    ds.next();
    ds.prior();
    EXPECT_EQ(marital->currentText(), QStringLiteral("Não Mencionado"));
}

TEST_F(ControlsTest, ChoiceControlsStoreTheirValues)
{
    auto* smoker = bound<ui::DBCheckBox>("SFUMANTE");
    auto* marital = bound<ui::DBComboBox>("BYESTCIVIL");
    // Each text stores the value at the same position, so End picks "Viúvo" and stores 3.
    marital->setItems({QStringLiteral("Solteiro"), QStringLiteral("Casado"), QStringLiteral("Viúvo")}, {1, 2, 3});
    auto* sex = new ui::DBRadioGroup(&window);
    sex->setObjectName(QStringLiteral("rgSexo"));
    sex->setDataSource(&source);
    sex->setDataField(QStringLiteral("BYSEXO"));
    // The test finds each radio button by the group's object name plus "_item" and its index.
    // Clicking rgSexo_item1 stores its value, 2.
    sex->setItems({QStringLiteral("M"), QStringLiteral("F")}, {1, 2});
    db::DataSet ways;
    ways.setConnection(&connection);
    ways.setTransaction(&transaction);
    ways.setSelectSql(QStringLiteral("select * from TFORMARECEB order by WFORMARECEB"));
    auto* way = bound<ui::DBLookupComboBox>("WFORMARECEB");
    // The combo lists the ways by key column WFORMARECEB, showing SDESCRFORMARECEB. The test
    // expects five entries even though ways is not opened here.
    way->setList(&ways, QStringLiteral("WFORMARECEB"), QStringLiteral("SDESCRFORMARECEB"));
    EXPECT_EQ(way->count(), 5);
    EXPECT_EQ(way->itemData(way->currentIndex()).toInt(), ds.fieldByName(QStringLiteral("WFORMARECEB")).asInteger());
    // The values are 1 and 2, so the index is the stored value minus one.
    EXPECT_EQ(sex->itemIndex(), ds.fieldByName(QStringLiteral("BYSEXO")).asInteger() - 1);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : {static_cast<QWidget*>(smoker), static_cast<QWidget*>(marital), static_cast<QWidget*>(sex), static_cast<QWidget*>(way)})
        layout->addWidget(w);
    showWindow();

    const bool wasSmoker = smoker->isChecked();
    // The click lands six pixels in, on the box itself. The column stores "S" or "N", so after one
    // toggle the committed value is the opposite of the starting state.
    QTest::mouseClick(smoker, Qt::LeftButton, {}, QPoint(6, smoker->height() / 2));  // on the box
    marital->setFocus();
    QTest::keyClick(marital, Qt::Key_End);
    QTest::mouseClick(sex->findChild<QRadioButton*>(QStringLiteral("rgSexo_item1")), Qt::LeftButton);
    way->setFocus();
    // Home picks the first way, whose key is 1.
    QTest::keyClick(way, Qt::Key_Home);
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    ds.post();
    EXPECT_EQ(committed("SFUMANTE").toString(), wasSmoker ? QStringLiteral("N") : QStringLiteral("S"));
    EXPECT_EQ(committed("BYESTCIVIL").toInt(), 3);
    EXPECT_EQ(committed("BYSEXO").toInt(), 2);
    EXPECT_EQ(committed("WFORMARECEB").toInt(), 1);
}

TEST_F(ControlsTest, GridReadsRowsAsItScrollsAndFollowsTheDataSet)
{
    db::DataSet big;
    big.setConnection(&connection);
    big.setTransaction(&transaction);
    // This statement yields a million rows, one per suspend. The grid is expected to read them in
    // batches rather than all at once.
    big.setSelectSql(QStringLiteral("execute block returns (N integer) as begin N = 0; "
                                    "while (N < 1000000) do begin N = N + 1; suspend; end end"));
    big.open();
    ui::DataSource bigSource(&big, nullptr);
    auto* grid = new ui::DBGrid(&window);
    grid->resize(400, 300);
    grid->setDataSource(&bigSource);
    showWindow();
    EXPECT_LT(grid->model()->rowCount(), 1000);
    EXPECT_TRUE(grid->model()->canFetchMore({}));
    grid->model()->fetchMore({});
    const int rows = grid->model()->rowCount();
    // One fetchMore is expected to add more than half a batch but stay far short of the whole
    // result.
    EXPECT_GT(rows, ui::DataSetModel::kFetchBatch / 2);
    EXPECT_LT(rows, 1000);
    // Grid row 7 is the eighth row, where N is 8. Clicking it moves the dataset there, and Down
    // moves it to 9.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(7, 0)).center());
    EXPECT_EQ(big.fieldByName(QStringLiteral("N")).asInteger(), 8);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(big.fieldByName(QStringLiteral("N")).asInteger(), 9);
    // The other way round: moving the dataset to row number 20 makes it the grid's current row,
    // which shows N = 21.
    big.setRecNo(20);
    EXPECT_EQ(grid->currentIndex().row(), 20);
    EXPECT_EQ(grid->model()->data(grid->model()->index(20, 0), Qt::DisplayRole).toString(), QStringLiteral("21"));
}

// The grid moves only once the dataset has: when the edited row cannot be posted, the grid
// goes on showing the row the dataset stays on.
TEST_F(ControlsTest, GridKeepsShowingTheDataSetsRowWhenPostingItIsRefused)
{
    auto* grid = new ui::DBGrid(&window);
    grid->resize(500, 300);
    grid->setDataSource(&source);
    auto* name = bound<ui::DBEdit>("SNOME");
    name->move(0, 320);
    showWindow();
    // Every click lands on column 1 of the given row.
    auto clickRow = [&](int row) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center()); };
    clickRow(2);
    ASSERT_EQ(candidate(), 3);
    typeInto(name, {});  // a name is required
    // Clicking row 5 makes the dataset try to post a row with no name. The post is refused, so one
    // error is recorded and the dataset stays in Edit on candidate 3.
    clickRow(5);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    EXPECT_EQ(candidate(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->selectionModel()->selectedRows().value(0).row(), 2);
    grid->setFocus();
    // A keyboard move is refused the same way: a second error, and the grid stays on row 2.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    typeInto(name, QStringLiteral("Nome Corrigido"));
    // With the name filled in, the same click posts candidate 3 and moves to candidate 6, row 5.
    clickRow(5);
    EXPECT_EQ(candidate(), 6);
    EXPECT_EQ(grid->currentIndex().row(), 5);
    EXPECT_EQ(committed("SNOME", 3).toString(), QStringLiteral("Nome Corrigido"));
}

// A delete on a partly read dataset reads one row to fill the place: the grid counts and shows
// the same rows as the dataset.
TEST_F(ControlsTest, GridStaysInStepWithTheDataSetWhenARowIsDeleted)
{
    db::Query insert(&connection, &transaction);
    insert.setSql(QStringLiteral("insert into TBAIRRO values (:N, :NAME)"));
    // Twelve places with keys 1001 to 1012 are inserted in the fixture's transaction, so the
    // dataset that reads through it sees them.
    for (int i = 1; i <= 12; ++i) {
        insert.paramByName(QStringLiteral("N")).setValue(1000 + i);
        insert.paramByName(QStringLiteral("NAME")).setValue(QStringLiteral("Bairro %1").arg(i));
        insert.execSql();
    }
    db::DataSet places;
    places.setConnection(&connection);
    places.setTransaction(&transaction);
    places.setSelectSql(QStringLiteral("select * from TBAIRRO where WBAIRRO > 1000 order by WBAIRRO"));
    places.setDeleteSql(QStringLiteral("delete from TBAIRRO where WBAIRRO = :OLD_WBAIRRO"));
    places.open();
    // The test expects five rows read after this call, fewer than the twelve that match.
    places.fetchMore(4);
    ASSERT_EQ(places.recordCount(), 5);
    ui::DataSource placesSource(&places, nullptr);
    auto* grid = new ui::DBGrid(&window);
    grid->setDataSource(&placesSource);
    places.setRecNo(4);
    // Row number 4 is the last row read. Deleting it makes the dataset read one more row to fill
    // the place, and there are still rows left unread.
    places.deleteRecord();
    ASSERT_FALSE(places.isAllFetched());
    EXPECT_EQ(grid->model()->rowCount(), places.recordCount());
    EXPECT_EQ(grid->currentIndex().row(), places.recNo());
    // Each row's second column is compared, so the grid matches the dataset's contents and not
    // only its row count.
    for (int row = 0; row < places.recordCount(); ++row)
        EXPECT_EQ(grid->model()->data(grid->model()->index(row, 1), Qt::DisplayRole).toString(),
                  places.valueAt(row, 1).toString());
    places.deleteRecord();
    EXPECT_EQ(grid->model()->rowCount(), places.recordCount());
    EXPECT_EQ(grid->currentIndex().row(), places.recNo());
    transaction.commitRetaining();
    // Two of the twelve were deleted, leaving 10.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from TBAIRRO where WBAIRRO > 1000")).toInt(), 10);
}

TEST_F(ControlsTest, NavigatorMovesAndKnowsTheEnds)
{
    auto* nav = new ui::DBNavigator(&window);
    nav->setDataSource(&source);
    showWindow();
    // On the first row the first button is off and next is on. On candidate 30, the last, next is
    // off.
    EXPECT_FALSE(nav->firstButton()->isEnabled());
    EXPECT_TRUE(nav->nextButton()->isEnabled());
    QTest::mouseClick(nav->nextButton(), Qt::LeftButton);
    EXPECT_EQ(ds.recNo(), 1);
    QTest::mouseClick(nav->lastButton(), Qt::LeftButton);
    EXPECT_EQ(candidate(), 30);
    EXPECT_FALSE(nav->nextButton()->isEnabled());
    QTest::mouseClick(nav->priorButton(), Qt::LeftButton);
    EXPECT_EQ(candidate(), 29);
    QTest::mouseClick(nav->firstButton(), Qt::LeftButton);
    EXPECT_EQ(ds.recNo(), 0);
}

// "Save before moving?" is asked in a modal box between the operator's click and the move:
// the box must not take the move away, whatever the answer.
TEST_F(ControlsTest, NavigatorAsksBeforeMovingAndThenMoves)
{
    auto* nav = new ui::DBNavigator(&window);
    nav->setDataSource(&source);
    auto* name = bound<ui::DBEdit>("SNOME");
    name->move(0, 100);
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList asked;
    // The callback gets the pressed button and lets the move go ahead by returning true or stops
    // it by returning false. Outside Edit it lets every move through.
    nav->setBeforeAction([&](ui::DBNavigator::Button b) {
        if (!ds.isEditing())
            return true;
        QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("Deseja salvar as alterações"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &window);
        // exec blocks in its own event loop, so a zero-delay timer clicks the chosen answer once
        // the box is running.
        QTimer::singleShot(0, &box, [&] { QTest::mouseClick(box.button(answer), Qt::LeftButton); });
        asked << QString::number(int(b));
        switch (box.exec()) {
        case QMessageBox::Yes:
            ds.post();
            return true;
        case QMessageBox::No:
            ds.cancel();
            return true;
        default:
            return false;
        }
    });
    showWindow();
    const QString second = committed("SNOME", 2).toString();

    typeInto(name, QStringLiteral("Salva ao mover"));
    // Sent through the window so that the release reaches the modal box's event loop as it would
    // on a desktop.
    operatorClick(nav->nextButton());
    EXPECT_EQ(asked, QStringList{QString::number(int(ui::DBNavigator::Button::Next))});
    EXPECT_EQ(candidate(), 2);
    EXPECT_EQ(committed("SNOME", 1).toString(), QStringLiteral("Salva ao mover"));

    // With No, the text typed on candidate 2 is cancelled and Last still moves to candidate 30,
    // which keeps its old name.
    answer = QMessageBox::No;
    typeInto(name, QStringLiteral("Descartada"));
    operatorClick(nav->lastButton());
    EXPECT_EQ(candidate(), 30);
    EXPECT_EQ(committed("SNOME", 2).toString(), second);

    // With Cancel the callback returns false: the dataset stays on candidate 30 in Edit, yet the
    // question was still asked a third time.
    answer = QMessageBox::Cancel;
    typeInto(name, QStringLiteral("Pendente"));
    operatorClick(nav->firstButton());
    EXPECT_EQ(candidate(), 30);
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(ControlsTest, EnterMovesToTheNextControl)
{
    auto* first = new QLineEdit(&window);
    auto* memo = new QPlainTextEdit(&window);
    auto* second = new QLineEdit(&window);
    QWidget::setTabOrder(first, memo);
    QWidget::setTabOrder(memo, second);
    // Installed on the window, EnterAsTab turns Enter into a move along the tab order for a line
    // edit. A plain-text memo keeps Enter and gets a newline.
    ui::EnterAsTab::install(&window);
    showWindow();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_Return);  // a memo keeps its Enter
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
}

namespace {

QString writePicture(const QString& path, const QSize& size)
{
    // A solid-colour image of the given size is saved as PNG. Returning the path lets callers
    // build a case list in one expression.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path, "PNG");
    return path;
}

} // namespace

// A photo path comes from a record or a web CV and may name anything: only a regular file of
// a sensible size holding a picture Qt may decode is shown; anything else hides the box.
TEST_F(ControlsTest, APictureBoxShowsOnlyAPictureItMaySafelyRead)
{
    const QString folder = database.folder();
    const QString photo = writePicture(folder + QStringLiteral("/foto.png"), QSize(40, 30));
    const QString fifo = folder + QStringLiteral("/pipe.png");
    // A named pipe under a picture's name. Reading a pipe that has no writer waits, so the box is
    // expected to turn it down without reading it.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // A picture that claims 60000 by 60000 pixels (14 GB decoded) in a 40-byte file.
    const QString bomb = testing_support::writeFile(folder + QStringLiteral("/grande.ppm"), "P6\n60000 60000\n255\n0123456789");
    const QString text = testing_support::writeFile(folder + QStringLiteral("/texto.png"), "not a picture");
    const QString large = writePicture(folder + QStringLiteral("/larga.png"), QSize(400, 400));

    ui::PictureBox box(&window);
    // The limit is one byte below the larger picture's file size, so that file is refused by size
    // while the 40 by 30 photo is shown.
    box.setMaxFileBytes(QFileInfo(large).size() - 1);
    const struct {
        QString path;
        bool shown;
    } cases[] = {{photo, true}, {QString(), false}, {folder + QStringLiteral("/falta.png"), false}, {folder, false},
                 {fifo, false}, {bomb, false}, {text, false}, {large, false}, {QStringLiteral("/dev/zero"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A refused path hides the box, so it is shown again before each case. Then the return
        // value, the visibility and the pixmap must all agree.
        box.show();
        EXPECT_EQ(box.loadFromPath(c.path), c.shown);
        EXPECT_EQ(box.isVisibleTo(&window), c.shown);
        EXPECT_EQ(!box.pixmap().isNull(), c.shown);
    }
}

TEST_F(ControlsTest, APictureBoxBoundToAPathColumnFollowsTheRecord)
{
    const QString photo = writePicture(database.folder() + QStringLiteral("/foto.png"), QSize(40, 30));
    ds.edit();
    ds.fieldByName(QStringLiteral("SPATHFOTO")).setValue(photo);
    ds.post();
    // Bound to the path column, the box loads the current row's photo and is expected to hide on a
    // row where none can be loaded.
    auto* box = bound<ui::PictureBox>("SPATHFOTO");
    showWindow();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->pixmap().size(), QSize(40, 30));
    ds.next();  // no photo
    EXPECT_FALSE(box->isVisible());
    ds.prior();
    EXPECT_TRUE(box->isVisible());
}

TEST_F(ControlsTest, FileAndFolderEditsChooseThroughTheServices)
{
    testing_support::FakeServices services;
    auto* cv = bound<ui::FileNameEdit>("SPATHCV");
    cv->setServices(&services);
    auto* folder = new ui::FolderEdit(&window);
    folder->setServices(&services);
    folder->setText(QStringLiteral("c:\\"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(cv);
    layout->addWidget(folder);
    showWindow();

    // Each browse takes the next path in turn, and an empty path stands for the operator
    // cancelling. All three are used up by the end.
    services.paths = {QStringLiteral("/docs/cv-ana.doc"), QStringLiteral("/saida"), QString()};
    QTest::mouseClick(cv->browseButton(), Qt::LeftButton);
    EXPECT_EQ(cv->text(), QStringLiteral("/docs/cv-ana.doc"));
    // Choosing a file through browse is expected to put the dataset into Edit, as typing does.
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
    ds.post();
    EXPECT_EQ(committed("SPATHCV").toString(), QStringLiteral("/docs/cv-ana.doc"));

    QStringList chosen;
    QObject::connect(folder, &ui::PathEdit::chosen, &window, [&](const QString& p) { chosen << p; });
    QTest::mouseClick(folder->browseButton(), Qt::LeftButton);
    EXPECT_EQ(folder->text(), QStringLiteral("/saida"));
    QTest::mouseClick(folder->browseButton(), Qt::LeftButton);  // the operator cancels
    EXPECT_EQ(folder->text(), QStringLiteral("/saida"));
    // Cancelling leaves the text alone and emits nothing, so chosen fires only once.
    EXPECT_EQ(chosen, QStringList{QStringLiteral("/saida")});
    EXPECT_TRUE(services.paths.empty());

    // The inner line edit also writes to the column when the text is typed instead of chosen.
    typeInto(cv->edit(), QStringLiteral("/docs/outro.doc"));  // typed instead of chosen
    ds.post();
    EXPECT_EQ(committed("SPATHCV").toString(), QStringLiteral("/docs/outro.doc"));

    // Bound to nothing, the folder edit keeps what is typed, whatever the dataset does.
    typeInto(folder->edit(), QStringLiteral("/outra/pasta"));
    EXPECT_EQ(folder->text(), QStringLiteral("/outra/pasta"));
    ds.next();
    EXPECT_EQ(folder->text(), QStringLiteral("/outra/pasta"));
    EXPECT_EQ(ds.state(), db::DataSet::State::Browse);
}

// A window laid out in Qt Designer: its controls carry their column as a property, as uic
// sets it, and one call binds the whole form.
TEST_F(ControlsTest, OneBindStepConnectsAFormLaidOutInDesigner)
{
    source.setObjectName(QStringLiteral("DSCadastro"));
    db::DataSet ways;
    ways.setConnection(&connection);
    ways.setTransaction(&transaction);
    ways.setSelectSql(QStringLiteral("select * from TFORMARECEB order by WFORMARECEB"));
    ways.open();
    ui::DataSource waysSource(&ways, nullptr);
    waysSource.setObjectName(QStringLiteral("DSFormaReceb"));

    auto* name = new ui::DBEdit(&window);
    // The properties are set as uic sets them. bindForm finds controls by these properties and
    // binds each one.
    name->setProperty("dataField", QStringLiteral("SNOME"));
    auto* label = new QLabel(QStringLiteral("&Nome:"), &window);
    label->setBuddy(name);
    auto* notes = new ui::DBMemo(&window);
    notes->setProperty("dataField", QStringLiteral("SINFCOMPL"));
    auto* grid = new ui::DBGrid(&window);
    // The grid names its source by object name, so it binds to the second source rather than the
    // first.
    grid->setProperty("dataSource", QStringLiteral("DSFormaReceb"));
    auto* nav = new ui::DBNavigator(&window);
    auto* cv = new ui::FileNameEdit(&window);
    cv->setProperty("dataField", QStringLiteral("SPATHCV"));
    testing_support::FakeServices services;

    // Five controls are expected to be bound: the edit, the memo, the grid, the navigator and the
    // file edit. The navigator, with no properties set, ends up on the first source. The label
    // only supplies a caption.
    EXPECT_EQ(ui::bindForm(&window, {&source, &waysSource}, &services), 5);
    EXPECT_EQ(name->text(), ds.fieldByName(QStringLiteral("SNOME")).asString());
    EXPECT_EQ(notes->dataSource(), &source);
    EXPECT_EQ(grid->dataSource(), &waysSource);
    EXPECT_EQ(grid->dataModel()->dataSet(), &ways);
    EXPECT_EQ(nav->dataSource(), &source);
    // "&Nome:" yields "Nome": the shortcut marker and the trailing colon are dropped.
    EXPECT_EQ(source.captionOf(QStringLiteral("SNOME")), QStringLiteral("Nome"));
    services.paths = {QStringLiteral("/docs/cv.doc")};
    QTest::mouseClick(cv->browseButton(), Qt::LeftButton);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SPATHCV")).asString(), QStringLiteral("/docs/cv.doc"));

    auto* forgotten = new QLineEdit(&window);  // a promotion forgotten in Designer
    forgotten->setObjectName(QStringLiteral("EdCidade"));
    forgotten->setProperty("dataField", QStringLiteral("SCIDADE"));
    // A plain QLineEdit that carries dataField cannot be bound, and bindForm throws instead of
    // skipping it. A source name that matches none of the given sources throws too.
    EXPECT_THROW(ui::bindForm(&window, {&source}), std::logic_error);
    delete forgotten;
    grid->setProperty("dataSource", QStringLiteral("DsNenhum"));
    EXPECT_THROW(ui::bindForm(&window, {&source}), std::logic_error);
}

// What the detail pages and consultations show: hidden code columns, their texts through
// lookup fields, memos, check columns, and numbers in the field's own format.
TEST_F(ControlsTest, GridShowsEachFieldThroughItsDisplayText)
{
    ds.close();
    // VALOR is computed per row; for candidate 1 it is 1 × 1000.5 = 1000.50.
    ds.setSelectSql(QStringLiteral("select DWCANDIDATO, SNOME, BYESTCIVIL, SFUMANTE, MCOMPETENCIA, "
                                   "cast(DWCANDIDATO * 1000.5 as numeric(15,2)) as VALOR from TCANDIDATO order by DWCANDIDATO"));
    ds.setModifySql(QStringLiteral("update TCANDIDATO set BYESTCIVIL = :BYESTCIVIL, SFUMANTE = :SFUMANTE, MCOMPETENCIA = :MCOMPETENCIA "
                                   "where DWCANDIDATO = :OLD_DWCANDIDATO"));
    // A lookup field showing BYESTCIVIL's code as its text, 15 characters wide. It is expected to
    // be listed after the selected columns.
    ds.addLookupField(QStringLiteral("DescrEstCivil"), QStringLiteral("BYESTCIVIL"),
                      {{1, QStringLiteral("Solteiro")}, {2, QStringLiteral("Casado")}, {3, QStringLiteral("Viúvo")}}, 15);
    ds.open();
    // A hidden field gets no grid column, which is why BYESTCIVIL is missing from the titles while
    // SNOME shows its label.
    ds.fieldByName(QStringLiteral("BYESTCIVIL")).setVisible(false);
    ds.fieldByName(QStringLiteral("SNOME")).setDisplayLabel(QStringLiteral("Nome"));
    ds.fieldByName(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("0.000"));
    ds.edit();
    ds.fieldByName(QStringLiteral("MCOMPETENCIA")).setValue(QStringLiteral("java\nsql"));
    ds.fieldByName(QStringLiteral("BYESTCIVIL")).setValue(2);
    ds.fieldByName(QStringLiteral("SFUMANTE")).setValue(QStringLiteral("S"));
    ds.post();

    auto* grid = new ui::DBGrid(&window);
    grid->setDataSource(&source);
    QAbstractItemModel* m = grid->model();
    auto cell = [&](int column, int role = Qt::DisplayRole) { return m->data(m->index(0, column), role); };
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("DWCANDIDATO"), QStringLiteral("Nome"), QStringLiteral("SFUMANTE"),
                                   QStringLiteral("MCOMPETENCIA"), QStringLiteral("VALOR"), QStringLiteral("DescrEstCivil")}));
    EXPECT_EQ(cell(5).toString(), QStringLiteral("Casado"));
    // The field's format "0.000" turns 1000.50 into "1000.500", and numbers are aligned right.
    EXPECT_EQ(cell(4).toString(), QStringLiteral("1000.500"));
    EXPECT_EQ(cell(4, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Line breaks are shown as spaces in the cell, while the tooltip keeps the full text.
    EXPECT_EQ(cell(3).toString(), QStringLiteral("java sql"));
    EXPECT_EQ(cell(3, Qt::ToolTipRole).toString(), QStringLiteral("java\nsql"));

    // A width of 0 falls back to the field's own size, and a column with no title shows its field
    // name. The check column shows "S" as checked with no text, and 30 characters outmeasure the
    // lookup's 15.
    grid->setColumns({{QStringLiteral("SNOME"), QStringLiteral("Candidato"), 30},
                      {QStringLiteral("SFUMANTE"), QStringLiteral("Fumante"), 0, ui::DataSetModel::ColumnKind::Check},
                      {QStringLiteral("DescrEstCivil"), {}, 0}});
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("DescrEstCivil"));
    EXPECT_EQ(cell(1, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(cell(1).toString(), QString());
    EXPECT_GT(grid->columnWidth(0), grid->columnWidth(2));  // 30 characters against 15
}

TEST_F(ControlsTest, GridTellsWhichTitleWasClicked)
{
    auto* grid = new ui::DBGrid(&window);
    grid->resize(500, 300);
    grid->setDataSource(&source);
    grid->setColumns({{QStringLiteral("DWCANDIDATO"), QStringLiteral("Código"), 8}, {QStringLiteral("SNOME"), QStringLiteral("Nome"), 30}});
    showWindow();
    QList<std::pair<int, QString>> clicks;
    QObject::connect(grid, &ui::DBGrid::titleClicked, &window, [&](int c, const QString& f) { clicks.append({c, f}); });
    QHeaderView* header = grid->horizontalHeader();
    // Clicking ten pixels into the second header section reports column 1 and its field, SNOME.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0], std::make_pair(1, QStringLiteral("SNOME")));
    EXPECT_EQ(ds.recNo(), 0);  // a title click moves nothing
}

// The merge of the CV consultation walks the selected candidates: their bookmarks come in the
// dataset's order, whatever order the operator picked them in.
TEST_F(ControlsTest, AMultiSelectGridGivesTheSelectedBookmarksInDataSetOrder)
{
    auto* grid = new ui::DBGrid(&window);
    grid->resize(500, 400);
    grid->setDataSource(&source);
    grid->setMultiSelect(true);
    showWindow();
    auto click = [&](int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualRect(grid->model()->index(row, 1)).center());
    };
    auto bookmarkOf = [&](int row) {
        ds.setRecNo(row);
        return ds.bookmark();
    };
    // Rows are picked in the order 4, 1, 6, 2. The dataset follows the last click, and the row
    // numbers come back sorted.
    click(4, {});
    click(1, Qt::ControlModifier);
    click(6, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{1, 2, 4, 6}));
    const QList<quint64> selected = grid->selectedBookmarks();
    // Reading each bookmark moves the dataset, which is why the selection is checked again
    // afterwards.
    const QList<quint64> expected{bookmarkOf(1), bookmarkOf(2), bookmarkOf(4), bookmarkOf(6)};
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{1, 2, 4, 6}));  // the dataset moving keeps the selection
    // Shift extends the selection to row 8 from the earlier picks, so rows 2 to 8 must all be
    // selected. There is one bookmark per selected row, and the dataset ends on row 8.
    click(8, Qt::ShiftModifier);  // a range: the rows between are selected without visiting them
    const QList<int> range = grid->selectedRowNumbers();
    for (int row = 2; row <= 8; ++row)
        EXPECT_TRUE(range.contains(row)) << row;
    EXPECT_EQ(grid->selectedBookmarks().size(), range.size());
    EXPECT_EQ(ds.recNo(), 8);
}

// The data layer names a required field by its column; the operator knows it by the label
// beside its control.
TEST_F(ControlsTest, ARequiredFieldIsNamedByItsControlsLabel)
{
    auto* name = bound<ui::DBEdit>("SNOME");
    auto* label = new QLabel(QStringLiteral("&Nome do candidato:"), &window);
    label->setBuddy(name);
    auto* city = bound<ui::DBEdit>("SCIDADE");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    layout->addWidget(name);
    layout->addWidget(city);
    auto* nav = new ui::DBNavigator(&window);
    nav->setDataSource(&source);
    layout->addWidget(nav);
    showWindow();
    // The name is emptied and focus moved away, so the refused post is reported by the label's
    // words ("&Nome do candidato:" without marker or colon). Focus goes back to the name, and the
    // dataset stays on candidate 1 in Edit.
    typeInto(name, {});
    city->setFocus();
    operatorClick(nav->nextButton());
    EXPECT_EQ(errors, QStringList{QStringLiteral("O campo \"Nome do candidato\" precisa ser preenchido.")});
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(candidate(), 1);
    EXPECT_EQ(ds.state(), db::DataSet::State::Edit);
}
