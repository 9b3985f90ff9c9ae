// The operator's login to a database on a private Firebird server, typed as an operator types it.

#include "candidate/CandidateWindow.h"
#include "catalogs/FunctionsWindow.h"
#include "consultations/CvCleanupWindow.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "core/LoginDialog.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ini/IniFile.h"
#include "platform/secrets/SecretStore.h"
#include "schema/Operators.h"
#include "search/CandidateFilterWindow.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"
#include "ui_CandidateFilterWindow.h"
#include "ui_EvaluationListingWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::FirebirdServer;

namespace {

// Each test gets a running Firebird server and a prepared database holding two operators, ana with
// the read-write role and bia read-only, plus a program folder whose ini names the served
// database.
class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped rather than failed where no server can run, and the message names
        // the packages that provide one.
        if (!FirebirdServer::available())
            GTEST_SKIP() << "no Firebird server here (packages firebird3.0-server and firebird3.0-utils)";
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // The server gives the name under which it serves the prepared file. That name is used by
        // the administrator connection and is also written to the ini.
        name = server.databaseName(prepared.path());
        db::Connection administrator;
        administrator.setDatabaseName(name);
        administrator.setPassword(server.password());
        schema::addOperator(administrator, QStringLiteral("ana"), QStringLiteral("ana-123"), schema::OperatorRole::ReadWrite);
        schema::addOperator(administrator, QStringLiteral("bia"), QStringLiteral("bia-456"), schema::OperatorRole::ReadOnly);
        // The administrator connection is closed before the data module exists, so both operators
        // are already stored when any login runs.
        administrator.close();
        testing_support::writeProgramIni(appDir, name);
        dataModule = std::make_unique<DataModule>(appDir, &services);
    }
    AppContext context() { return AppContext{*dataModule, services, languages, appDir}; }
    /// Types into a field as the operator does: its text chosen, then the keys.
    static void type(QLineEdit* edit, const QString& text)
    {
        // Selecting the whole text before the keys makes the typed text replace what the field
        // already holds, as on a second try.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void showActive(QWidget& w)
    {
        w.show();
        w.activateWindow();
        // Keys and clicks are sent only after the window is active, so later focus checks such as
        // hasFocus mean something.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The whole ini is read as text, so a check can look for a value anywhere in it, including a
    // password that must be absent.
    QString ini() const { return QString::fromUtf8(testing_support::readFile(appDir + QStringLiteral("AP001.INI"))); }

    FirebirdServer server;
    testing_support::TestDatabase prepared;
    QString name;
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    testing_support::FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
};

TEST_F(LoginDialogTest, AWrongPasswordIsToldAndTheRightOneLogsInWithTheOperatorsRole)
{
    // Nobody has logged in yet, so the module reports that a login is needed.
    EXPECT_TRUE(dataModule->needsLogin());
    {
        LoginDialog login(context());
        showActive(login);
        EXPECT_TRUE(login.nameEdit()->text().isEmpty());
        type(login.nameEdit(), QStringLiteral("ana"));
        type(login.passwordEdit(), QStringLiteral("errada"));
        // Return in the password field submits the login. A wrong password keeps the dialog open,
        // shows the message and empties the password field, which is why the next keyClicks need
        // no selection first.
        QTest::keyClick(login.passwordEdit(), Qt::Key_Return);
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.message(), QStringLiteral("Nome ou senha incorretos."));
        EXPECT_TRUE(login.passwordEdit()->text().isEmpty());
        QTest::keyClicks(login.passwordEdit(), QStringLiteral("ana-123"));
        QTest::keyClick(login.passwordEdit(), Qt::Key_Return);
        EXPECT_EQ(login.result(), QDialog::Accepted);
    }
    // The role comes from the operator who logged in: ana is read-write.
    EXPECT_FALSE(dataModule->isReadOnly());
    EXPECT_TRUE(ini().contains(QStringLiteral("Operador=ana")));
    EXPECT_FALSE(ini().contains(QStringLiteral("ana-123"))) << "a password is never written to a file";

    // The next time the name is there, and the password is asked for.
    LoginDialog again(context());
    showActive(again);
    // The name saved by the first login is filled in again, and focus goes straight to the
    // password.
    EXPECT_EQ(again.nameEdit()->text(), QStringLiteral("ana"));
    EXPECT_TRUE(again.passwordEdit()->hasFocus());
    // Without a secret store in the session nothing could keep the password: no box offers it.
    EXPECT_EQ(again.rememberBox()->isVisible(), secrets::SecretStore(QStringLiteral("Korvane")).available());
    // This time it is bia, the read-only operator, submitted with the button instead of Return,
    // and the module's role follows the new login.
    type(again.nameEdit(), QStringLiteral("bia"));
    type(again.passwordEdit(), QStringLiteral("bia-456"));
    QTest::mouseClick(again.loginButton(), Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(dataModule->isReadOnly());
}

TEST_F(LoginDialogTest, AnEmptyNameIsAskedForAndCancelLeavesTheDatabaseAlone)
{
    LoginDialog login(context());
    showActive(login);
    // A click with an empty name keeps the dialog open, shows the request and puts focus back on
    // the name.
    QTest::mouseClick(login.loginButton(), Qt::LeftButton);
    EXPECT_EQ(login.message(), QStringLiteral("Informe o nome do operador."));
    EXPECT_TRUE(login.nameEdit()->hasFocus());
    // Escape rejects the dialog, and the connection stays closed because no login ever ran.
    QTest::keyClick(&login, Qt::Key_Escape);
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(dataModule->connection.isOpen());
}

// A read-only operator sees the records; typing starts no edit, the writing buttons are off, and
// their keys say why.
TEST_F(LoginDialogTest, AReadOnlyOperatorSeesTheRecordsAndIsToldWhyHeCannotWrite)
{
    // Logging in straight through the module skips the dialog and returns the role that was
    // granted.
    ASSERT_EQ(dataModule->logIn(QStringLiteral("bia"), QStringLiteral("bia-456")), DataModule::Login::ReadOnly);
    FunctionsWindow window(context());
    showActive(window);
    auto* description = window.findChild<QLineEdit*>(QStringLiteral("EdtDescricao"));
    ASSERT_NE(description, nullptr);
    // The adding, confirming and deleting buttons are off, while leaving stays on.
    EXPECT_FALSE(window.toolButton(QStringLiteral("actAdicionar"))->isEnabled());
    EXPECT_FALSE(window.toolButton(QStringLiteral("actConfirmar"))->isEnabled());
    EXPECT_FALSE(window.toolButton(QStringLiteral("actApagar"))->isEnabled());
    EXPECT_TRUE(window.toolButton(QStringLiteral("actSair"))->isEnabled());
    // Each of these two key presses adds one copy of the read-only message, so the list must hold
    // that text twice.
    QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(services.messages,
              QStringList(2, QStringLiteral("Você entrou como operador de consulta: pode ver todos os registros, mas não gravar.")));
    description->setFocus();
    // Typing into the field starts no edit, so the data set stays in Browse.
    QTest::keyClicks(description, QStringLiteral("X"));
    EXPECT_EQ(window.dataSet().state(), db::DataSet::State::Browse);
    window.close();
}

// Outside the record windows as well: the buttons that would write are off, and stay off when
// their window enables them by its own state.
TEST_F(LoginDialogTest, AReadOnlyOperatorFindsTheWritingButtonsOfEveryWindowOff)
{
    ASSERT_EQ(dataModule->logIn(QStringLiteral("bia"), QStringLiteral("bia-456")), DataModule::Login::ReadOnly);
    {
        CandidateFilterWindow filter(context(), CandidateOpeners{});
        showActive(filter);
        QToolButton* link = filter.form().linkVacancyButton;
        EXPECT_FALSE(link->isEnabled());
        // Enabling the button by hand does not take: it reads disabled right afterwards, and its
        // tooltip gives the reason.
        link->setEnabled(true);
        EXPECT_FALSE(link->isEnabled());
        EXPECT_EQ(link->toolTip(), QStringLiteral("Você entrou como operador de consulta: pode ver todos os registros, mas não gravar."));
    }
    {
        CvCleanupWindow cleanup(context(), CandidateOpeners{});
        showActive(cleanup);
        // Running the cleanup does not turn the delete button on, and a click on it asks no
        // question.
        QTest::mouseClick(cleanup.form().runButton, Qt::LeftButton);
        EXPECT_FALSE(cleanup.form().deleteButton->isEnabled());
        QTest::mouseClick(cleanup.form().deleteButton, Qt::LeftButton);
        EXPECT_TRUE(services.questions.isEmpty());
    }
    {
        CandidateWindow candidate(context());
        // The candidate is opened by key before the window is shown, so its schooling and
        // selection buttons reflect a loaded record.
        candidate.SetCandidateKey(3);
        candidate.OpenCandidate();
        showActive(candidate);
        for (const char* name : {"addSchoolingButton", "editSchoolingButton", "deleteSchoolingButton", "addSelectionButton"}) {
            auto* button = candidate.findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_FALSE(button->isEnabled()) << name;
        }
        // Recomputing the actions keeps the read-only state: the action behind adding schooling
        // stays off as well.
        candidate.updateActions();
        EXPECT_FALSE(candidate.findChild<QAction*>(QStringLiteral("ActAddFormacaoEscolar"))->isEnabled());
        candidate.close();
    }
}

} // namespace
