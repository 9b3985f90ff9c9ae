/*
 * Specialises the shared evaluation listing into the test and interview consultation. It supplies
 * the statement's select and joins and the grid's columns. It prints by running the listing's last
 * statement in its own dataset for EvaluationReport.
 */
#include "consultations/EvaluationConsultationWindow.h"

#include "consultations/EvaluationReport.h"
#include "core/DataModule.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Services.h"

#include "ui_EvaluationListingWindow.h"

// The form key names this window's section in the language files; finishSetup comes last, after
// the delete button this window does not use is hidden.
EvaluationConsultationWindow::EvaluationConsultationWindow(AppContext context, CandidateOpeners openers, QWidget* parent)
    : EvaluationListingWindow(context, std::move(openers), QStringLiteral("TFrmAP001_016"), parent)
{
    setWindowTitle(QStringLiteral("Consulta Entrevista/Teste"));
    resize(720, 375);
    m_ui->deleteButton->hide();
    finishSetup();
}

// The left outer join keeps evaluations with no pre-test, whose SDESCRPRETESE then comes back
// empty; MAVALIACAO is selected only for the report's assessment box.
QString EvaluationConsultationWindow::baseStatement() const
{
    // Every evaluation, with or without a pre-test.
    return QStringLiteral("select distinct a.dwcandidato, a.snome, b.dtavaliacao, b.bytipo,\r"
                          "b.byresultado, c.sdescrpretese, b.MAVALIACAO\r"
                          "from tcandidato a\r"
                          "inner join tcandidatoavaliacao b on a.dwcandidato=b.dwcandidato\r"
                          "left OUTER join tpreteste c on b.wpreteste=c.wpreteste\r");
}

QList<ui::DataSetModel::Column> EvaluationConsultationWindow::gridColumns() const
{
    return {{QStringLiteral("DWCANDIDATO"), QStringLiteral("Codigo"), 7},
            {QStringLiteral("SNOME"), QStringLiteral("Nome"), 30},
            {QStringLiteral("DTAVALIACAO"), QStringLiteral("Dt Avaliacao"), 13},
            {QStringLiteral("DescrTipoAvaliacao"), QStringLiteral("Tipo Avaliacao"), 15},
            {QStringLiteral("DescrResultadoAvaliacao"), QStringLiteral("Resultado"), 12},
            {QStringLiteral("SDESCRPRETESE"), QStringLiteral("PreTeste"), 25}};
}

void EvaluationConsultationWindow::printResult()
{
    if (!m_result.isActive())
        return;
    // The report gets a separate dataset holding m_result's statement but none of its lookup
    // fields, so the report maps the codes itself; this dataset is closed once the preview
    // returns.
    db::DataSet query;
    query.setObjectName(QStringLiteral("QryConsulta"));
    query.setConnection(&m_context.dataModule.connection);
    query.setTransaction(&m_context.dataModule.transaction);
    query.setParamCheck(false);
    query.setSelectSql(m_result.selectSql());
    EvaluationReport report(&query, m_context.services.now());
    report.preview(this, m_context.services);
    query.close();
}
