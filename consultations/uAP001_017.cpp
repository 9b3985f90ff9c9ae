/*
 * The CV cleaning window: it lists evaluations of candidates under the criteria of TFrmAvaliacao,
 * prints them, and deletes every candidate the same criteria select. The grid's statement and the
 * key statement share kJoins and BuildWhere, so the candidates deleted are the ones whose rows the
 * grid can show. Deletion reads the keys again from the database and runs five prepared deletes
 * per candidate inside the data module's transaction, committing all or rolling back all.
 */
#include "consultations/uAP001_017.h"

#include "consultations/uQrAP001_017.h"
#include "core/uMainDataModule.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include "ui_uFrmAvaliacao.h"

namespace {

// Inner joins: only candidates with an evaluation that has a pre-test and with at least one
// desired function appear; the lines are separated with \r.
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

TFrmAP001_017::TFrmAP001_017(AppContext context, CandidateOpeners openers, QWidget* parent)
    : TFrmAvaliacao(context, std::move(openers), QStringLiteral("TFrmAP001_017"), parent)
{
    setObjectName(QStringLiteral("TFrmAP001_017"));
    setWindowTitle(QStringLiteral("Limpeza de Curriculos"));
    resize(755, 375);
    // The delete button runs inside ui::guarded.
    connect(m_ui->ToolButton4, &QToolButton::clicked, this,
            [this] { ui::guarded(m_context.services, [this] { ActExcluirExecute(); }); });
    // Called after the title, size and connection are set.
    finishSetup(QStringLiteral("TFrmAP001_017"));
}

QString TFrmAP001_017::baseStatement() const
{
    // Only evaluations with a pre-test, of candidates with a desired function.
    return QStringLiteral("select distinct a.dwcandidato, a.snome, b.dtavaliacao, b.bytipo,\r"
                          "b.byresultado, c.sdescrpretese, e.sdescrfuncao\r") +
           kJoins;
}

QString TFrmAP001_017::BuildKeyStatement() const
{
    // distinct: a candidate with several evaluations or functions yields one key, so it is deleted
    // once.
    QString sql = QStringLiteral("select distinct a.dwcandidato\r") + kJoins;
    // No criteria, or empty ones, give no where: every candidate the joins reach.
    if (const std::optional<QString> where = BuildWhere(); where && !where->isEmpty())
        sql += QStringLiteral("\rWHERE\r") + *where;
    return sql;
}

QList<ui::DataSetModel::Column> TFrmAP001_017::gridColumns() const
{
    return {{QStringLiteral("DWCANDIDATO"), QStringLiteral("Codigo"), 7},
            {QStringLiteral("SNOME"), QStringLiteral("Nome"), 24},
            {QStringLiteral("DTAVALIACAO"), QStringLiteral("Dt Avaliacao"), 13},
            {QStringLiteral("SDESCRPRETESE"), QStringLiteral("PreTeste"), 18},
            {QStringLiteral("DescrTipoAvaliacao"), QStringLiteral("Tipo Avaliacao"), 15},
            {QStringLiteral("DescrResultadoAvaliacao"), QStringLiteral("Resultado"), 12},
            {QStringLiteral("SDESCRFUNCAO"), QStringLiteral("Funcao"), 18}};
}

void TFrmAP001_017::ActImprimirExecute()
{
    if (!m_cdsConsulta.isActive())
        return;
    TQrAP001_017::Criteria criteria;
    criteria.periodo = m_ui->edDtInicial->text() + QStringLiteral(" a ") + m_ui->edDtFinal->text();
    criteria.avaliacao = m_ui->CbTipoAvaliacao->currentText();
    criteria.resultado = m_ui->CbResultadoAvaliacao->currentText();
    criteria.ordenado = m_ui->CbOrdenado->currentText();
    // The report walks the data set, so the current row is kept and set again after the preview.
    const int current = m_cdsConsulta.recNo();
    TQrAP001_017 report(&m_cdsConsulta, criteria, m_context.services.now());
    report.preview(this, m_context.services);
    if (m_cdsConsulta.isActive() && current >= 0)
        m_cdsConsulta.setRecNo(current);
}

void TFrmAP001_017::ActExcluirExecute()
{
    // Deleting needs a filtered, non-empty result; otherwise only the message is shown. Answering
    // No returns without one.
    if (m_cdsConsulta.isActive() && !m_cdsConsulta.isEmpty()) {
        if (m_context.services.ask(constant("MSGCONFEXCV"), ui::Buttons::YesNo) == ui::Answer::Yes)
            DeleteCandidates();
        return;
    }
    m_context.services.showError(constant("MSGSEMEXCCV"));
}

std::vector<int> TFrmAP001_017::readKeys()
{
    // The keys come from the database with the current criteria, not from the rows held in the
    // grid.
    db::Query keys(&m_context.dm.DtbAP001, &m_context.dm.IBTransactionAP001);
    keys.setSql(BuildKeyStatement());
    keys.open();
    std::vector<int> result;
    for (; !keys.eof(); keys.next())
        result.push_back(keys.field(0).asInteger());
    keys.close();
    return result;
}

void TFrmAP001_017::DeleteCandidates()
{
    // The deletions run in the data module's transaction.
    db::Transaction& transaction = m_context.dm.IBTransactionAP001;
    // What other windows left pending is theirs: kept before the run, so that a failure here
    // undoes only the deletions.
    if (transaction.isActive())
        transaction.commitRetaining();
    else
        transaction.start();
    try {
        // Keys are read inside the transaction, before any deletion.
        const std::vector<int> candidates = readKeys();
        std::vector<std::unique_ptr<db::Query>> deletes;
        for (const char* text : kDeletes) {
            auto query = std::make_unique<db::Query>(&m_context.dm.DtbAP001, &transaction);
            query->setSql(QString::fromLatin1(text));
            // Prepared once, then run for each candidate with a new parameter value.
            query->prepare();
            deletes.push_back(std::move(query));
        }
        // Each candidate runs all five deletes in kDeletes order; e.g. 2 candidates make 10
        // executions.
        for (int key : candidates)
            for (const auto& query : deletes) {
                query->paramByName(QStringLiteral("dwcandidato")).setAsInteger(key);
                query->execSql();
            }
        // The queries are released before the commit.
        deletes.clear();
        transaction.commit();
    } catch (const std::exception& e) {
        // Rolled back only if the failure left the transaction open.
        if (transaction.isActive())
            transaction.rollback();
        // Closed on both paths, so the grid stops showing rows that may be gone; the operator
        // filters again to see the rest.
        m_cdsConsulta.close();
        m_context.services.showError(QString::fromUtf8(e.what()));
        return;
    }
    m_cdsConsulta.close();
}
