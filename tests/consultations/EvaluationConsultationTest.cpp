/*
 * Tests two windows built on the same listing form, the evaluation consultation and the CV
 * clean-up, through one template fixture. The fixture fills the database with five candidates,
 * builds the window with a candidate opener that only records keys, and drives it as a user would:
 * typing dates, picking combo entries by keyboard and clicking buttons. The consultation tests
 * check the columns, narrowing by period, type and result, the sort order, refusal of an
 * impossible date, and a printed report with one page per evaluation. The clean-up tests check the
 * listing that repeats a candidate once per function and its report. They also check deletion: the
 * confirmation question, removal of the candidates' rows from every related table, refusal when
 * nothing is listed, and all-or-nothing rollback when the server raises an exception, with an
 * insert left pending on the shared transaction kept in each case.
 */
#include "consultations/CvCleanupWindow.h"
#include "consultations/EvaluationConsultationWindow.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "tests/consultations/ConsultationFixture.h"

#include "ui_EvaluationListingWindow.h"

#include <QComboBox>
#include <QStatusBar>

namespace {

/// Five candidates and their evaluations, with texts SQL and markup would misread:
///   1 ANA, functions Analista and "O'Brien & <b>": Teste 10/09/2003 on "Lógica 100% <b>",
///     Aprovado, written in RTF; also a job and a course
///   2 BRUNO, Analista: Entrevista 20/09/2003 on Inglês, Reprovado; also a course
///   3 CARLA, Analista: Entrevista 05/10/2003 on Inglês, Reanalisar
///   4 DANI, no function: Teste 15/09/2003 on "Lógica 100% <b>", Aprovado
///   5 EVA, Analista: Entrevista 12/09/2003 without a pre-test, Aprovado
void fillEvaluations(testing_support::TestDatabase& d)
{
    // Parent rows come before the links and evaluations that refer to them. DANI has no function
    // row and EVA's evaluation has a null pre-test, which is what keeps them out of the clean-up
    // listing. ANA has two functions, so she is listed twice there. The doubled quote in
    // 'O''Brien' is SQL escaping and stores O'Brien. Only BRUNO, CARLA and ANA have an MAVALIACAO
    // text, and ANA's is RTF.
    const char* statements[] = {
        "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (1, 'Analista')",
        "insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (2, 'O''Brien & <b>')",
        "insert into TPRETESTE (WPRETESTE, SDESCRPRETESE) values (1, 'Lógica 100% <b>')",
        "insert into TPRETESTE (WPRETESTE, SDESCRPRETESE) values (2, 'Inglês')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (1, 'ANA')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (2, 'BRUNO')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (3, 'CARLA')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (4, 'DANI')",
        "insert into TCANDIDATO (DWCANDIDATO, SNOME) values (5, 'EVA')",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (1, 1)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (1, 2)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (2, 1)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (3, 1)",
        "insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (5, 1)",
        "insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WPRETESTE, WFUNCIONARIO, BYRESULTADO, MAVALIACAO) "
        "values (1, 2, '2003-09-10', 1, 1, 1, '{\\rtf1\\ansi Muito {\\b bom} & <ok>\\par}')",
        "insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WPRETESTE, WFUNCIONARIO, BYRESULTADO, MAVALIACAO) "
        "values (2, 1, '2003-09-20', 2, 1, 2, 'Fraco')",
        "insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WPRETESTE, WFUNCIONARIO, BYRESULTADO, MAVALIACAO) "
        "values (3, 1, '2003-10-05', 2, 1, 3, 'Rever')",
        "insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WPRETESTE, WFUNCIONARIO, BYRESULTADO) "
        "values (4, 2, '2003-09-15', 1, 1, 1)",
        "insert into TCANDIDATOAVALIACAO (DWCANDIDATO, BYTIPO, DTAVALIACAO, WPRETESTE, WFUNCIONARIO, BYRESULTADO) "
        "values (5, 1, '2003-09-12', null, 1, 1)",
        "insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, SCARGO) values (1, 'Usina', '2000-01-01', 'Caixa')",
        "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO) values (1, 1, 'UFSM', 4, 1)",
        "insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO) values (2, 2, 'UFRGS', 4, 3)",
    };
    // Each literal is decoded as UTF-8 because several hold accented text such as "Lógica" and
    // "Inglês".
    for (const char* s : statements)
        d.exec(QString::fromUtf8(s));
}

// One fixture serves both windows because both expose the same Ui::EvaluationListingWindow through
// form(). Window must be constructible from (context(), openers).
template <class Window>
class EvaluationFixture : public ConsultationFixture {
protected:
    EvaluationFixture()
    {
        // The database is filled before the window is constructed, so the window is built over the
        // five candidates.
        fillEvaluations(database);
        CandidateOpeners openers;
        // Instead of opening anything, the opener appends the key it was given, so a test can
        // check which candidate the open button targeted.
        openers.openCandidate = [this](QWidget*, int key) { openedCandidates << key; };
        window = std::make_unique<Window>(context(), openers);
        window->show();
        // f points into the window's form and is valid only while window holds it.
        f = &window->form();
    }
    // Destroying the window in the body keeps openedCandidates alive meanwhile, since
    // openedCandidates is declared after window and would otherwise be destroyed first. The base
    // fixture's database is also still alive at that point.
    ~EvaluationFixture() override { window.reset(); }

