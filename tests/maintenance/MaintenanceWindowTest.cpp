/*
 * Drives the function catalog's record maintenance window (TFrmAP001_001) and the pre-test window
 * through their named actions, the navigator and the mouse, and checks dataset state, questions
 * asked and committed data. The fixture's helpers create the window, trigger actions by object
 * name, read the window's dataset, and read the committed WPROX_TFUNCAO counter. The fake services
 * answer questions from a queue, record errors, stand in for modal dialogs and file choices, and
 * can run code while a question is asked. The tests expect the demo TFUNCAO to start with 20 rows
 * and the counter at 20, so a first automatic code is 21.
 */
#include "catalogs/uAP001_001.h"
#include "catalogs/uAP001_003.h"
#include "maintenance/uFrmLocalizar.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataControls.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QAction>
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
    // Each call replaces the previous window, and the window stays owned by the fixture.
    TFrmAP001_001& show()
    {
        window = std::make_unique<TFrmAP001_001>(context());
        window->show();
        return *window;
    }
    void trigger(const char* action) { window->action(QString::fromLatin1(action))->trigger(); }
    db::DataSet& ds() { return window->dataSet(); }
    int counter() { return committed(QStringLiteral("select WPROX_TFUNCAO from TCONTREG")).toInt(); }
    void typeDescription(const QString& text)
    {
        window->EdtDescricao->selectAll();
        QTest::keyClicks(window->EdtDescricao, text);
    }
    std::unique_ptr<TFrmAP001_001> window;
};

// With no GerarCodigoAuto entry in AP001.INI, the window numbers on its own, makes the code
// read-only, and writes "1" back to that entry. Adicionar takes 21 and commits the counter right
// away.
TEST_F(MaintenanceWindowTest, NumbersAutomaticallyWhenTheSwitchIsAbsentAndWritesIt)
{
    TFrmAP001_001& w = show();
    EXPECT_TRUE(w.AutoCode);
    EXPECT_TRUE(w.EdtCodigo->isReadOnly());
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

// With numbering off, Adicionar takes no number and leaves the code null. A code already in use is
// refused by the server: the error carries the key's name, and the record stays in Insert so the
// operator can correct it.
TEST_F(MaintenanceWindowTest, WithNumberingOffTheOperatorTypesTheCodeAndDuplicatesAreRefused)
{
    ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeBool(QStringLiteral("CadastroDeFuncao"), QStringLiteral("GerarCodigoAuto"), false);
    TFrmAP001_001& w = show();
    EXPECT_FALSE(w.AutoCode);
    EXPECT_FALSE(w.EdtCodigo->isReadOnly());
    trigger("actAdicionar");
    EXPECT_TRUE(ds().fieldByName(QStringLiteral("WFUNCAO")).isNull());
    EXPECT_EQ(counter(), 20);
    QTest::keyClicks(w.EdtCodigo, QStringLiteral("3"));  // in use
    typeDescription(QStringLiteral("Repetida"));
    trigger("actConfirmar");
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].contains(QStringLiteral("PK_TFUNCAO")));
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
}

// Adicionar during an edit asks whether to save. Cancel keeps the edit and takes no number. Yes
// saves the edit and starts a row numbered 21. No, asked again during that insert, drops the row,
// and the next row takes 22.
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
    // 22, not 21: the dropped row's number was committed when it was taken, so it is not given out
    // again.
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

// Closing during an insert asks first. Cancel keeps both the window and the insert, and No closes
// it without saving, so the count stays 20.
TEST_F(MaintenanceWindowTest, ClosingWhileInsertingAsksAndCancelKeepsTheWindow)
{
    TFrmAP001_001& w = show();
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

TEST_F(MaintenanceWindowTest, DeleteAsksFirst)
{
    show();
    services.answers = {Answer::No};
    trigger("actApagar");
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TFUNCAO")).toInt(), 20);
    // The window's transaction ends its work while keeping its context. The TCANDIDATOFUNCAO rows
    // for function 1 are then cleared on the test connection before the second Apagar is expected
    // to delete it.
    dm->IBTransactionAP001.commitRetaining();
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
    // Stands in for the modal search: it types "motorista", runs the search and accepts, as an
    // operator picking that record would. The pending edit is expected to be dropped without a
    // question.
    services.onModal = [](QDialog& d) {
        auto& search = static_cast<TFrmMainDlgBusca&>(d);
        search.searchEdit()->setText(QStringLiteral("motorista"));
        search.ActLocalizarExecute();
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
    // Shows a real application-modal box while the question is asked and releases the button
    // there, so the navigator never gets the release. The move must still happen.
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
        // An empty queue shows the single question was asked and took its answer.
        EXPECT_TRUE(services.answers.empty());
        EXPECT_EQ(ds().fieldByName(QStringLiteral("WFUNCAO")).asInteger(), c.after);
        EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
        EXPECT_EQ(committed(QStringLiteral("select SDESCRFUNCAO from TFUNCAO where WFUNCAO = %1").arg(row)).toString(),
                  c.answer == Answer::Yes ? QString::fromUtf8(c.typed) : before);
    }
}

// services.paths supplies the file chooser's answer. Choosing a file edits the record and shows
// the path, and Cancelar brings the previous path back.
TEST_F(MaintenanceWindowTest, ChoosingAPreTestFileEditsTheRecordUntilConfirmOrCancel)
{
    auto w = std::make_unique<TFrmAP001_003>(context());
    w->show();
    const QString before = w->dataSet().fieldByName(QStringLiteral("SPATHARQUIVO")).asString();
    services.paths = {QStringLiteral("/docs/teste-portugues.doc")};
    w->findChild<QAction*>(QStringLiteral("ActLocalizarArq"))->trigger();
    EXPECT_EQ(w->dataSet().state(), db::DataSet::State::Edit);
    EXPECT_EQ(w->EdtArquivo->text(), QStringLiteral("/docs/teste-portugues.doc"));
    w->action(QStringLiteral("actCancelar"))->trigger();
    EXPECT_EQ(w->EdtArquivo->text(), before);
}

// The English language file is copied into the program folder and that folder registered.
// Switching languages on a window already shown is expected to redo its title, action texts and
// labels: English after 1033 and Portuguese after 1046.
TEST_F(MaintenanceWindowTest, TheWindowFollowsTheLanguage)
{
    QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), appDir + QStringLiteral("Korvane_English.lng"));
    languages.registerFolder(appDir);
    TFrmAP001_001& w = show();
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Job Functions"));
    EXPECT_EQ(w.action(QStringLiteral("actAdicionar"))->text(), QStringLiteral("&Add"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbMemRequisitos"))->text(), QStringLiteral("Requirements"));
    languages.setCurrentLanguage(1046);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cadastro de Funções"));
    EXPECT_EQ(w.action(QStringLiteral("actAdicionar"))->text(), QStringLiteral("&Adicionar"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbMemRequisitos"))->text(), QStringLiteral("Requisitos"));
}
