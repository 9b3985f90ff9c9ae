/*
 * Lists the evaluations that match the inherited criteria and, on request, deletes the listed
 * candidates together with their dependent rows. The grid and the report use the same column
 * names. A deletion reads the candidate keys again from the current criteria inside the shared
 * transaction, then runs the delete statements for each key in a fixed order. The listing is
 * closed after either outcome.
 */
#include "consultations/CvCleanupWindow.h"
#include "maintenance/ReadOnlyControls.h"

#include "consultations/CvCleanupReport.h"
#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include "ui_EvaluationListingWindow.h"

namespace {

// The listing and the key statement both use these joins, so the deleted keys come from the same
// tables and links the listing selects from. Statement lines are separated by carriage returns.
const QString kJoins = QStringLiteral("from tcandidato a\r"
                                      "inner join tcandidatoavaliacao b on a.dwcandidato=b.dwcandidato\r"
                                      "inner join tpreteste c on b.wpreteste=c.wpreteste\r"
                                      "inner join tcandidatofuncao d on d.dwcandidato=a.dwcandidato\r"
                                      "inner join tfuncao e on e.wfuncao=d.wfuncao");

// The candidate's rows, the candidate last: the order in which nothing still refers to a row
// when it goes.
const char* const kDeletes[] = {
    "delete from tcandidatofuncao where dwcandidato = :dwcandidato",
    "delete from tcandidatoemprego where dwcandidato = :dwcandidato",
    "delete from tcandidatocurso where dwcandidato = :dwcandidato",
    "delete from tcandidatoavaliacao where dwcandidato = :dwcandidato",
    "delete from tcandidato where dwcandidato = :dwcandidato",
};

} // namespace

CvCleanupWindow::CvCleanupWindow(AppContext context, CandidateOpeners openers, QWidget* parent)
    : EvaluationListingWindow(context, std::move(openers), QStringLiteral("TFrmAP001_017"), parent)
{
    setWindowTitle(QStringLiteral("Limpeza de Curriculos"));
    resize(755, 375);
    connect(m_ui->deleteButton, &QToolButton::clicked, this,
            [this] { ui::guarded(m_context.services, [this] { cleanUp(); }); });
    finishSetup();
    keepWritingOff(m_context, this, {m_ui->deleteButton});
}

QString CvCleanupWindow::baseStatement() const
{
    // Only evaluations with a pre-test, of candidates with a desired function.
    return QStringLiteral("select distinct a.dwcandidato, a.snome, b.dtavaliacao, b.bytipo,\r"
                          "b.byresultado, c.sdescrpretese, e.sdescrfuncao\r") +
           kJoins;
}

QString CvCleanupWindow::buildKeyStatement() const
{
    QString sql = QStringLiteral("select distinct a.dwcandidato\r") + kJoins;
    // The filter is appended only when it is present and non-empty. With no filter, every
    // candidate reachable through the joins is returned.
    if (const std::optional<QString> where = buildWhere(); where && !where->isEmpty())
        sql += QStringLiteral("\rWHERE\r") + *where;
    return sql;
}

QList<ui::DataSetModel::Column> CvCleanupWindow::gridColumns() const
{
    return {{QStringLiteral("DWCANDIDATO"), QStringLiteral("Codigo"), 7},
            {QStringLiteral("SNOME"), QStringLiteral("Nome"), 24},
            {QStringLiteral("DTAVALIACAO"), QStringLiteral("Dt Avaliacao"), 13},
            {QStringLiteral("SDESCRPRETESE"), QStringLiteral("PreTeste"), 18},
            {QStringLiteral("DescrTipoAvaliacao"), QStringLiteral("Tipo Avaliacao"), 15},
            {QStringLiteral("DescrResultadoAvaliacao"), QStringLiteral("Resultado"), 12},
            {QStringLiteral("SDESCRFUNCAO"), QStringLiteral("Funcao"), 18}};
}

void CvCleanupWindow::printResult()
{
    if (!m_result.isActive())
        return;
    CvCleanupReport::Criteria criteria;
    criteria.periodo = m_ui->firstDateEdit->text() + report::reportText(" a ") + m_ui->lastDateEdit->text();
    criteria.avaliacao = m_ui->typeCombo->currentText();
    criteria.resultado = m_ui->resultCombo->currentText();
    criteria.ordenado = m_ui->sortCombo->currentText();
    // The current row is remembered before the preview and restored after it. This happens only
    // while the dataset is still open and there was a current row (recNo not negative).
    const int current = m_result.recNo();
    CvCleanupReport report(&m_result, criteria, m_context.services.now());
    report.preview(this, m_context.services);
    if (m_result.isActive() && current >= 0)
        m_result.setRecNo(current);
}

void CvCleanupWindow::cleanUp()
{
    // A closed or empty listing leaves nothing to delete and shows MSGSEMEXCCV. Answering No to
    // MSGCONFEXCV leaves everything as it is and shows no message.
    if (m_result.isActive() && !m_result.isEmpty()) {
        if (m_context.services.ask(constant("MSGCONFEXCV"), ui::Buttons::YesNo) == ui::Answer::Yes)
            deleteListedCandidates();
        return;
    }
    m_context.services.showError(constant("MSGSEMEXCCV"));
}

std::vector<int> CvCleanupWindow::readKeys()
{
    db::Query keys(&m_context.dataModule.connection, &m_context.dataModule.transaction);
    keys.setSql(buildKeyStatement());
    keys.open();
    std::vector<int> result;
    // Reads one integer per row from the first column. Three matching candidates give three keys;
    // no rows give an empty vector, and then nothing is deleted.
    for (; !keys.eof(); keys.next())
        result.push_back(keys.field(0).asInteger());
    keys.close();
    return result;
}

void CvCleanupWindow::deleteListedCandidates()
{
    db::Transaction& transaction = m_context.dataModule.transaction;
    // What other windows left pending is theirs: kept before the run, so that a failure here
    // undoes only the deletions.
    if (transaction.isActive())
        transaction.commitRetaining();
    else
        transaction.start();
    try {
        // The keys are read inside this run's transaction, after pending work has been kept, and
        // they come from the criteria as they stand rather than from the rows on screen.
        const std::vector<int> candidates = readKeys();
        std::vector<std::unique_ptr<db::Query>> deletes;
        // Each of the five statements is prepared once and then reused for every key.
        for (const char* text : kDeletes) {
            auto query = std::make_unique<db::Query>(&m_context.dataModule.connection, &transaction);
            query->setSql(QString::fromLatin1(text));
            query->prepare();
            deletes.push_back(std::move(query));
        }
        // For each candidate, all statements run in kDeletes order before the next candidate
        // starts. Three keys give fifteen executions, and they are committed together.
        for (int key : candidates)
            for (const auto& query : deletes) {
                query->paramByName(QStringLiteral("dwcandidato")).setAsInteger(key);
                query->execSql();
            }
        deletes.clear();
        transaction.commit();
    } catch (const std::exception& e) {
        // Any std::exception from reading, preparing or executing rolls back the run's deletions
        // while the transaction is still active. The listing is then closed and the error's text
        // is shown.
        if (transaction.isActive())
            transaction.rollback();
        discardResult();
        m_context.services.showError(QString::fromUtf8(e.what()));
        return;
    }
    discardResult();  // the listing and its "n / N" go together
}