    // Selects by keyboard so the combo reacts as to a user. For example, pick(box, 1) presses Home
    // to reach entry 0, then Down once. The ASSERT_EQ aborts only this helper, not the calling
    // test.
    void pick(QComboBox* box, int index)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), index);
    }
    // Dates are typed as eight digits, day first. For example, "01092003" becomes 01/09/2003, as
    // the clean-up report shows.
    void period(const char* first, const char* last)
    {
        typeInto(f->firstDateEdit, QString::fromLatin1(first));
        typeInto(f->lastDateEdit, QString::fromLatin1(last));
    }
    void run() { click(f->runButton); }
    QStringList rows() { return rowsOf(f->evaluationGrid); }
    // Runs a scalar SQL query on the test database and returns its first value as an int.
    int count(const char* sql) { return database.scalar(QString::fromLatin1(sql)).toInt(); }

    std::unique_ptr<Window> window;
    Ui::EvaluationListingWindow* f = nullptr;
    QList<int> openedCandidates;
};

using EvaluationConsultation = EvaluationFixture<EvaluationConsultationWindow>;
using CvCleanUp = EvaluationFixture<CvCleanupWindow>;

// The consultation hides the delete button and lists all five evaluations, EVA with an empty
// pre-test column. The status shows the current row out of the row count.
TEST_F(EvaluationConsultation, ListsEveryEvaluationWithOrWithoutAPreTestByName)
{
    EXPECT_EQ(window->windowTitle(), u("Consulta Entrevista/Teste"));
    EXPECT_FALSE(f->deleteButton->isVisible());
    run();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    EXPECT_EQ(titlesOf(f->evaluationGrid), (QStringList{u("Codigo"), u("Nome"), u("Dt Avaliacao"), u("Tipo Avaliacao"), u("Resultado"), u("PreTeste")}));
    EXPECT_EQ(rows(), (QStringList{u("1|ANA|10/09/2003|Teste|Aprovado|Lógica 100% <b>"), u("2|BRUNO|20/09/2003|Entrevista|Reprovado|Inglês"),
                                   u("3|CARLA|05/10/2003|Entrevista|Reanalisar|Inglês"), u("4|DANI|15/09/2003|Teste|Aprovado|Lógica 100% <b>"),
                                   u("5|EVA|12/09/2003|Entrevista|Aprovado|")}));
    // The first row is current, so the open button below passes ANA's key 1.
    EXPECT_EQ(window->statusText(), u("1 / 5"));
    keepPicture(window.get(), u("EvaluationConsultationWindow"));
    click(f->openCandidateButton);
    EXPECT_EQ(openedCandidates, QList<int>{1});
}

TEST_F(EvaluationConsultation, ThePeriodTypeResultAndOrderNarrowAndSort)
{
    period("01092003", "30092003");
    pick(f->typeCombo, 1);
    // Dates typed day first come out month first in SQL: 01/09/2003 becomes '09/01/2003'. Type
    // index 1 adds bytipo = 1, joined with "\r and \r".
    EXPECT_EQ(*window->buildWhere(), u("b.DtAvaliacao between '09/01/2003' and '09/30/2003'\r and \rb.bytipo = 1"));
    run();
    // In September with type 1, only BRUNO (20/09) and EVA (12/09) remain. CARLA falls in October,
    // and ANA and DANI have type 2.
    EXPECT_EQ(rows().size(), 2);
    EXPECT_TRUE(rows()[0].startsWith(u("2|BRUNO")) && rows()[1].startsWith(u("5|EVA")));

    pick(f->typeCombo, 0);
    EXPECT_FALSE(window->result().isActive());  // any change closes the listing
    typeInto(f->firstDateEdit, QString());
    // Type 0 admits all five again. With sort index 1 they come in evaluation-date order: 10/09,
    // 12/09, 15/09, 20/09, 05/10.
    pick(f->sortCombo, 1);
    run();
    QStringList names;
    for (const QString& r : rows())
        names << r.section(QLatin1Char('|'), 1, 1);
    EXPECT_EQ(names, (QStringList{u("ANA"), u("EVA"), u("DANI"), u("BRUNO"), u("CARLA")}));  // one date: no period

    // Only CARLA's evaluation has BYRESULTADO 3.
    pick(f->resultCombo, 3);
    run();
    EXPECT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows().value(0).startsWith(u("3|CARLA")));
}

