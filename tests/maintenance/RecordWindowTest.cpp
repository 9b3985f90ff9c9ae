/*
 * Drives the function and pre-test catalog windows, and a CatalogWindow subclass with checks of
 * its own, through actions, shortcuts, mouse clicks and the navigator. It then checks dataset
 * state, the questions, warnings and errors the fake services record, and what is committed.
 * MaintenanceWindowTest and BaseWindowTest each keep one window per test, made by show();
 * BaseWindowTest also makes it active so key shortcuts reach it. CheckedWindow counts calls to its
 * save, cancel and close overrides and can refuse a save. The parameterized suite uses it to show
 * that leaving a pending record runs the window's own Confirmar and stays put when saving fails.
 * Other tests cover hidden actions, the enabling hook, kept placement, partly fetched data and Alt
 * accelerators.
 */
#include "catalogs/FunctionsWindow.h"
#include "catalogs/PreTestsWindow.h"
#include "maintenance/SearchDialog.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DBNavigator.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QScreen>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using ui::Answer;

/// The record maintenance window, driven through the function catalog.
class MaintenanceWindowTest : public MaintenanceFixture {
protected:
    // Each call replaces the previous window, and the fixture owns it.
    FunctionsWindow& show()
    {
        window = std::make_unique<FunctionsWindow>(context());
        window->show();
        return *window;
    }
    void trigger(const char* action) { window->action(QString::fromLatin1(action))->trigger(); }
    db::DataSet& ds() { return window->dataSet(); }
    int counter() { return committed(QStringLiteral("select WPROX_TFUNCAO from TCONTREG")).toInt(); }
    // Selecting first makes the typed text replace the description. Typing into the bound field
    // puts a browsing dataset into Edit.
    void typeDescription(const QString& text)
    {
        window->descriptionEdit->selectAll();
        QTest::keyClicks(window->descriptionEdit, text);
    }
    std::unique_ptr<FunctionsWindow> window;
};

