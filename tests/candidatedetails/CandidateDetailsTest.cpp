/*
 * Tests the candidate window's detail pages and the four detail dialogs (schooling, employment,
 * desired function, evaluation) against a database seeded with candidate 900 and its sub-records.
 * The fixture's constructor inserts the rows, and the helpers drive widgets with QTest clicks and
 * keys the way an operator would. The checks then read stored data back through committed() and
 * count(). The tests also read the `services` lists of messages, questions, errors and modal
 * window names, queue answers for questions, and set `services.onModal` before the click that
 * opens a modal dialog, so the lambda acts inside that dialog and returns its result. A
 * parameterised suite runs one cancel-and-close script over all four dialogs.
 */
#include "candidate/CandidateDetailPages.h"
#include "candidate/CandidateWindow.h"
#include "candidatedetails/DesiredFunctionDialog.h"
#include "candidatedetails/EmploymentDialog.h"
#include "candidatedetails/EvaluationDialog.h"
#include "candidatedetails/SchoolingDialog.h"
#include "catalogs/FunctionsWindow.h"
#include "maintenance/CodeListEditor.h"
#include "merge/DocumentMergeDialog.h"
#include "platform/db/Field.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DetailPage.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "vacancies/SelectionProcessDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

using ui::Answer;
using State = db::DataSet::State;

namespace {
// Converts a UTF-8 literal to a QString. The SQL and the expected texts hold accented characters
// such as "Formação", which Latin-1 conversion would turn into wrong characters.
QString str(const char* s) { return QString::fromUtf8(s); }
} // namespace

/// One candidate (900) with a small set of sub-records of every kind, all committed.
class CandidateDetailsTest : public MaintenanceFixture {
protected:
    // Each test starts from this seed, and later counts depend on it. Candidate 900 has two
    // schooling rows, two jobs, one desired function (900), two evaluations and two vacancy
    // entries. Schooling row 90002 has grade 9 and no start date. Job "Metalúrgica Sul" has a null
    // leaving reason. Vacancy 901 has no status.
    CandidateDetailsTest()
    {
        // Runs the statements one by one through the fixture's database, in the listed order. Rows
        // that refer to a course, function, pre-test, company or status come after the rows they
        // refer to.
        for (const char* sql : {
                 "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (900, 'Clara Nunes')",
                 "insert into TCURSOS (DWCURSOS, SNOMECURSO) values (900, 'Solda Subaquática')",
                 "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (900, 'Soldador')",
                 "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (901, 'Torneiro')",
                 "insert into TPRETESTE (WPRETESTE, SDESCRPRETESE, SPATHARQUIVO) values (900, 'Lógica', '/modelos/logica.rtf')",
                 "insert into TPRETESTE (WPRETESTE, SDESCRPRETESE) values (901, 'Oral')",
                 "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DTINICIO, DWCURSO) "
                 "values (90001, 900, 'Escola Estadual', 1, 1, '2001-02-01', null)",
                 "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DWCURSO) "
                 "values (90002, 900, 'Senac', 9, 3, 900)",
                 "insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, SCARGO, BYMOTIVOSAIDA) "
                 "values (900, 'Metalúrgica Sul', '2010-03-01', 'Soldadora', null)",
                 "insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, DTSAIDA, SCARGO, BYMOTIVOSAIDA) "
                 "values (900, 'Aços Norte', '2015-06-01', '2018-01-31', 'Encarregada', 3)",
                 "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (900, 900)",
                 "insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, MAVALIACAO, WFUNCIONARIO, WPRETESTE, BYRESULTADO) "
                 "values (900, 2, '2026-01-10', 'Boa lógica', 1, 900, 1)",
                 "insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, MAVALIACAO, WFUNCIONARIO, WPRETESTE) "
                 "values (900, 1, '2026-01-12', 'Comunicativa', 1, 901)",
                 "insert into TEMPRESA (DWEMPRESA, SNOMEFANTASIA) values (900, 'Cliente')",
                 "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA) values (900, 'Soldador MIG', 900)",
                 "insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA) values (901, 'Montador', 900)",
                 "insert into TVAGACANDSTATUS (BYSTATUS, SDESCRSTATUS) values (90, 'Entrevistado')",
                 "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, DTSELECAO, BYSTATUS) values (900, 900, '2026-02-01', 90)",
                 "insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, DTSELECAO) values (901, 900, '2026-01-20')"})
            database.exec(str(sql));
    }