TEST_F(EvaluationConsultation, AnImpossibleDateIsRefused)
{
    // 31/02/2003 does not exist. Running reports exactly that one error and leaves the listing
    // closed.
    period("31022003", "30092003");
    run();
    EXPECT_EQ(services.errors, QStringList{ConstantText(u("ERRDTINVALI"))});
    EXPECT_FALSE(window->result().isActive());
}

TEST_F(EvaluationConsultation, TheReportPrintsOneEvaluationPerPageWithItsTextNotItsRtf)
{
    run();
    // Set up before printing so the preview that the print button opens is captured for
    // previewedPages().
    savePreviewsAsPdf();
    click(f->printButton);
    const QStringList pages = previewedPages();
    // Five evaluations give five pages, in listing order.
    ASSERT_EQ(pages.size(), 5);
    const QString& first = pages[0];
    for (const char* expected : {"Avaliação de Candidatos - Teste/Entrevista", "Código", "Dt.Avaliação", "Tipo Avaliação", "ANA", "10/09/2003",
                                 "Lógica 100% <b>", "Teste", "Aprovado", "Resumo da Avaliação", "Muito bom & <ok>", "Página: 1"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(expected))) << expected << "\n" << first.toStdString();
    // ANA's RTF is printed as its text, "Muito bom & <ok>", with the control words dropped and &
    // and < printed literally.
    EXPECT_FALSE(first.contains(u("rtf1")));
    EXPECT_FALSE(first.contains(u("BRUNO")));
    EXPECT_TRUE(pages[1].contains(u("BRUNO")) && pages[1].contains(u("Reprovado")) && pages[1].contains(u("Fraco")));
    EXPECT_TRUE(pages[4].contains(u("EVA")) && pages[4].contains(u("Página: 5")));
}

// The clean-up lists only evaluations with a pre-test, of candidates having a function, with one
// row per function. DANI and EVA drop out and ANA appears twice.
TEST_F(CvCleanUp, ListsEvaluationsWithAPreTestOfCandidatesWithAFunctionOncePerFunction)
{
    EXPECT_EQ(window->windowTitle(), u("Limpeza de Curriculos"));
    run();
    EXPECT_EQ(titlesOf(f->evaluationGrid), (QStringList{u("Codigo"), u("Nome"), u("Dt Avaliacao"), u("PreTeste"), u("Tipo Avaliacao"), u("Resultado"),
                                                 u("Funcao")}));
    QStringList listed = rows();
    // Sorted because the test does not rely on the order of ANA's two rows.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{u("1|ANA|10/09/2003|Lógica 100% <b>|Teste|Aprovado|Analista"),
                                   u("1|ANA|10/09/2003|Lógica 100% <b>|Teste|Aprovado|O'Brien & <b>"),
                                   u("2|BRUNO|20/09/2003|Inglês|Entrevista|Reprovado|Analista"),
                                   u("3|CARLA|05/10/2003|Inglês|Entrevista|Reanalisar|Analista")}));
    keepPicture(window.get(), u("CvCleanupWindow"));
}

