// Two operators on one server database, each with his own desk (data module and windows), driven
// by keys and mouse as they would work: the same candidate edited on both, a record held by a
// long save elsewhere, and both adding candidates as fast as they can.

#include "candidate/CandidateWindow.h"
#include "consultations/ChangeLogWindow.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "maintenance/ConcurrentChangeDialog.h"
#include "persondata/PersonErasure.h"
#include "platform/db/Query.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DBGrid.h"
#include "schema/Operators.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>

using testing_support::FirebirdServer;

namespace {

QString str(const char* s) { return QString::fromUtf8(s); }

/// One operator's desk: his program folder, data module (logged in as him) and candidate window.
struct Desk {
    Desk(const QString& databaseName, const QString& user, const QString& password)
    {
        testing_support::writeProgramIni(appDir, databaseName);
        dataModule = std::make_unique<DataModule>(appDir, &services);
        loggedIn = dataModule->logIn(user, password);
    }
    AppContext context() { return AppContext{*dataModule, services, languages, appDir}; }
    CandidateWindow& open(int candidate)
    {
        window = std::make_unique<CandidateWindow>(context());
        window->SetCandidateKey(candidate);
        window->OpenCandidate();
        window->show();
        activate();
        return *window;
    }
    void activate()
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void type(const char* control, const QString& text)
    {
        activate();
        auto* edit = window->control<QLineEdit>(control);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void save()
    {
        activate();
        QTest::keyClick(window.get(), Qt::Key_F6, Qt::ControlModifier);
    }
    QString shown(const char* control) { return window->control<QLineEdit>(control)->text(); }

    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    testing_support::FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
    DataModule::Login loggedIn = DataModule::Login::Refused;
    std::unique_ptr<CandidateWindow> window;
};

/// What the conflict dialog showed, and the button clicked on it.
struct SeenDialog {
    bool shown = false;
    QString message;
    QStringList rows;  // "caption | saved | mine"
};

/// Answers the conflict dialog the desk's next step opens by a mouse click on the button `pick`
/// chooses, and tells what it showed.
void answerConflictWith(Desk& desk, SeenDialog& seen, std::function<QPushButton*(ConcurrentChangeDialog&)> pick)
{
    desk.services.onModal = [&seen, pick](QDialog& window) {
        auto* dialog = qobject_cast<ConcurrentChangeDialog*>(&window);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        seen.shown = true;
        seen.message = dialog->messageLabel()->text();
        if (QTableWidget* values = dialog->valuesTable())
            for (int r = 0; r < values->rowCount(); ++r)
                seen.rows << values->item(r, 0)->text() + QStringLiteral(" | ") + values->item(r, 1)->text()
                                 + QStringLiteral(" | ") + values->item(r, 2)->text();
        QPushButton* button = pick(*dialog);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return dialog->result();
    };
}

class TwoDesksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FirebirdServer::available())
            GTEST_SKIP() << "no Firebird server here (packages firebird3.0-server and firebird3.0-utils)";
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        name = server.databaseName(prepared.path());
        db::Connection administrator;
        administrator.setDatabaseName(name);
        administrator.setPassword(server.password());
        schema::addOperator(administrator, QStringLiteral("ana"), QStringLiteral("ana-123"), schema::OperatorRole::ReadWrite);
        schema::addOperator(administrator, QStringLiteral("beto"), QStringLiteral("beto-456"), schema::OperatorRole::ReadWrite);
        administrator.close();
        ana = std::make_unique<Desk>(name, QStringLiteral("ana"), QStringLiteral("ana-123"));
        beto = std::make_unique<Desk>(name, QStringLiteral("beto"), QStringLiteral("beto-456"));
        ASSERT_EQ(ana->loggedIn, DataModule::Login::ReadWrite);
        ASSERT_EQ(beto->loggedIn, DataModule::Login::ReadWrite);
    }
    void TearDown() override
    {
        ana.reset();
        beto.reset();
    }
    /// What is committed, read by the administrator on an attachment of his own.
    QVariant committed(const QString& sql)
    {
        db::Connection reader;
        reader.setDatabaseName(name);
        reader.setPassword(server.password());
        db::Transaction t(&reader);
        db::Query q(&reader, &t);
        q.setSql(sql);
        q.open();
        const QVariant value = q.eof() ? QVariant() : q.field(0).value();
        q.close();
        t.commit();
        return value;
    }
    QString committedText(const QString& sql) { return committed(sql).toString().trimmed(); }

    FirebirdServer server;
    testing_support::TestDatabase prepared{10};
    QString name;
    std::unique_ptr<Desk> ana, beto;
};