// With no GerarCodigoAuto entry, the window numbers on its own, makes the code read-only, and
// writes "1" back. Adicionar takes 21 from the counter and commits it at once.
TEST_F(MaintenanceWindowTest, NumbersAutomaticallyWhenTheSwitchIsAbsentAndWritesIt)
{
    FunctionsWindow& w = show();
    EXPECT_TRUE(w.autoNumbering);
    EXPECT_TRUE(w.codeEdit->isReadOnly());
    EXPECT_EQ(ini::IniFile(appDir + QStringLiteral("AP001.INI")).readString(QStringLiteral("CadastroDeFuncao"), QStringLiteral("GerarCodigoAuto"), QString()),
              QStringLiteral("1"));
    trigger("actAdicionar");
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 21);
    EXPECT_EQ(counter(), 21);  // taken and committed at once
    typeDescription(QStringLiteral("Garcom"));
    trigger("actConfirmar");
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
    EXPECT_EQ(committed(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = 21")).toString(), QStringLiteral("Garcom"));
}

// With numbering off, no number is taken and the code starts null. A code already in use fails at
// the server, and the record stays in Insert for correction.
TEST_F(MaintenanceWindowTest, WithNumberingOffTheOperatorTypesTheCodeAndDuplicatesAreRefused)
{
    ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeBool(QStringLiteral("CadastroDeFuncao"), QStringLiteral("GerarCodigoAuto"), false);
    FunctionsWindow& w = show();
    EXPECT_FALSE(w.autoNumbering);
    EXPECT_FALSE(w.codeEdit->isReadOnly());
    trigger("actAdicionar");
    EXPECT_TRUE(ds().fieldByName(QStringLiteral("WFUNCAO")).isNull());
    EXPECT_EQ(counter(), 20);
    QTest::keyClicks(w.codeEdit, QStringLiteral("3"));  // in use
    typeDescription(QStringLiteral("Repetida"));
    trigger("actConfirmar");
    // In the operator's words, the server's own text under the box's details.
    ASSERT_EQ(services.errors.size(), 1);
    // The operator's message is a fixed text; the server's text, with the key's name, goes to
    // errorDetails instead.
    EXPECT_EQ(services.errors[0], QStringLiteral("A record with this value already exists, and it must be unique. Change the value and save again."));
    ASSERT_EQ(services.errorDetails.size(), 1);
    EXPECT_TRUE(services.errorDetails[0].contains(QStringLiteral("PK_TFUNCAO")));
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
}

// Cancel keeps the edit and takes no number. Yes saves and inserts a row numbered 21. No during
// that insert drops it, and the next row gets 22, because 21 was committed when taken.
TEST_F(MaintenanceWindowTest, AddWhileEditingFollowsTheAnswer)
{
    show();
    typeDescription(QStringLiteral("Primeira alterada"));
    ASSERT_EQ(ds().state(), db::DataSet::State::Edit);

    services.answers = {Answer::Cancel};
    trigger("actAdicionar");
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Confirma a gravação dos dados?")});
    EXPECT_EQ(ds().state(), db::DataSet::State::Edit);
    EXPECT_EQ(counter(), 20);

    services.answers = {Answer::Yes};
    trigger("actAdicionar");
    EXPECT_EQ(committed(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = 1")).toString(), QStringLiteral("Primeira alterada"));
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 21);

    typeDescription(QStringLiteral("Descartada"));
    services.answers = {Answer::No};
    trigger("actAdicionar");
    EXPECT_EQ(ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger(), 22);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO where SDESCRFUNCAO = 'Descartada'")).toInt(), 0);
}

TEST_F(MaintenanceWindowTest, NothingPendingMeansConfirmAndCancelDoNothing)
{
    show();
    trigger("actConfirmar");
    trigger("actCancelar");
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
}

// Cancel on the close question keeps the window and the insert. No closes without saving, so the
// count stays 20.
TEST_F(MaintenanceWindowTest, ClosingWhileInsertingAsksAndCancelKeepsTheWindow)
{
    FunctionsWindow& w = show();
    trigger("actAdicionar");
    services.answers = {Answer::Cancel};
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    EXPECT_EQ(services.questions.last(), QStringLiteral("Deseja salvar as alterações"));
    services.answers = {Answer::No};
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO")).toInt(), 20);
}

// No deletes nothing. The TCANDIDATOFUNCAO rows for function 1 are then cleared on the test
// connection before the second Apagar, with Yes, is expected to remove it.
TEST_F(MaintenanceWindowTest, DeleteAsksFirst)
{
    show();
    services.answers = {Answer::No};
    trigger("actApagar");
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO")).toInt(), 20);
    dataModule->transaction.commitRetaining();
    database.exec(QStringLiteral("delete from TCANDIDATOFUNCAO where WFUNCAO = 1"));
    services.answers = {Answer::Yes};
    trigger("actApagar");
    EXPECT_EQ(services.questions.last(), QStringLiteral("Confirma a exclusão deste registro?"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO where WFUNCAO = 1")).toInt(), 0);
}

TEST_F(MaintenanceWindowTest, LocateDiscardsThePendingEditAndPositionsOnTheChosenRecord)
{
    show();
    typeDescription(QStringLiteral("Nunca gravada"));
    // Stands in for the modal search dialog: it types a search, runs it and accepts. Locate then
    // drops the pending edit without asking and lands on Motorista.
    services.onModal = [](QDialog& d) {
        auto& search = static_cast<SearchDialog&>(d);
        search.searchEdit()->setText(QStringLiteral("motorista"));
        search.runSearch();
        return int(QDialog::Accepted);
    };
    trigger("ActLocalizar");
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TFrmProcurarFuncoes")});
    EXPECT_EQ(ds().fieldByName(QStringLiteral("SDESCRFUNCAO")).asString(), QStringLiteral("Motorista"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO where SDESCRFUNCAO = 'Nunca gravada'")).toInt(), 0);
}

// The question is a modal box: on a desktop the operator lets the mouse button go while it is
// on screen, and the release goes to the box, not to the navigator. The move must come anyway.
TEST_F(MaintenanceWindowTest, MovingWithTheNavigatorWhileEditingAsksToSaveAndMoves)
{
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QToolButton* next = window->navigator()->nextButton();
    QWindow* screen = window->windowHandle();
    const QPoint at = next->mapTo(window.get(), next->rect().center());
    bool released = false;
    auto release = [&] {
        if (!released)
            QTest::mouseRelease(screen, Qt::LeftButton, {}, at);
        released = true;
    };
    services.whileAsking = [&](const QString&) {
        QDialog box(window.get());
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        release();
        box.hide();
    };
    const struct {
        Answer answer;
        const char* typed;
        int after;
    } cases[] = {{Answer::Yes, "Salva ao mover", 2}, {Answer::No, "Descartada", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int row = ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger();
        const QString before = ds().fieldByName(QStringLiteral("SDESCRFUNCAO")).asString();
        typeDescription(QString::fromUtf8(c.typed));
        services.answers = {c.answer};
        released = false;
        QTest::mousePress(screen, Qt::LeftButton, {}, at);
        release();
        EXPECT_TRUE(services.answers.empty());
        EXPECT_EQ(ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger(), c.after);
        EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
        EXPECT_EQ(committed(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = %1").arg(row)).toString(),
                  c.answer == Answer::Yes ? QString::fromUtf8(c.typed) : before);
    }
}

TEST_F(MaintenanceWindowTest, ChoosingAPreTestFileEditsTheRecordUntilConfirmOrCancel)
{
    // services.paths answers the file chooser, so a click on "..." edits the record with that
    // path, and Cancelar restores the previous one.
    auto w = std::make_unique<PreTestsWindow>(context());
    w->show();
    const QString before = w->dataSet().fieldByName(QStringLiteral("SPATHARQUIVO")).asString();
    services.paths = {QStringLiteral("/docs/teste-portugues.doc")};
    // The "..." button shows what it is (not a blank square) and is pressed with the mouse.
    auto* button = w->findChild<QToolButton*>(QStringLiteral("btnArquivo"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->toolButtonStyle() != Qt::ToolButtonIconOnly || !button->icon().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(w->dataSet().state(), db::DataSet::State::Edit);
    EXPECT_EQ(w->fileEdit->text(), QStringLiteral("/docs/teste-portugues.doc"));
    w->action(QStringLiteral("actCancelar"))->trigger();
    EXPECT_EQ(w->fileEdit->text(), before);
}

// After the language file is registered, switching on a window already shown is expected to redo
// its texts: English after 1033, Portuguese after 1046.
TEST_F(MaintenanceWindowTest, TheWindowFollowsTheLanguage)
{
    QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), appDir + QStringLiteral("Korvane_English.lng"));
    languages.registerFolder(appDir);
    FunctionsWindow& w = show();
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Job Functions"));
    EXPECT_EQ(w.action(QStringLiteral("actAdicionar"))->text(), QStringLiteral("&Add"));
    EXPECT_EQ(w.toolButton(QStringLiteral("actAdicionar"))->text(), QStringLiteral("&Add"));  // the button follows, Alt+A with it
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbMemRequisitos"))->text(), QStringLiteral("Requirements"));
    languages.setCurrentLanguage(1046);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cadastro de Funções"));
    EXPECT_EQ(w.action(QStringLiteral("actAdicionar"))->text(), QStringLiteral("&Adicionar"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbMemRequisitos"))->text(), QStringLiteral("Requisitos"));
}

/// A registration window with a check of its own in Confirmar, as the candidate's dialogs have,
/// and a close hook.
class CheckedWindow final : public CatalogWindow {
public:
    explicit CheckedWindow(AppContext c)
        : CatalogWindow(c, {"TFrmAP001_001", "Cadastro de Funções", "TFUNCAO", "WFUNCAO", "Codigo", "SDESCRFUNCAO", {}, "CadastroDeFuncao", nullptr})
    {
    }
    // Counts every call. For "Recusada" it warns and returns without calling the base save, so the
    // record stays pending exactly as when the server refuses a save.
    void saveChanges() override
    {
        ++confirms;
        if (descriptionEdit->text() == QStringLiteral("Recusada")) {
            m_context.services.showWarning(QStringLiteral("É necessário preencher o campo Situação!"));
            return;
        }
        CatalogWindow::saveChanges();
    }
    void cancelChanges() override
    {
        ++cancels;
        CatalogWindow::cancelChanges();
    }
    // Read by the tests to prove which overrides ran and how often.
    int confirms = 0, cancels = 0, closes = 0;

protected:
    // Counts the hook's runs. The tests expect none while a close is refused, and one once the
    // window really closes.
    void windowClosed() override { ++closes; }
    void updateOwnActions() override { action(QStringLiteral("actApagar"))->setEnabled(!hasPendingEdit()); }
};

class BaseWindowTest : public MaintenanceFixture {
protected:
    CheckedWindow& show()
    {
        window = std::make_unique<CheckedWindow>(context());
        showActive(*window);
        return *window;
    }
    /// Shortcuts reach the active window only.
    static void showActive(QWidget& w)
    {
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    db::DataSet& ds() { return window->dataSet(); }
    void typeDescription(const QString& text)
    {
        window->descriptionEdit->selectAll();
        QTest::keyClicks(window->descriptionEdit, text);
    }
    int counter() { return committed(QStringLiteral("select WPROX_TFUNCAO from TCONTREG")).toInt(); }
    std::unique_ptr<CheckedWindow> window;
};

// How the operator leaves a pending record, and why its save fails.
enum class Leave { Add, Navigate, Close };
// WindowCheck is refused by CheckedWindow's own saveChanges; Server is refused by the database as
// a duplicate key.
enum class Refusal { WindowCheck, Server };
struct LeaveCase {
    Leave leave;
    Refusal refusal;
};

class LeavingAPendingRecord : public BaseWindowTest, public ::testing::WithParamInterface<LeaveCase> {};

// For every way of leaving and either refusal, Yes must run CheckedWindow's saveChanges once. The
// failed save must then leave the same state and record, a visible window, no close hook, no
// number taken, one message and nothing saved.
TEST_P(LeavingAPendingRecord, YesRunsTheWindowsOwnConfirmAndAFailedSaveStaysWhereItIs)
{
    const auto [leave, refusal] = GetParam();
    // The server case needs the code typed, so numbering is switched off before show() builds the
    // window that reads the setting.
    if (refusal == Refusal::Server)
        ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeBool(QStringLiteral("CadastroDeFuncao"), QStringLiteral("GerarCodigoAuto"), false);
    CheckedWindow& w = show();
    if (refusal == Refusal::Server) {
        QTest::keyClick(&w, Qt::Key_F5, Qt::ControlModifier);  // Adicionar
        ASSERT_EQ(ds().state(), db::DataSet::State::Insert);
        QTest::keyClicks(w.codeEdit, QStringLiteral("3"));  // a code in use: the server refuses it
        typeDescription(QStringLiteral("Repetida"));
    } else {
        typeDescription(QStringLiteral("Recusada"));
    }
    const db::DataSet::State pending = ds().state();
    const int row = ds().recNo();
    services.answers = {Answer::Yes};
    switch (leave) {
    case Leave::Add:
        QTest::keyClick(&w, Qt::Key_F5, Qt::ControlModifier);
        break;
    case Leave::Navigate:
        // On the first record the First button may be disabled, so Next is used instead. Either
        // one leaves the record.
        QTest::mouseClick(w.navigator()->firstButton()->isEnabled() ? w.navigator()->firstButton() : w.navigator()->nextButton(), Qt::LeftButton);
        break;
    case Leave::Close:
        w.close();
        break;
    }
    ASSERT_EQ(services.questions.size(), 1);
    EXPECT_EQ(w.confirms, 1);  // the window's own handler, not the base one
    EXPECT_EQ(ds().state(), pending);
    EXPECT_EQ(ds().recNo(), row);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.closes, 0);
    // 20 in both cases: with numbering off the insert took no number, and the window-check case
    // edits an existing record.
    EXPECT_EQ(counter(), 20);
    // The window's own check reports a warning, and the server's refusal an error: exactly one in
    // total.
    EXPECT_EQ(services.warnings.size() + services.errors.size(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO where SDESCRFUNCAO in ('Recusada', 'Repetida')")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingAPendingRecord,
                         ::testing::Values(LeaveCase{Leave::Add, Refusal::WindowCheck}, LeaveCase{Leave::Navigate, Refusal::WindowCheck},
                                           LeaveCase{Leave::Close, Refusal::WindowCheck}, LeaveCase{Leave::Add, Refusal::Server},
                                           LeaveCase{Leave::Navigate, Refusal::Server}, LeaveCase{Leave::Close, Refusal::Server}));

// Cancel on close keeps the window and does not run the close hook. Escape then asks again, and No
// runs the window's own cancel once, closes it, and runs the hook once.
TEST_F(BaseWindowTest, NoRunsTheWindowsOwnCancelAndTheCloseHookRunsOnceTheWindowCloses)
{
    CheckedWindow& w = show();
    typeDescription(QStringLiteral("Descartada"));
    services.answers = {Answer::Cancel};
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.closes, 0);
    services.answers = {Answer::No};
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.cancels, 1);
    EXPECT_EQ(w.closes, 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO where SDESCRFUNCAO = 'Descartada'")).toInt(), 0);
}

// A hidden action is also disabled, so its Ctrl+F5 shortcut does nothing, both while browsing and
// after an edit has re-run the enabling handler. Shown again, the same key asks about the edit,
// and No starts an insert.
TEST_F(BaseWindowTest, AnActionWhoseButtonIsHiddenIsDisabledAndItsShortcutDoesNothing)
{
    window = std::make_unique<CheckedWindow>(context());
    window->setActionVisible(QStringLiteral("actAdicionar"), false);
    showActive(*window);
    QTest::keyClick(window.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
    EXPECT_FALSE(window->toolButton(QStringLiteral("actAdicionar"))->isVisible());
    typeDescription(QStringLiteral("Editada"));  // a state change re-runs the enabling handler
    EXPECT_FALSE(window->action(QStringLiteral("actAdicionar"))->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(ds().state(), db::DataSet::State::Edit);
    // Shown again, the same key adds (after the question about the edit).
    window->setActionVisible(QStringLiteral("actAdicionar"), true);
    services.answers = {Answer::No};
    QTest::keyClick(window.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
}

// Editing disables Apagar through CheckedWindow's updateOwnActions, and Cancelar's return to
// Browse enables it again.
TEST_F(BaseWindowTest, TheEnablingHandlerRunsWhenTheStateChanges)
{
    show();
    QAction* apagar = window->action(QStringLiteral("actApagar"));
    EXPECT_TRUE(apagar->isEnabled());
    typeDescription(QStringLiteral("Editada"));
    EXPECT_FALSE(apagar->isEnabled());
    QTest::mouseClick(window->toolButton(QStringLiteral("actCancelar")), Qt::LeftButton);
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
    EXPECT_TRUE(apagar->isEnabled());
}

TEST_F(BaseWindowTest, ApagarOnAClosedOrEmptyDatasetDoesNothing)
{
    show();
    ds().close();
    // Two Yes answers are queued so that a question from either click would be answered and its
    // delete would show in the count. The empty questions list and the unchanged 20 prove neither
    // click acted.
    services.answers = {Answer::Yes, Answer::Yes};
    QTest::mouseClick(window->toolButton(QStringLiteral("actApagar")), Qt::LeftButton);
    ds().setSelectSql(QStringLiteral("select * from TFUNCAO where WFUNCAO < 0"));
    ds().open();
    ASSERT_TRUE(ds().isEmpty());
    QTest::mouseClick(window->toolButton(QStringLiteral("actApagar")), Qt::LeftButton);
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO")).toInt(), 20);
}

// loadWithoutShowing opens the dataset and reads the numbering setting without showing the window.
// locateKey and deleteCurrentRecord then work on the hidden window; function 7's TCANDIDATOFUNCAO
// rows are cleared first.
TEST_F(BaseWindowTest, ARecordLoadsWithoutShowingTheWindow)
{
    database.exec(QStringLiteral("delete from TCANDIDATOFUNCAO where WFUNCAO = 7"));
    window = std::make_unique<CheckedWindow>(context());
    window->loadWithoutShowing();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->autoNumbering);
    ASSERT_TRUE(ds().isActive());
    window->locateKey(7);
    services.answers = {Answer::Yes};
    window->deleteCurrentRecord();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO where WFUNCAO = 7")).toInt(), 0);
}

// A fixed window has equal minimum and maximum sizes and no maximize button. setSizeable(true),
// called before showing, gives a resizable window with that button.
TEST_F(BaseWindowTest, TheBorderIsFixedUnlessTheWindowIsSizeable)
{
    CheckedWindow& fixed = show();
    EXPECT_EQ(fixed.minimumSize(), fixed.maximumSize());
    EXPECT_FALSE(fixed.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    CheckedWindow sizeable(context());
    sizeable.setSizeable(true);
    sizeable.show();
    EXPECT_NE(sizeable.minimumSize(), sizeable.maximumSize());
    EXPECT_TRUE(sizeable.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(BaseWindowTest, ThePositionIsKeptInTheFormStorageFile)
{
    int left = 0;
    QRect inside;
    {
        CheckedWindow first(context());
        first.keepPlacement(true);
        first.show();
        // A place where the whole window, frame included, is on the screen: one partly off it
        // comes back onto it.
        left = std::min(150, first.screen()->availableGeometry().right() + 1 - first.frameGeometry().width());
        ASSERT_GT(left, 0);
        first.move(left, 70);
        inside = first.geometry();
        first.close();
    }
    // The place kept is the window's inside, as it is given back.
    const ini::IniFile ini(appDir + QStringLiteral("Korvane.ini"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("TFrmAP001_001"), QStringLiteral("Left"), 0), inside.x());
    EXPECT_EQ(ini.readInteger(QStringLiteral("TFrmAP001_001"), QStringLiteral("Top"), 0), inside.y());
    CheckedWindow second(context());
    second.keepPlacement(true);
    second.show();
    // pos() includes the frame, so it must equal the point given to move(), while geometry() must
    // equal the inside kept.
    EXPECT_EQ(second.pos(), QPoint(left, 70));
    EXPECT_EQ(second.geometry(), inside);
}

// The function catalog read only in part: a record added there is shown once, where the navigator
// says it is, and two edits of it one after the other both reach the database.
TEST_F(MaintenanceWindowTest, ANewRecordIsShownOnceAndItsEditsAreKept)
{
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ui::DBNavigator* nav = window->navigator();
    // This ASSERT returns only from the lambda, so a disabled button records a failure without
    // ending the test.
    auto click = [](QWidget* button) {
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Enabled state in the order First, Prior, Next, Last.
    auto buttons = [&] {
        return QList<bool>{nav->firstButton()->isEnabled(), nav->priorButton()->isEnabled(),
                           nav->nextButton()->isEnabled(), nav->lastButton()->isEnabled()};
    };
    // The test needs a dataset that is not fully fetched, where a posted row could show twice or
    // in the wrong place.
    ASSERT_FALSE(ds().isAllFetched());

    click(window->toolButton(QStringLiteral("actAdicionar")));
    typeDescription(QStringLiteral("Garcom"));
    click(window->toolButton(QStringLiteral("actConfirmar")));
    const int added = ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger();
    EXPECT_EQ(committed(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = %1").arg(added)).toString(),
              QStringLiteral("Garcom"));
    // Right after Confirmar the new record is the last: back is possible, forward is not.
    EXPECT_EQ(ds().recNo(), ds().recordCount() - 1);
    // On the last record: First and Prior are enabled, Next and Last are disabled.
    EXPECT_EQ(buttons(), (QList<bool>{true, true, false, false}));
    click(nav->priorButton());
    EXPECT_NE(ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger(), added);
    click(nav->lastButton());
    EXPECT_EQ(ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger(), added);

    int copies = 0;
    // Reads the raw buffer row by row, so a second copy of the added record would be counted even
    // where the navigator skips it.
    for (int row = 0; row < ds().recordCount(); ++row)
        copies += ds().valueAt(row, ds().fieldByName(QStringLiteral("WFUNCAO")).index()).toInt() == added ? 1 : 0;
    EXPECT_EQ(copies, 1);
    // Equal to the committed count: with one copy of the new record, no row is missing from the
    // buffer either.
    EXPECT_EQ(ds().recordCount(), committed(QStringLiteral("select count(*) from TFUNCAO")).toInt());

    typeDescription(QStringLiteral("Garcom de salao"));
    click(window->toolButton(QStringLiteral("actConfirmar")));
    auto* responsibilities = window->findChild<QWidget*>(QStringLiteral("MemResponsab"));
    ASSERT_NE(responsibilities, nullptr);
    responsibilities->setFocus();
    QTest::keyClicks(responsibilities, QStringLiteral("Servir as mesas"));
    click(window->toolButton(QStringLiteral("actConfirmar")));
    EXPECT_EQ(committed(QStringLiteral("select SDESCRFUNCAO || ' / ' || MRESPONSAB from TFUNCAO where WFUNCAO = %1").arg(added))
                  .toString(),
              QStringLiteral("Garcom de salao / Servir as mesas"));
}

// Alt and a caption's underlined letter press its button, even from inside a field, and type
// nothing into the field.
TEST_F(MaintenanceWindowTest, AltAndTheUnderlinedLetterPressTheButton)
{
    show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // A button pressed by its letter shows itself pressed for a moment before it acts.
    auto pressAlt = [&](Qt::Key letter, db::DataSet::State expected) {
        QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier);
        return QTest::qWaitFor([&] { return ds().state() == expected; }, 2000);
    };
    const int before = committed(QStringLiteral("select count(*) from TFUNCAO")).toInt();
    // Focus is in the description field so the Alt key starts inside a field. Cancelar leaving the
    // count unchanged, and the one saved row reading exactly "Copeiro", show the letters typed
    // nothing there.
    window->descriptionEdit->setFocus();
    ASSERT_TRUE(pressAlt(Qt::Key_A, db::DataSet::State::Insert));  // Adicionar
    typeDescription(QStringLiteral("Copeiro"));
    window->descriptionEdit->setFocus();
    EXPECT_TRUE(pressAlt(Qt::Key_C, db::DataSet::State::Browse));  // Cancelar
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO")).toInt(), before);

    window->descriptionEdit->setFocus();
    ASSERT_TRUE(pressAlt(Qt::Key_A, db::DataSet::State::Insert));
    typeDescription(QStringLiteral("Copeiro"));
    window->descriptionEdit->setFocus();
    EXPECT_TRUE(pressAlt(Qt::Key_F, db::DataSet::State::Browse));  // Confirmar
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO where SDESCRFUNCAO = 'Copeiro'")).toInt(), 1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO")).toInt(), before + 1);
}