TEST_F(CvCleanUp, TheReportPrintsTheCriteriaTheRowsAndTheirCount)
{
    // September to October covers all four clean-up rows. The total of 4 counts rows, so ANA is
    // counted twice.
    period("01092003", "31102003");
    run();
    savePreviewsAsPdf();
    click(f->printButton);
    const QStringList pages = previewedPages();
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected : {"Relatório Limpeza de Curriculos", "Período.:", "01/09/2003 a 31/10/2003", "Tipo de Avaliação.:", "Ambos",
                                 "Ordenado Por.:", "Nome", "Pré-Teste", "Res.Avaliação", "O'Brien & <b>", "Reanalisar", "Entrevista",
                                 "Total de Registro Impressos.: 4", "Página: 1"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

// Deletion must leave an insert made on the shared transaction in place.
TEST_F(CvCleanUp, DeletesTheListedCandidatesWithTheirRowsAndKeepsPendingWork)
{
    // Work another window left pending on the shared transaction.
    db::Query pending(&dataModule->connection, &dataModule->transaction);
    pending.setSql(u("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (9, 'Pendente')"));
    pending.execSql();
    // Type 1 leaves BRUNO and CARLA. EVA is also type 1 but has no pre-test.
    pick(f->typeCombo, 1);
    run();
    // Queued before the click so the confirmation question consumes it.
    services.answers.push_back(ui::Answer::Yes);
    ASSERT_FALSE(window->statusText().isEmpty());
    click(f->deleteButton);
    EXPECT_EQ(services.questions, QStringList{ConstantText(u("MSGCONFEXCV"))});
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(u("; ")).toStdString();
    EXPECT_FALSE(window->result().isActive());
    EXPECT_TRUE(window->statusText().isEmpty()) << window->statusText().toStdString();  // no "1 / 1" of a listing gone
    EXPECT_EQ(count("select count(*) from TCANDIDATO where DWCANDIDATO in (2, 3)"), 0);
    // The listed candidates lose their rows in every related table, including BRUNO's course.
    for (const char* table : {"TCANDIDATOFUNCAO", "TCANDIDATOEMPREGO", "TCANDIDATOCURSO", "TCANDIDATOAVALIACAO"})
        EXPECT_EQ(count(qPrintable(u("select count(*) from %1 where DWCANDIDATO in (2, 3)").arg(QString::fromLatin1(table)))), 0) << table;
    EXPECT_EQ(count("select count(*) from TCANDIDATO"), 3);  // ANA, DANI and EVA untouched
    EXPECT_EQ(count("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 1"), 2);
    EXPECT_EQ(count("select count(*) from TCANDIDATOEMPREGO where DWCANDIDATO = 1"), 1);
    EXPECT_EQ(count("select count(*) from TFUNCAO where WFUNCAO = 9"), 1);
}

// Answering No keeps the listing open and all five candidates.
TEST_F(CvCleanUp, NoAtTheQuestionDeletesNothing)
{
    run();
    services.answers.push_back(ui::Answer::No);
    click(f->deleteButton);
    EXPECT_EQ(services.questions.size(), 1);
    EXPECT_TRUE(window->result().isActive());
    EXPECT_EQ(count("select count(*) from TCANDIDATO"), 5);
}

TEST_F(CvCleanUp, WithoutAListingOrWithAnEmptyOneThereIsNothingToDelete)
{
    // The first click comes with no listing. The second comes after an empty run, since there are
    // no evaluations in 2000. Both give the same error and ask no question.
    click(f->deleteButton);
    period("01012000", "31122000");
    run();
    EXPECT_TRUE(window->result().isActive());
    click(f->deleteButton);
    EXPECT_EQ(services.errors, (QStringList{ConstantText(u("MSGSEMEXCCV")), ConstantText(u("MSGSEMEXCCV"))}));
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(count("select count(*) from TCANDIDATO"), 5);
}

TEST_F(CvCleanUp, AFailureInTheMiddleDeletesNothingShowsTheServersTextAndKeepsPendingWork)
{
    // The trigger makes deleting CARLA fail. The unfiltered listing also holds ANA and BRUNO, so
    // some deletes may already have run when it fires.
    database.exec(u("create exception E_CANDIDATO_PROTEGIDO 'Candidato protegido pela auditoria'"));
    database.exec(u("create trigger T_PROTEGE for TCANDIDATO before delete as begin "
                    "if (old.DWCANDIDATO = 3) then exception E_CANDIDATO_PROTEGIDO; end"));
    db::Query pending(&dataModule->connection, &dataModule->transaction);
    pending.setSql(u("insert into TFUNCAO (WFUNCAO, SDESCRFUNCAO) values (9, 'Pendente')"));
    pending.execSql();
    run();
    services.answers.push_back(ui::Answer::Yes);
    click(f->deleteButton);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].contains(u("Candidato protegido pela auditoria"))) << services.errors[0].toStdString();
    EXPECT_FALSE(window->result().isActive());
    // Every count is back to the fixture's values, so all deletes done before the failure were
    // undone.
    EXPECT_EQ(count("select count(*) from TCANDIDATO"), 5);
    EXPECT_EQ(count("select count(*) from TCANDIDATOFUNCAO"), 5);
    EXPECT_EQ(count("select count(*) from TCANDIDATOAVALIACAO"), 5);
    EXPECT_EQ(count("select count(*) from TCANDIDATOCURSO"), 2);
    EXPECT_EQ(count("select count(*) from TFUNCAO where WFUNCAO = 9"), 1);
}

} // namespace