TEST_F(TwoDesksTest, TheSecondSaveOfOneCandidateIsToldWhoChangedItAndTheOperatorDecides)
{
    const QString city = committedText(QStringLiteral("select SCIDADE from TCANDIDATO where DWCANDIDATO = 3"));
    ana->open(3);
    beto->open(3);

    // Beto changes the name and saves; Ana, who opened the candidate before, changes the city.
    beto->type("EdtDescricao", QStringLiteral("Nome Do Beto"));
    beto->save();
    ASSERT_EQ(committedText(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 3")), QStringLiteral("Nome Do Beto"));
    const QString originalName = ana->shown("EdtDescricao");
    ana->type("EdCidade", QStringLiteral("Pelotas"));
    SeenDialog seen;
    answerConflictWith(*ana, seen, [](ConcurrentChangeDialog& d) { return d.keepEditingButton(); });
    ana->save();
    ASSERT_TRUE(seen.shown) << "Ana's save wrote over Beto's change without a word";
    EXPECT_TRUE(seen.message.startsWith(QStringLiteral("Este candidato foi alterado por BETO às ")));
    EXPECT_TRUE(seen.message.endsWith(str(", depois que você o abriu."))) << seen.message.toStdString();
    EXPECT_EQ(seen.rows, QStringList(QStringLiteral("Nome | Nome Do Beto | ") + originalName));
    // Going on editing: nothing written, her city still on the screen, and the row not held.
    EXPECT_EQ(ana->window->dataSet().state(), db::DataSet::State::Edit);
    EXPECT_EQ(ana->shown("EdCidade"), QStringLiteral("Pelotas"));
    EXPECT_EQ(committedText(QStringLiteral("select SCIDADE from TCANDIDATO where DWCANDIDATO = 3")), city);

    // She saves her values after all: her screen wins, knowingly.
    SeenDialog again;
    answerConflictWith(*ana, again, [](ConcurrentChangeDialog& d) { return d.keepMineButton(); });
    ana->save();
    ASSERT_TRUE(again.shown);
    EXPECT_EQ(ana->window->dataSet().state(), db::DataSet::State::Browse);
    EXPECT_EQ(committedText(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 3")), originalName);
    EXPECT_EQ(committedText(QStringLiteral("select SCIDADE from TCANDIDATO where DWCANDIDATO = 3")), QStringLiteral("Pelotas"));
    EXPECT_EQ(committedText(QStringLiteral("select first 1 SOPERADOR from TLOGALTERACAO where STABELA = 'TCANDIDATO' "
                                           "and SCHAVE = '3' order by DWLOG desc")),
              QStringLiteral("ANA"));

    // Now Beto, whose screen still shows his name and the old city, changes the phone: told
    // of Ana's change, he takes the saved values and loses only his unsaved edit.
    beto->type("EdCidade", QStringLiteral("Canoas"));
    SeenDialog third;
    answerConflictWith(*beto, third, [](ConcurrentChangeDialog& d) { return d.takeSavedButton(); });
    beto->save();
    ASSERT_TRUE(third.shown);
    EXPECT_TRUE(third.message.contains(QStringLiteral("por ANA"))) << third.message.toStdString();
    EXPECT_EQ(beto->window->dataSet().state(), db::DataSet::State::Browse);
    EXPECT_EQ(beto->shown("EdtDescricao"), originalName);
    EXPECT_EQ(beto->shown("EdCidade"), QStringLiteral("Pelotas"));
    EXPECT_EQ(committedText(QStringLiteral("select SCIDADE from TCANDIDATO where DWCANDIDATO = 3")), QStringLiteral("Pelotas"));

    // Having taken them, his next change is no conflict.
    beto->type("EdCidade", QStringLiteral("Canoas"));
    beto->save();
    EXPECT_EQ(committedText(QStringLiteral("select SCIDADE from TCANDIDATO where DWCANDIDATO = 3")), QStringLiteral("Canoas"));
    EXPECT_TRUE(beto->services.messages.isEmpty()) << beto->services.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TwoDesksTest, ARecordHeldElsewhereEndsTheWaitWithAMessageAndKeepsTheEdit)
{
    ana->dataModule->transaction.setLockTimeout(1);
    ana->open(4);
    // A long piece of work on another desk holds the candidate's row, uncommitted.
    db::Connection other;
    other.setDatabaseName(name);
    other.setUserName(QStringLiteral("beto"));
    other.setPassword(QStringLiteral("beto-456"));
    other.setRole(QStringLiteral("KORVANE_OPERADOR"));
    db::Transaction holding(&other);
    db::Query hold(&other, &holding);
    hold.setSql(QStringLiteral("update TCANDIDATO set SNOME = 'Em Uso' where DWCANDIDATO = 4"));
    hold.execSql();

    ana->type("EdCidade", QStringLiteral("Pelotas"));
    QElapsedTimer waited;
    waited.start();
    ana->save();
    EXPECT_LT(waited.elapsed(), 8000) << "the window froze while the record was held";
    ASSERT_EQ(ana->services.errors.size(), 1);
    EXPECT_TRUE(ana->services.errors.front().startsWith(QStringLiteral("Another operator is changing this same record"))) << ana->services.errors.front().toStdString();
    EXPECT_EQ(ana->window->dataSet().state(), db::DataSet::State::Edit);
    EXPECT_EQ(ana->shown("EdCidade"), QStringLiteral("Pelotas"));

    // Once the other desk's work is committed, her next save is told of its change.
    holding.commit();
    SeenDialog seen;
    answerConflictWith(*ana, seen, [](ConcurrentChangeDialog& d) { return d.keepMineButton(); });
    ana->save();
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.message.contains(QStringLiteral("por BETO"))) << seen.message.toStdString();
    EXPECT_EQ(committedText(QStringLiteral("select SCIDADE from TCANDIDATO where DWCANDIDATO = 4")), QStringLiteral("Pelotas"));
}

// Both desks add candidates as fast as they can, each number from the program's counter: no
// number twice, and none skipped (nothing is rolled back here).
TEST_F(TwoDesksTest, CandidatesAddedOnTwoDesksAtOnceTakeUniqueNumbersWithoutGaps)
{
    const int seconds = qEnvironmentVariableIntValue("KORVANE_COUNTER_RACE_SECONDS") > 0
        ? qEnvironmentVariableIntValue("KORVANE_COUNTER_RACE_SECONDS") : 3;
    const int before = committed(QStringLiteral("select count(*) from TCANDIDATO")).toInt();
    std::vector<int> keys[2];
    QString failures[2];
    const auto addAsFastAsPossible = [&](int desk, const QString& user, const QString& password) {
        try {
            QTemporaryDir dir;
            testing_support::writeProgramIni(dir.path() + QLatin1Char('/'), name);
            DataModule dataModule(dir.path() + QLatin1Char('/'), nullptr);
            if (dataModule.logIn(user, password) != DataModule::Login::ReadWrite)
                throw std::runtime_error("login refused");
            std::unique_ptr<db::Query> insert = dataModule.newQuery();
            insert->setSql(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (:K, :N)"));
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < seconds * 1000) {
                const int key = dataModule.nextCounter(QStringLiteral("TCANDIDATO"));
                insert->paramByName(QStringLiteral("K")).setAsInteger(key);
                insert->paramByName(QStringLiteral("N")).setAsString(user + QString::number(key));
                insert->execSql();
                dataModule.transaction.commitRetaining();
                keys[desk].push_back(key);
            }
            insert->close();
        } catch (const std::exception& e) {
            failures[desk] = QString::fromUtf8(e.what());
        }
    };
    std::thread first(addAsFastAsPossible, 0, QStringLiteral("ana"), QStringLiteral("ana-123"));
    std::thread second(addAsFastAsPossible, 1, QStringLiteral("beto"), QStringLiteral("beto-456"));
    first.join();
    second.join();
    ASSERT_TRUE(failures[0].isEmpty()) << failures[0].toStdString();
    ASSERT_TRUE(failures[1].isEmpty()) << failures[1].toStdString();
    ASSERT_GT(keys[0].size(), 10u);
    ASSERT_GT(keys[1].size(), 10u);
    std::set<int> all(keys[0].begin(), keys[0].end());
    all.insert(keys[1].begin(), keys[1].end());
    EXPECT_EQ(all.size(), keys[0].size() + keys[1].size()) << "a number was handed out twice";
    EXPECT_EQ(*all.rbegin() - *all.begin() + 1, int(all.size())) << "numbers were skipped";
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO")).toInt(), before + int(all.size()));
    std::printf("[ counter race ] %d s: %zu + %zu candidates added, numbers %d to %d\n", seconds, keys[0].size(),
                keys[1].size(), *all.begin(), *all.rbegin());
}

} // namespace

namespace {

// The manager looks up who changed what: by candidate (code or part of the name) and by operator.
TEST_F(TwoDesksTest, TheChangeLogShowsEachOperatorsChangesByCandidateAndByOperator)
{
    ana->open(3);
    ana->type("EdCidade", QStringLiteral("Pelotas"));
    ana->save();
    beto->open(5);
    beto->type("EdCidade", QStringLiteral("Canoas"));
    beto->save();
    const QString betosCandidate = beto->shown("EdtDescricao");
    beto->window->close();

    QList<int> opened;
    CandidateOpeners openers;
    openers.openCandidate = [&opened](QWidget*, int key) { opened << key; };
    ChangeLogWindow log(ana->context(), openers);
    log.show();
    log.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&log));
    const auto rows = [&log] {
        QStringList shown;
        db::DataSet& entries = log.entries();
        for (entries.first(); !entries.eof(); entries.next())
            shown << entries.fieldByName(QStringLiteral("SOPERADOR")).asString().trimmed() + QLatin1Char(' ')
                         + entries.fieldByName(QStringLiteral("OPERACAO")).asString() + QLatin1Char(' ')
                         + entries.fieldByName(QStringLiteral("REGISTRO")).asString() + QLatin1Char(' ')
                         + entries.fieldByName(QStringLiteral("DWCANDIDATO")).asString();
        entries.first();
        return shown;
    };

    // By candidate code, typed and run with Enter.
    log.candidateEdit()->setFocus();
    QTest::keyClicks(log.candidateEdit(), QStringLiteral("3"));
    QTest::keyClick(log.candidateEdit(), Qt::Key_Return);
    QStringList shown = rows();
    ASSERT_FALSE(shown.isEmpty());
    // The demonstration base starts with an empty log: Ana's change is the one row.
    EXPECT_EQ(shown, QStringList{str("ANA Alteração Candidato 3")});
    EXPECT_EQ(log.statusText(), str("1 alteração"));

    // By part of the name.
    log.candidateEdit()->selectAll();
    QTest::keyClicks(log.candidateEdit(), betosCandidate.left(6).toLower());
    QTest::mouseClick(log.runButton(), Qt::LeftButton);
    shown = rows();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), str("BETO Alteração Candidato 5"));
    EXPECT_EQ(shown.filter(QRegularExpression(QStringLiteral(" 5$"))).size(), shown.size());

    // By operator, chosen from the list with the keys, any candidate.
    log.candidateEdit()->selectAll();
    QTest::keyClick(log.candidateEdit(), Qt::Key_Delete);
    log.operatorBox()->setFocus();
    ASSERT_GE(log.operatorBox()->findText(QStringLiteral("BETO")), 1);
    while (log.operatorBox()->currentText() != QStringLiteral("BETO"))
        QTest::keyClick(log.operatorBox(), Qt::Key_Down);
    QTest::mouseClick(log.runButton(), Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList(str("BETO Alteração Candidato 5")));

    // A double click on the row opens its candidate.
    ui::DBGrid* grid = log.grid();
    const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(opened, QList<int>{5});

    // A deleted candidate's rows keep his code only, and say so.
    {
        db::Connection administrator;
        administrator.setDatabaseName(name);
        administrator.setPassword(server.password());
        db::Transaction t(&administrator);
        db::Query remove(&administrator, &t);
        for (const char* table : {"TCANDIDATOCURSO", "TCANDIDATOEMPREGO", "TCANDIDATOFUNCAO", "TCANDIDATOAVALIACAO",
                                  "TCANDIDATOINFDIN", "TVAGACANDIDATO", "TCANDIDATO"}) {
            remove.setSql(QStringLiteral("delete from %1 where DWCANDIDATO = 5").arg(QString::fromLatin1(table)));
            remove.execSql();
        }
        t.commit();
    }
    log.operatorBox()->setCurrentIndex(0);
    log.candidateEdit()->setFocus();
    QTest::keyClicks(log.candidateEdit(), QStringLiteral("5"));
    QTest::keyClick(log.candidateEdit(), Qt::Key_Return);
    ASSERT_FALSE(log.entries().isEmpty());
    EXPECT_EQ(log.entries().fieldByName(QStringLiteral("CANDIDATO")).asString(), str("(excluído)"));
    EXPECT_EQ(log.entries().fieldByName(QStringLiteral("OPERACAO")).asString(), str("Exclusão"));
    QTest::mouseClick(log.openCandidateButton(), Qt::LeftButton);
    EXPECT_EQ(ana->services.messages, QStringList(str("Este candidato foi excluído.")));
    EXPECT_EQ(opened, QList<int>{5});

    // A period without changes shows none; one that ends before it starts is refused.
    log.toEdit()->setDate(QDate::currentDate().addDays(-10));
    log.fromEdit()->setDate(QDate::currentDate().addDays(-20));
    QTest::mouseClick(log.runButton(), Qt::LeftButton);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(log.openCandidateButton()->isEnabled());
    log.fromEdit()->setDate(QDate::currentDate().addDays(-5));
    QTest::mouseClick(log.runButton(), Qt::LeftButton);
    EXPECT_EQ(ana->services.messages.last(), str("A data inicial é posterior à final."));
}