    // Builds a fresh window and assigns it to `window`, which destroys any earlier one. A key of 0
    // skips SetCandidateKey and OpenCandidate, so the window shows no stored candidate;
    // WithoutAStoredCandidateThePageActionsDoNothing relies on this. Waiting until the window is
    // active makes later clicks and keys reach it.
    CandidateWindow& showCandidate(int key)
    {
        window = std::make_unique<CandidateWindow>(context());
        if (key) {
            window->SetCandidateKey(key);
            window->OpenCandidate();
        }
        window->resize(900, 520);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // Clicks the tab's centre on the tab bar, as an operator would, rather than setting the index.
    // The ASSERT_EQ inside this void helper only returns from the helper; the calling test goes on
    // with a failure recorded.
    void clickTab(int page)
    {
        QTabBar* bar = window->pageControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        ASSERT_EQ(window->pageControl()->currentIndex(), page);
    }
    // The tests pass the same number here and to clickTab, e.g. clickTab(5) followed by page(5).
    ui::DetailPage* page(int index) { return window->detailPages()->page(index); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Finds the tool button by its action name, e.g. "actConfirmar", and clicks its centre.
    static void clickTool(RecordWindow& d, const char* action) { click(d.toolButton(QString::fromLatin1(action))); }
    /// What a double click on a grid row sends: a press and a release, then the double click.
    static void doubleClick(ui::DBGrid* grid, int row)
    {
        // Aims at the centre of the row's second cell. The first click makes that row current, so
        // the double click then acts on it; on page 3, row 1 is "Aços Norte".
        const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    /// The texts of a page's grid, a row per line, cells separated by "|".
    QStringList gridRows(int index)
    {
        QAbstractItemModel* m = page(index)->grid()->model();
        // The model may hand out rows in batches, so this fetches until nothing is left; otherwise
        // rowCount could miss rows and the row lists would come out short.
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    QStringList gridTitles(int index)
    {
        // Reads the horizontal header text of each column in model order. The language test
        // compares these titles in Portuguese and in English.
        QAbstractItemModel* m = page(index)->grid()->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        return titles;
    }
    static void choose(QComboBox* box, const QString& text)
    {
        // Moves by keys rather than by setting the index, so the box changes as it would for an
        // operator. Home goes to the first item, then Down steps until the text matches. The loop
        // is bounded by count(), so an absent text ends the loop and fails the ASSERT instead of
        // looping forever.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; box->currentText() != text && i < box->count(); ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
    static void type(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        // Only a QLineEdit gets its text selected so the typed text replaces it. Other widgets,
        // such as a date editor or the evaluation memo, receive the keys at the cursor. This is
        // why change() clears the memo with Ctrl+A itself.
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        QTest::keyClicks(edit, text);
    }
    template <typename T = QWidget>
    static T* child(QWidget* w, const char* name)
    {
        // A missing child is reported with its name through EXPECT, which does not stop the test,
        // and null is still returned to the caller.
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Reads the first value of a query over committed data as an integer. Besides counts, it also
    // reads single codes such as BYSTATUS and BYRESULTADO.
    int count(const char* sql) { return committed(str(sql)).toInt(); }

    // Owns the window shown by showCandidate. Tests reset it to destroy the window before they
    // build dialogs of their own.
    std::unique_ptr<CandidateWindow> window;
};

// ---------------------------------------------------------------- the dialogs

TEST_F(CandidateDetailsTest, SchoolingChecksInOrderAndASecondEditInTheSameOpeningUpdatesTheStoredRow)
{
    // The dialog is built for candidate 900. Its data set is opened before it is shown, and it is
    // not run as a modal.
    SchoolingDialog d(context(), 900);
    d.dataSet().open();
    d.show();
    clickTool(d, "actAdicionar");
    EXPECT_EQ(d.windowTitle(), str("Formação Escolar"));
    EXPECT_FALSE(d.toolButton(QStringLiteral("actApagar"))->isVisible());
    EXPECT_FALSE(d.toolButton(QStringLiteral("ActLocalizar"))->isVisible());
    EXPECT_EQ(d.dataSet().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 900);
    // Each Confirmar reports only the first empty required field, in a fixed order: entity, then
    // grade, then situation. Three confirms with one field filled in between give the three
    // messages below, one each.
    clickTool(d, "actConfirmar");
    type(child(&d, "dbEntidade"), QStringLiteral("Fatec"));
    clickTool(d, "actConfirmar");
    choose(child<QComboBox>(&d, "RxDBcbGrau"), str("Graduação"));
    clickTool(d, "actConfirmar");
    EXPECT_EQ(services.messages, (QStringList{str("É necessário preencher o campo Entdidade!"), str("É necessário preencher o campo Grau/Tipo!"),
                                              str("É necessário preencher o campo Situação!")}));
    EXPECT_EQ(d.dataSet().state(), State::Insert);
    // The seed already had 2 rows, and a failed check stores nothing, so the count is still 2.
    EXPECT_EQ(count("select count(*) from TCANDIDATOCURSO where DWCANDIDATO = 900"), 2);

    choose(child<QComboBox>(&d, "RxDBcbSituacao"), str("Cursando"));
    choose(child<QComboBox>(&d, "courseCombo"), str("Solda Subaquática"));
    // The date is typed as day, month and year digits: "01022024" becomes 2024-02-01.
    type(child(&d, "startDateEdit"), QStringLiteral("01022024"));
    clickTool(d, "actConfirmar");
    ASSERT_EQ(d.dataSet().state(), State::Browse) << services.errors.join(QLatin1Char('\n')).toStdString();
    // savedCounter gives the DWCONTADOR the save produced. The row is then read back by that
    // counter. "Graduação" is stored as grade 4 and "Cursando" as situation 3.
    const int stored = d.savedCounter().toInt();
    EXPECT_GT(stored, 0);
    EXPECT_EQ(committed(QStringLiteral("select SENTIDADE || '|' || BYGRAUINSTRUCAO || '|' || BYSITUACAO || '|' || DTINICIO || '|' || DWCURSO "
                                       "from TCANDIDATOCURSO where DWCONTADOR = %1 and DWCANDIDATO = 900").arg(stored)).toString(),
              QStringLiteral("Fatec|4|3|2024-02-01|900"));

    // Edited again before closing: the same stored row changes, no second row appears.
    type(child(&d, "dbEntidade"), QStringLiteral("Fatec Sorocaba"));
    // This save updates the row just stored, not a new one: 2 seeded rows plus 1 saved row gives
    // the count of 3 below.
    clickTool(d, "actConfirmar");
    EXPECT_EQ(d.dataSet().state(), State::Browse);
    EXPECT_EQ(committed(QStringLiteral("select SENTIDADE from TCANDIDATOCURSO where DWCONTADOR = %1").arg(stored)).toString(), QStringLiteral("Fatec Sorocaba"));
    EXPECT_EQ(count("select count(*) from TCANDIDATOCURSO where DWCANDIDATO = 900"), 3);

    // A second row in the same opening gets the candidate and the defaults again.
    clickTool(d, "actAdicionar");
    EXPECT_EQ(d.dataSet().state(), State::Insert);
    EXPECT_EQ(d.dataSet().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 900);
    // A new row starts with counter 0 until it is saved; only the candidate key is filled in
    // again.
    EXPECT_EQ(d.dataSet().fieldByName(QStringLiteral("DWCONTADOR")).asInteger(), 0);
}

// Employment also checks fields in order: company first, then admission date, one message per
// Confirmar.
TEST_F(CandidateDetailsTest, EmploymentChecksStoresNotMentionedAsNullAndANewEntryDateMovesTheRow)
{
    {
        // The block ends this dialog's life before a second dialog opens on a stored row.
        EmploymentDialog d(context(), 900);
        d.dataSet().open();
        d.show();
        clickTool(d, "actAdicionar");
        clickTool(d, "actConfirmar");
        type(child(&d, "dbEmpresa"), QStringLiteral("Forja Leste"));
        clickTool(d, "actConfirmar");
        EXPECT_EQ(services.messages, (QStringList{str("É necessário preencher o campo Empresa!"), str("É necessário preencher o campo Data Admissão!")}));
        type(child(&d, "DBDataAdmissao"), QStringLiteral("01032020"));
        // "Não Mencionado" is an item of the reason box but is stored as null, as the query's `is
        // null` checks.
        choose(child<QComboBox>(&d, "leavingReasonCombo"), str("Não Mencionado"));
        clickTool(d, "actConfirmar");
        EXPECT_EQ(d.dataSet().state(), State::Browse);
        EXPECT_EQ(count("select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 900 and SNOMEEMPRESA = 'Forja Leste' "
                        "and DTENTRADA = '2020-03-01' and BYMOTIVOSAIDA is null"),
                  1);
    }
    // A stored null reason shows "Não Mencionado"; a new entry date moves the stored row.
    EmploymentDialog d(context(), 900);
    // The stored row is keyed by candidate, company and entry date. Changing the date from
    // 2010-03-01 to 2010-03-02 leaves no row at the old date, and the row at the new date keeps
    // its job title "Soldadora".
    d.SetRecordKey(900, str("Metalúrgica Sul"), QDate(2010, 3, 1));
    d.dataSet().open();
    d.show();
    EXPECT_EQ(child<QComboBox>(&d, "leavingReasonCombo")->currentText(), str("Não Mencionado"));
    EXPECT_EQ(child<QLabel>(&d, "candidateCode")->text(), QStringLiteral("900"));
    type(child(&d, "DBDataAdmissao"), QStringLiteral("02032010"));
    clickTool(d, "actConfirmar");
    EXPECT_EQ(count("select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 900 and DTENTRADA = '2010-03-01'"), 0);
    EXPECT_EQ(committed(str("select SCARGO from TCANDIDATOEMPREGO where DWCANDIDATO = 900 and DTENTRADA = '2010-03-02'")).toString(),
              QStringLiteral("Soldadora"));
}

// The seed already links candidate 900 to function 900 ("Soldador"). Adding Torneiro (901) stores
// a second row, while adding Soldador again is refused by the database.
TEST_F(CandidateDetailsTest, FunctionIsStoredAndAFunctionTheCandidateHasIsRefusedByTheDatabase)
{
    DesiredFunctionDialog d(context(), 900);
    d.dataSet().open();
    d.show();
    clickTool(d, "actAdicionar");
    choose(child<QComboBox>(&d, "functionCombo"), QStringLiteral("Torneiro"));
    clickTool(d, "actConfirmar");
    EXPECT_EQ(count("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 900 and WFUNCAO = 901"), 1);
    clickTool(d, "actAdicionar");
    choose(child<QComboBox>(&d, "functionCombo"), QStringLiteral("Soldador"));
    clickTool(d, "actConfirmar");
    // The refusal gives exactly one error, and the dialog stays in Insert with the count at 2
    // (seed row plus Torneiro).
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_EQ(d.dataSet().state(), State::Insert);
    EXPECT_EQ(count("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 900"), 2);
}

// Type must be chosen before the date is checked. The seed stores type 2 as "Teste", and
// "Entrevista" is stored as type 1.
TEST_F(CandidateDetailsTest, EvaluationChecksInOrderAndStoresEmployeeOneWithoutResult)
{
    EvaluationDialog d(context(), 900);
    d.dataSet().open();
    d.show();
    clickTool(d, "actAdicionar");
    clickTool(d, "actConfirmar");
    choose(child<QComboBox>(&d, "RxDBcbTipo"), QStringLiteral("Entrevista"));
    clickTool(d, "actConfirmar");
    EXPECT_EQ(services.messages, (QStringList{str("É necessário preencher o campo Tipo da Avaliação!"), str("É necessário preencher o campo Data da Avaliação!")}));
    type(child(&d, "DBDataAvaliacao"), QStringLiteral("05022026"));
    choose(child<QComboBox>(&d, "preTestCombo"), QStringLiteral("Oral"));
    type(child(&d, "evaluationMemo"), QStringLiteral("Segura"));
    clickTool(d, "actConfirmar");
    EXPECT_EQ(d.dataSet().state(), State::Browse);
    // No result was chosen, so BYRESULTADO is null and coalesce shows -1. The employee is stored
    // as 1 although the test never sets it. "Oral" is pre-test 901.
    EXPECT_EQ(committed(QStringLiteral("select WFUNCIONARIO || '|' || coalesce(BYRESULTADO, -1) || '|' || WPRETESTE || '|' || MAVALIACAO "
                                       "from TCANDIDATOAVALIACAO where DWCANDIDATO = 900 and BYTIPO = 1 and DTAVALIACAO = '2026-02-05'")).toString(),
              QStringLiteral("1|-1|901|Segura"));
}

// ---------------------------------------------------------------- Cancelar and the close question

struct DialogCase {
    // The name openDialog and change() switch on. Any name other than A, B or C opens the
    // evaluation dialog.
    const char* dialog;
    // Read from the dialog's buffer by buffered(), before anything is stored.
    const char* field;     // the column the operator changes
    const char* valueSql;  // that column of the stored row, as another operator reads it
    const char* countSql;  // the candidate's rows of the dialog's table
    // The expected text of the field in the seeded row.
    const char* before;
    // The expected text after change(). For the function case, change() always picks "Torneiro",
    // which is function 901.
    const char* after;
};

// Lets googletest print a failing parameter as its dialog name instead of raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.dialog; }

/// Each dialog on a stored row of candidate 900, or on a new row, with one change typed or chosen.
class CandidateDialogCloseTest : public CandidateDetailsTest, public ::testing::WithParamInterface<DialogCase> {
protected:
    // Opens each dialog on one seeded row. The key is set before the data set opens, so the data
    // set opens on that row. With storedRow false it then presses Adicionar, so change() fills a
    // new row instead.
    std::unique_ptr<RecordWindow> openDialog(bool storedRow)
    {
        const QByteArray which = GetParam().dialog;
        std::unique_ptr<RecordWindow> d;
        // Compared as a QByteArray, so the string literals compare by content, not by pointer.
        if (which == "TFrmAP001_010A") {
            auto a = std::make_unique<SchoolingDialog>(context(), 900);
            a->SetRecordKey(900, 90001);
            d = std::move(a);
        } else if (which == "TFrmAP001_010B") {
            auto b = std::make_unique<EmploymentDialog>(context(), 900);
            b->SetRecordKey(900, str("Metalúrgica Sul"), QDate(2010, 3, 1));
            d = std::move(b);
        } else if (which == "TFrmAP001_010C") {
            auto c = std::make_unique<DesiredFunctionDialog>(context(), 900);
            c->SetRecordKey(900, 900);
            d = std::move(c);
        } else {
            auto e = std::make_unique<EvaluationDialog>(context(), 900);
            e->SetRecordKey(900, 2, QDate(2026, 1, 10));
            d = std::move(e);
        }
        d->dataSet().open();
        d->show();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        if (!storedRow)
            clickTool(*d, "actAdicionar");
        return d;
    }
    // Makes one change per dialog. Text goes into a line edit, the function combo moves to
    // "Torneiro", and the evaluation memo is emptied with Ctrl+A and retyped.
    void change(RecordWindow& d)
    {
        const QByteArray which = GetParam().dialog;
        const QString after = str(GetParam().after);
        if (which == "TFrmAP001_010A") {
            type(child(&d, "dbEntidade"), after);
        } else if (which == "TFrmAP001_010B") {
            type(child(&d, "jobTitleEdit"), after);
        } else if (which == "TFrmAP001_010C") {
            choose(child<QComboBox>(&d, "functionCombo"), QStringLiteral("Torneiro"));
        } else {
            auto* memo = child(&d, "evaluationMemo");
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(memo, after);
        }
    }
    // The value as stored in the database. For the function case the query takes max(WFUNCAO): the
    // seed gives 900, and after a saved change to Torneiro it gives 901.
    QString stored() { return committed(str(GetParam().valueSql)).toString(); }
    // The value in the dialog's data set, which may differ from the stored one while an edit is
    // pending.
    QString buffered(RecordWindow& d) { return d.dataSet().fieldByName(QString::fromLatin1(GetParam().field)).asString(); }
};

// Runs the same script on each dialog. Cancelar discards the change without asking; Sair asks and
// acts on Cancel, No or Yes; Esc asks like Sair; and a Cancelar on a new row stores nothing.
TEST_P(CandidateDialogCloseTest, CancelarDiscardsAndClosingWithAChangeAsksWhatToDoWithIt)
{
    const DialogCase& c = GetParam();
    // Row count before the script, compared at the end to show the abandoned new row was never
    // stored.
    const int rows = count(c.countSql);
    std::unique_ptr<RecordWindow> d = openDialog(true);

    // Cancelar drops the change without a question; the row shows its stored values again.
    change(*d);
    ASSERT_EQ(d->dataSet().state(), State::Edit);
    clickTool(*d, "actCancelar");
    EXPECT_EQ(d->dataSet().state(), State::Browse);
    EXPECT_EQ(buffered(*d), str(c.before));
    EXPECT_TRUE(services.questions.isEmpty());

    // Closing with a change asks; Cancel keeps the dialog open with the change pending.
    change(*d);
    // Queues the answer for the next question. Cancel leaves the dialog open with the change still
    // pending.
    services.answers = {Answer::Cancel};
    clickTool(*d, "actSair");
    EXPECT_EQ(services.questions, QStringList{str("Deseja salvar as alterações")});
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->dataSet().state(), State::Edit);
    // No: the dialog closes and the change is dropped.
    services.answers = {Answer::No};
    clickTool(*d, "actSair");
    EXPECT_FALSE(d->isVisible());
    // No closes the dialog without saving, so the database still holds the seeded value.
    EXPECT_EQ(stored(), str(c.before));

    // Yes (closing with Esc this time): the change is saved, committed, and the dialog closes.
    d = openDialog(true);
    change(*d);
    services.answers = {Answer::Yes};
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(stored(), str(c.after));
    // Three questions in all: one each for Cancel, No and Yes.
    EXPECT_EQ(services.questions.size(), 3);

    // A new row given up with Cancelar is never stored.
    d = openDialog(false);
    change(*d);
    clickTool(*d, "actCancelar");
    // After Cancelar the data set has left Insert, and the count matches the one taken at the
    // start.
    EXPECT_NE(d->dataSet().state(), State::Insert);
    EXPECT_EQ(count(c.countSql), rows);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

// The name generator turns each case's dialog name into the test name suffix, e.g.
// "Dialogs/CandidateDialogCloseTest.CancelarDiscardsAndClosingWithAChangeAsksWhatToDoWithIt/TFrmAP001_010A".
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CandidateDialogCloseTest,
    ::testing::Values(DialogCase{"TFrmAP001_010A", "SENTIDADE", "select SENTIDADE from TCANDIDATOCURSO where DWCONTADOR = 90001",
                                 "select count(*) from TCANDIDATOCURSO where DWCANDIDATO = 900", "Escola Estadual", "Escola Tecnica"},
                      DialogCase{"TFrmAP001_010B", "SCARGO",
                                 "select SCARGO from TCANDIDATOEMPREGO where DWCANDIDATO = 900 and DTENTRADA = '2010-03-01'",
                                 "select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 900", "Soldadora", "Supervisora"},
                      DialogCase{"TFrmAP001_010C", "WFUNCAO", "select max(WFUNCAO) from TCANDIDATOFUNCAO where DWCANDIDATO = 900",
                                 "select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 900", "900", "901"},
                      DialogCase{"TFrmAP001_010D", "MAVALIACAO",
                                 "select MAVALIACAO from TCANDIDATOAVALIACAO where DWCANDIDATO = 900 and BYTIPO = 2",
                                 "select count(*) from TCANDIDATOAVALIACAO where DWCANDIDATO = 900", "Boa lógica", "Logica fraca"}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.dialog); });

// ---------------------------------------------------------------- the list buttons

TEST_F(CandidateDetailsTest, TheCourseButtonEditsTheCourseListAndTheNewCourseCanBeChosenAtOnce)
{
    SchoolingDialog d(context(), 900);
    d.dataSet().open();
    d.show();
    clickTool(d, "actAdicionar");
    type(child(&d, "dbEntidade"), QStringLiteral("Senai"));
    QString caption;
    // Stands in for the course-list editor. It adds a row, double clicks the last column of the
    // row the table reports as current to get a cell editor, types the name, then confirms and
    // closes.
    services.onModal = [&](QDialog& dlg) {
        auto& editor = dynamic_cast<CodeListEditor&>(dlg);
        caption = editor.windowTitle();
        editor.show();
        click(child(&editor, "addButton"));  // Adicionar
        ui::DBGrid* grid = editor.grid();
        // Row and column give the cell that holds the course name, and its rectangle gives the
        // point the clicks aim at.
        const QModelIndex cell = grid->model()->index(editor.table().recNo(), grid->model()->columnCount() - 1);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        auto* cellEditor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        EXPECT_NE(cellEditor, nullptr);
        if (cellEditor)
            QTest::keyClicks(cellEditor, str("Mecatronica"));
        click(child(&editor, "confirmButton"));  // Confirmar
        click(child(&editor, "closeButton"));  // Fechar
        return int(QDialog::Accepted);
    };
    // The button opens the editor through the modal hook while the schooling row is still being
    // typed.
    click(child(&d, "sbCursos"));
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfcdDiversos")});
    EXPECT_EQ(caption, QStringLiteral("Lista de Cursos"));
    EXPECT_EQ(count("select count(*) from TCURSOS where SNOMECURSO = 'Mecatronica'"), 1);
    // The row being typed is still there, and the new course is in its list.
    EXPECT_EQ(d.dataSet().state(), State::Insert);
    EXPECT_EQ(child<QLineEdit>(&d, "dbEntidade")->text(), QStringLiteral("Senai"));
    // The combo already lists the new course, and choosing it puts that course's DWCURSOS key into
    // DWCURSO.
    choose(child<QComboBox>(&d, "courseCombo"), str("Mecatronica"));
    EXPECT_EQ(d.dataSet().fieldByName(QStringLiteral("DWCURSO")).value(),
              committed(str("select DWCURSOS from TCURSOS where SNOMECURSO = 'Mecatronica'")));
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CandidateDetailsTest, TheFunctionButtonOpensTheFunctionWindowAndTheNewFunctionCanBeChosenAtOnce)
{
    DesiredFunctionDialog d(context(), 900);
    d.dataSet().open();
    d.show();
    clickTool(d, "actAdicionar");
    // Stands in for the functions window. After Adicionar, focus lands on the description edit, so
    // the typed name goes there. It returns Rejected, yet the function saved inside it stays
    // stored.
    services.onModal = [&](QDialog& dlg) {
        auto& functions = dynamic_cast<FunctionsWindow&>(dlg);
        functions.show();
        functions.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&functions));
        clickTool(functions, "actAdicionar");
        EXPECT_EQ(QApplication::focusWidget(), functions.descriptionEdit);
        QTest::keyClicks(functions.descriptionEdit, QStringLiteral("Caldeireiro"));
        clickTool(functions, "actConfirmar");
        clickTool(functions, "actSair");
        return int(QDialog::Rejected);
    };
    click(child(&d, "functionListButton"));
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TFrmAP001_001")});
    EXPECT_EQ(count("select count(*) from TFUNCAO where SDESCRFUNCAO = 'Caldeireiro'"), 1);
    EXPECT_EQ(d.dataSet().state(), State::Insert);
    // The new function is in the combo without reopening the dialog, and confirming links it to
    // candidate 900.
    choose(child<QComboBox>(&d, "functionCombo"), QStringLiteral("Caldeireiro"));
    clickTool(d, "actConfirmar");
    EXPECT_EQ(count("select count(*) from TCANDIDATOFUNCAO f join TFUNCAO t on t.WFUNCAO = f.WFUNCAO "
                    "where f.DWCANDIDATO = 900 and t.SDESCRFUNCAO = 'Caldeireiro'"),
              1);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------- the pages

TEST_F(CandidateDetailsTest, PagesShowTheRowsWithTheTextsOfTheirCodes)
{
    // The grids show texts in place of codes: grade 1 as "Primeiro Grau", situation 1 as
    // "Concluído" and 3 as "Cursando", leaving reason 3 as "Pedido de demissão", evaluation type 2
    // as "Teste" and result 1 as "Aprovado". Dates show as day/month/year.
    showCandidate(900);
    EXPECT_EQ(gridTitles(2), (QStringList{QStringLiteral("Entidade"), QStringLiteral("Data Inicio"), QStringLiteral("Data Fim"), QStringLiteral("Carga Horaria"),
                                          QStringLiteral("Grau"), QStringLiteral("Situacao"), QStringLiteral("Nome Curso")}));
    // A grade missing from the list shows empty.
    EXPECT_EQ(gridRows(2), (QStringList{str("Escola Estadual|01/02/2001|||Primeiro Grau|Concluído|"), str("Senac|||||Cursando|Solda Subaquática")}));
    EXPECT_EQ(gridRows(3), (QStringList{str("Metalúrgica Sul|01/03/2010||Soldadora|"), str("Aços Norte|01/06/2015|31/01/2018|Encarregada|Pedido de demissão")}));
    EXPECT_EQ(gridRows(4), QStringList{QStringLiteral("Soldador")});
    EXPECT_EQ(gridRows(5), (QStringList{str("10/01/2026|Boa lógica|Teste|Aprovado|Lógica|/modelos/logica.rtf"),
                                        str("12/01/2026|Comunicativa|Entrevista||Oral|")}));
    // Oldest selection first; an entry without a status is listed with an empty one.
    EXPECT_EQ(gridRows(6), (QStringList{QStringLiteral("901|Montador|20/01/2026|"), QStringLiteral("900|Soldador MIG|01/02/2026|Entrevistado")}));
    // On the evaluation page the memo shows the current row, which is the first evaluation, "Boa
    // lógica".
    clickTab(5);
    EXPECT_EQ(page(5)->findChild<QPlainTextEdit*>(QStringLiteral("evaluationMemo"))->toPlainText(), str("Boa lógica"));
    // Each page shows the candidate's code and name above its grid.
    EXPECT_EQ(page(2)->codeText()->text(), QStringLiteral("900"));
    EXPECT_EQ(page(2)->nameText()->text(), QStringLiteral("Clara Nunes"));
}

TEST_F(CandidateDetailsTest, WithoutAStoredCandidateThePageActionsDoNothing)
{
    // With no stored candidate, every add, edit and delete button on pages 2 to 6 is clicked. None
    // opens a dialog, asks a question or reports an error.
    showCandidate(0);
    for (int p = 2; p <= 6; ++p) {
        clickTab(p);
        for (QToolButton* b : {page(p)->addButton(), page(p)->editButton(), page(p)->deleteButton()})
            click(b);
    }
    EXPECT_TRUE(services.modalWindows.isEmpty());
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(CandidateDetailsTest, SchoolingPageAddsEditsAndReturnsToTheEditedRow)
{
    showCandidate(900);
    clickTab(2);
    // Stands in for the dialog opened by Adicionar. It finds the dialog in Insert, fills the three
    // required fields and saves. The 0 it returns stands for the modal's result.
    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<SchoolingDialog&>(dlg);
        d.show();
        EXPECT_EQ(d.dataSet().state(), State::Insert);
        type(child(&d, "dbEntidade"), QStringLiteral("Anhembi"));
        choose(child<QComboBox>(&d, "RxDBcbGrau"), str("Pós-Graduação"));
        choose(child<QComboBox>(&d, "RxDBcbSituacao"), str("Concluído"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    click(page(2)->addButton());
    EXPECT_EQ(count("select count(*) from TCANDIDATOCURSO where DWCANDIDATO = 900 and SENTIDADE = 'Anhembi'"), 1);
    EXPECT_EQ(gridRows(2).size(), 3);

    // Edit the second row; the grid comes back to it.
    window->m_schooling.locate(QStringLiteral("DWCONTADOR"), {90002});
    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<SchoolingDialog&>(dlg);
        d.show();
        EXPECT_EQ(child<QLineEdit>(&d, "dbEntidade")->text(), QStringLiteral("Senac"));
        type(child(&d, "dbEntidade"), QStringLiteral("Senac Centro"));
        clickTool(d, "actConfirmar");
        // Its grade is no item of the list: the check asks for one before saving.
        EXPECT_EQ(services.messages.value(0), str("É necessário preencher o campo Grau/Tipo!"));
        choose(child<QComboBox>(&d, "RxDBcbGrau"), QStringLiteral("Cursos"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    click(page(2)->editButton());
    // The second modal of the test, after the one opened by Adicionar.
    EXPECT_EQ(services.modalWindows.value(1), QStringLiteral("TFrmAP001_010A"));
    EXPECT_EQ(committed(QStringLiteral("select SENTIDADE from TCANDIDATOCURSO where DWCONTADOR = 90002")).toString(), QStringLiteral("Senac Centro"));
    // After the edit the page's data set is back on the edited row, not on the first row.
    EXPECT_EQ(window->m_schooling.fieldByName(QStringLiteral("DWCONTADOR")).asInteger(), 90002);
}

TEST_F(CandidateDetailsTest, ADoubleClickOnAGridRowEditsThatRowAndOnlyPagesTwoToFiveHaveIt)
{
    showCandidate(900);
    clickTab(3);
    ASSERT_EQ(gridRows(3).size(), 2);
    QString company;
    services.onModal = [&](QDialog& dlg) {
        auto& d = dynamic_cast<EmploymentDialog&>(dlg);
        d.show();
        // The dialog opened on the row that was double clicked: row 1 of the employment grid is
        // "Aços Norte".
        company = child<QLineEdit>(&d, "dbEmpresa")->text();
        type(child(&d, "jobTitleEdit"), QStringLiteral("Gerente"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    ui::DBGrid* grid = page(3)->grid();
    doubleClick(grid, 1);
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TFrmAP001_010B")});
    EXPECT_EQ(company, str("Aços Norte"));
    EXPECT_EQ(committed(str("select SCARGO from TCANDIDATOEMPREGO where DWCANDIDATO = 900 and SNOMEEMPRESA = 'Aços Norte'")).toString(),
              QStringLiteral("Gerente"));
    // The page's current row is the one the double click edited.
    EXPECT_EQ(window->m_employment.fieldByName(QStringLiteral("SNOMEEMPRESA")).asString(), str("Aços Norte"));

    // The selection-process grid keeps the grid's defaults: a double click opens nothing.
    clickTab(6);
    doubleClick(page(6)->grid(), 1);
    // Still one modal, the employment dialog opened above.
    EXPECT_EQ(services.modalWindows.size(), 1);
}

// Deletes are committed at once: a Cancelar on the candidate afterwards does not bring them back.
TEST_F(CandidateDetailsTest, DeletesOnEveryPageAreCommittedAtOnce)
{
    // Every page gets a refused delete and then an accepted one. Two questions per page over four
    // pages give 8.
    showCandidate(900);
    struct Case {
        int page;
        const char* remaining;
    } cases[] = {{2, "select count(*) from TCANDIDATOCURSO where DWCANDIDATO = 900"},
                 {3, "select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 900"},
                 {4, "select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 900"},
                 {5, "select count(*) from TCANDIDATOAVALIACAO where DWCANDIDATO = 900"}};
    for (const Case& c : cases) {
        clickTab(c.page);
        const int before = count(c.remaining);
        // Answers are consumed in queue order: No leaves the count unchanged, and Yes lowers it by
        // one.
        services.answers.push_back(Answer::No);
        click(page(c.page)->deleteButton());
        EXPECT_EQ(count(c.remaining), before) << c.page;
        services.answers.push_back(Answer::Yes);
        click(page(c.page)->deleteButton());
        EXPECT_EQ(count(c.remaining), before - 1) << c.page;
    }
    EXPECT_EQ(services.questions.size(), 8);
    EXPECT_EQ(services.questions.value(0), str("Confirma a exclusão deste registro?"));
    clickTab(0);
    // Edits the candidate's own name and cancels it. The deletes made before were already
    // committed, so the seeded counts of 2, 2, 1 and 2 stay at 1, 1, 0 and 1.
    type(window->control<QLineEdit>("EdtDescricao"), QStringLiteral("Clara N."));
    click(window->toolButton(QStringLiteral("actCancelar")));
    EXPECT_EQ(count("select count(*) from TCANDIDATOCURSO where DWCANDIDATO = 900"), 1);
    EXPECT_EQ(count("select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 900"), 1);
    EXPECT_EQ(count("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 900"), 0);
    EXPECT_EQ(count("select count(*) from TCANDIDATOAVALIACAO where DWCANDIDATO = 900"), 1);
}

TEST_F(CandidateDetailsTest, EmploymentFunctionAndEvaluationPagesAddAndEditThroughTheirDialogs)
{
    showCandidate(900);
    clickTab(3);
    // Only company and admission date are filled in; no leaving reason is chosen, and the save
    // goes through.
    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<EmploymentDialog&>(dlg);
        d.show();
        type(child(&d, "dbEmpresa"), QStringLiteral("Forja Leste"));
        type(child(&d, "DBDataAdmissao"), QStringLiteral("01032020"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    click(page(3)->addButton());
    EXPECT_EQ(count("select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 900"), 3);
    // After an add the page's current row is the new row, so the next Alterar edits "Forja Leste".
    EXPECT_EQ(window->m_employment.fieldByName(QStringLiteral("SNOMEEMPRESA")).asString(), QStringLiteral("Forja Leste"));
    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<EmploymentDialog&>(dlg);
        d.show();
        type(child(&d, "jobTitleEdit"), QStringLiteral("Caldeireira"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    click(page(3)->editButton());
    EXPECT_EQ(count("select count(*) from TCANDIDATOEMPREGO where SCARGO = 'Caldeireira' and SNOMEEMPRESA = 'Forja Leste'"), 1);

    clickTab(4);
    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<DesiredFunctionDialog&>(dlg);
        d.show();
        choose(child<QComboBox>(&d, "functionCombo"), QStringLiteral("Torneiro"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    click(page(4)->addButton());
    // The function grid now lists both functions: the seeded Soldador and the added Torneiro.
    EXPECT_EQ(gridRows(4), (QStringList{QStringLiteral("Soldador"), QStringLiteral("Torneiro")}));
    EXPECT_EQ(count("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 900"), 2);

    clickTab(5);
    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<EvaluationDialog&>(dlg);
        d.show();
        choose(child<QComboBox>(&d, "resultCombo"), QStringLiteral("Reanalisar"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    click(page(5)->editButton());
    // The edit opens on the current evaluation, the seeded type 2. "Reanalisar" is stored as
    // result 3, read here as a number.
    EXPECT_EQ(count("select BYRESULTADO from TCANDIDATOAVALIACAO where DWCANDIDATO = 900 and BYTIPO = 2"), 3);
}

TEST_F(CandidateDetailsTest, SelectionProcessPageAddsEditsAndDeletesEntriesWithoutStatusToo)
{
    showCandidate(900);
    clickTab(6);
    // The entry without a status is the current (first) row.
    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<SelectionProcessDialog&>(dlg);
        d.show();
        EXPECT_EQ(child<QComboBox>(&d, "vacancyCombo")->currentText(), QStringLiteral("Montador"));
        choose(child<QComboBox>(&d, "statusCombo"), QStringLiteral("Entrevistado"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    click(page(6)->editButton());
    // Status "Entrevistado" is stored as code 90, read here as a number.
    EXPECT_EQ(count("select BYSTATUS from TVAGACANDIDATO where DWCANDIDATO = 900 and DWVAGA = 901"), 90);
    EXPECT_EQ(gridRows(6).value(0), QStringLiteral("901|Montador|20/01/2026|Entrevistado"));

    services.answers.push_back(Answer::Yes);
    // Deletes the current row, which is still vacancy 901 after the edit, leaving only vacancy
    // 900.
    click(page(6)->deleteButton());
    EXPECT_EQ(count("select count(*) from TVAGACANDIDATO where DWCANDIDATO = 900"), 1);
    EXPECT_EQ(gridRows(6), QStringList{QStringLiteral("900|Soldador MIG|01/02/2026|Entrevistado")});

    services.onModal = [this](QDialog& dlg) {
        auto& d = dynamic_cast<SelectionProcessDialog&>(dlg);
        d.show();
        choose(child<QComboBox>(&d, "vacancyCombo"), QStringLiteral("Montador"));
        choose(child<QComboBox>(&d, "statusCombo"), QStringLiteral("Entrevistado"));
        clickTool(d, "actConfirmar");
        return 0;
    };
    // Vacancy 901 can be added again once its earlier entry is gone, giving two rows again.
    click(page(6)->addButton());
    EXPECT_EQ(gridRows(6).size(), 2);
}

TEST_F(CandidateDetailsTest, TestMergeOpensWithThePreTestFileAndShowsItsErrors)
{
    showCandidate(900);
    clickTab(5);
    QString title, label, file;
    // Only reads the merge dialog's texts. The file is the SPATHARQUIVO of the current
    // evaluation's pre-test: pre-test 900 has "/modelos/logica.rtf".
    services.onModal = [&](QDialog& dlg) {
        auto& d = dynamic_cast<DocumentMergeDialog&>(dlg);
        title = d.windowTitle();
        label = d.lbArqModelo()->text();
        file = d.fneArqModelo()->text();
        return 0;
    };
    click(page(5)->findChild<QToolButton*>(QStringLiteral("testMergeButton")));
    EXPECT_EQ(title, QStringLiteral("Mesclar modelo de teste"));
    EXPECT_EQ(label, QStringLiteral("Arquivo Modelo do teste:"));
    EXPECT_EQ(file, QStringLiteral("/modelos/logica.rtf"));

    // The modal throws. The click still returns, and the thrown message is reported as exactly one
    // error.
    services.onModal = [](QDialog&) -> int { throw std::runtime_error("modelo ilegível"); };
    click(page(5)->findChild<QToolButton*>(QStringLiteral("testMergeButton")));
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].contains(QStringLiteral("modelo ilegível"))) << services.errors[0].toStdString();
}

TEST_F(CandidateDetailsTest, InEnglishThePagesAndDialogsSpeakEnglishWhileTheCodeTextsStayFixed)
{
    // Loads the language files from the source tree, then switches to 1033, under which these
    // texts read in English.
    languages.registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    languages.setCurrentLanguage(1033);
    showCandidate(900);
    EXPECT_EQ(gridTitles(2), (QStringList{QStringLiteral("Institution"), QStringLiteral("Start Date"), QStringLiteral("End Date"), QStringLiteral("Hours"),
                                          QStringLiteral("Grade"), QStringLiteral("Status"), QStringLiteral("Course Name")}));
    EXPECT_EQ(gridTitles(6), (QStringList{QStringLiteral("Vacancy"), QStringLiteral("Title"), QStringLiteral("Selection Date"), QStringLiteral("Status")}));
    // Code texts from the tables ("Primeiro Grau", "Concluído") stay as stored, in Portuguese,
    // under the English language.
    EXPECT_EQ(gridRows(2).value(0), str("Escola Estadual|01/02/2001|||Primeiro Grau|Concluído|"));
    for (int p = 2; p <= 6; ++p) {
        EXPECT_EQ(page(p)->navigator()->firstButton()->toolTip(), QStringLiteral("First record")) << p;
        EXPECT_EQ(page(p)->navigator()->lastButton()->toolTip(), QStringLiteral("Last record")) << p;
    }
    EXPECT_EQ(page(2)->addButton()->toolTip(), QStringLiteral("Insert a new record"));
    // Destroys the window before the dialogs are built on their own.
    window.reset();

    // The dialogs are shown without opening their data sets, so only titles and combo items are
    // compared.
    SchoolingDialog a(context(), 900);
    a.show();
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Schooling"));
    EXPECT_EQ(child<QComboBox>(&a, "RxDBcbGrau")->itemText(1), QStringLiteral("Secondary school"));
    EmploymentDialog b(context(), 900);
    b.show();
    EXPECT_EQ(b.windowTitle(), QStringLiteral("Work Experience"));
    DesiredFunctionDialog c(context(), 900);
    c.show();
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Desired Function"));
    EvaluationDialog d(context(), 900);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Tests/Interviews"));
    EXPECT_EQ(child<QComboBox>(&d, "resultCombo")->itemText(2), QStringLiteral("Reconsider"));
}

// Pictures of the pages and dialogs, in Portuguese and in English, for a look by eye: written
// when KORVANE_SHOTS names a folder.
TEST_F(CandidateDetailsTest, Screenshots)
{
    // Writes pictures only when the variable names a folder; without it the test is skipped.
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SHOTS not set";
    QDir().mkpath(folder);
    languages.registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    // Under 1046 the files end in "pt", under 1033 in "en". Each pass loads the window anew in
    // that language.
    for (const int language : {1046, 1033}) {
        languages.setCurrentLanguage(language);
        const QString suffix = language == 1046 ? QStringLiteral("pt") : QStringLiteral("en");
        showCandidate(900);
        for (int p = 2; p <= 6; ++p) {
            clickTab(p);
            // Loads every row of the page before the grab; the wait lets the page paint.
            gridRows(p);
            QTest::qWait(100);
            window->grab().save(folder + QStringLiteral("/page%1_%2.png").arg(p).arg(suffix));
        }
        // Destroys the window before the dialogs are pictured.
        window.reset();
        // Opens the dialog's data set, shows the dialog and grabs it into "<name>_<suffix>.png".
        // The dialogs are locals of the loop body, so each language builds its own.
        const auto shoot = [&](RecordWindow& d, const char* name) {
            d.dataSet().open();
            d.show();
            QTest::qWait(50);
            d.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QLatin1Char('_') + suffix + QStringLiteral(".png"));
        };
        SchoolingDialog a(context(), 900);
        a.SetRecordKey(900, 90001);
        shoot(a, "dialogA");
        EmploymentDialog b(context(), 900);
        b.SetRecordKey(900, str("Aços Norte"), QDate(2015, 6, 1));
        shoot(b, "dialogB");
        DesiredFunctionDialog c(context(), 900);
        c.SetRecordKey(900, 900);
        shoot(c, "dialogC");
        EvaluationDialog e(context(), 900);
        e.SetRecordKey(900, 2, QDate(2026, 1, 10));
        shoot(e, "dialogD");
    }
}