// An operator erases a person with her role's rights alone, on the server: the record names her,
// and the change log keeps who did what without the keys that describe him.
TEST_F(TwoDesksTest, AnOperatorErasesAPersonWithHerRolesRights)
{
    {
        // Beto records a job of his: its key in the change log names a former employer.
        db::Transaction t(&beto->dataModule->connection);
        t.start();
        db::Query job(&beto->dataModule->connection, &t);
        job.setSql(QStringLiteral("insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA) values (4, 'Loja do Servidor', '2020-02-02')"));
        job.execSql();
        t.commit();
    }
    ASSERT_EQ(committedText(QStringLiteral("select count(*) from TLOGALTERACAO where DWCANDIDATO = 4 and SCHAVE containing 'Loja do Servidor'")),
              QStringLiteral("1"));
    persondata::PersonErasure erasure(ana->dataModule->connection, persondata::Places::ofProgram(ana->appDir));
    const auto outcomes = erasure.erase({4}, persondata::ErasureReason::Request);
    ASSERT_EQ(outcomes.size(), 1u);
    const QString left = committedText(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = 4"));
    EXPECT_TRUE(left.isEmpty() || left == persondata::anonymousName()) << left.toStdString();
    EXPECT_EQ(committedText(QStringLiteral("select SOPERADOR from TEXCLUSAOTITULAR where DWCANDIDATO = 4")), QStringLiteral("ANA"));
    EXPECT_EQ(committedText(QStringLiteral("select count(*) from TLOGALTERACAO where DWCANDIDATO = 4 "
                                           "and STABELA = 'TCANDIDATOEMPREGO' and SCHAVE is not null")),
              QStringLiteral("0"));
    EXPECT_EQ(committedText(QStringLiteral("select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 4")), QStringLiteral("0"));
}

} // namespace
