/*
 * Edits one test or interview of a candidate in TCANDIDATOAVALIACAO, the row named by candidate,
 * type and date. SetRecordKey fills the OLD_ parameters that the select, update and delete
 * statements compare. afterInsert fills the candidate and employee of a new row, and afterPost
 * keeps the stored type and date for savedKey. The pre-test list (TPRETESTE) is opened in the
 * constructor to feed its combo box and is closed in the destructor.
 */
#include "candidatedetails/EvaluationDialog.h"

#include "ui_EvaluationDialog.h"

#include "candidatedetails/SubRecordDialog.h"
#include "core/DataModule.h"
#include "platform/db/Field.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"

EvaluationDialog::EvaluationDialog(AppContext context, int candidateKey, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::EvaluationDialog>()), m_candidateKey(candidateKey)
{
    setObjectName(QStringLiteral("TFrmAP001_010D"));
    setWindowTitle(QStringLiteral("Testes/Entrevistas"));
    m_ui->setupUi(contentArea());
    m_record.setSelectSql(QStringLiteral("select * from TCANDIDATOAVALIACAO WHERE (DWCANDIDATO = :OLD_DWCANDIDATO) AND "
                                            "(BYTIPO = :OLD_BYTIPO) AND (DTAVALIACAO = :OLD_DTAVALIACAO)"));
    m_record.setInsertSql(QStringLiteral("insert into TCANDIDATOAVALIACAO (BYRESULTADO, BYTIPO, DTAVALIACAO, DWCANDIDATO, MAVALIACAO, WFUNCIONARIO, WPRETESTE) "
                                            "values (:BYRESULTADO, :BYTIPO, :DTAVALIACAO, :DWCANDIDATO, :MAVALIACAO, :WFUNCIONARIO, :WPRETESTE)"));
    m_record.setModifySql(QStringLiteral("update TCANDIDATOAVALIACAO set BYRESULTADO = :BYRESULTADO, BYTIPO = :BYTIPO, "
                                            "DTAVALIACAO = :DTAVALIACAO, DWCANDIDATO = :DWCANDIDATO, MAVALIACAO = :MAVALIACAO, "
                                            "WFUNCIONARIO = :WFUNCIONARIO, WPRETESTE = :WPRETESTE where BYTIPO = :OLD_BYTIPO and "
                                            "DTAVALIACAO = :OLD_DTAVALIACAO and DWCANDIDATO = :OLD_DWCANDIDATO"));
    m_record.setDeleteSql(QStringLiteral("delete from TCANDIDATOAVALIACAO where BYTIPO = :OLD_BYTIPO and "
                                            "DTAVALIACAO = :OLD_DTAVALIACAO and DWCANDIDATO = :OLD_DWCANDIDATO"));
    m_record.setRefreshSql(QStringLiteral("Select DWCANDIDATO, BYTIPO, DTAVALIACAO, MAVALIACAO, WPRETESTE, WFUNCIONARIO, BYRESULTADO "
                                             "from TCANDIDATOAVALIACAO where BYTIPO = :BYTIPO and DTAVALIACAO = :DTAVALIACAO and "
                                             "DWCANDIDATO = :DWCANDIDATO"));
    m_record.setKeyFields({QStringLiteral("DWCANDIDATO"), QStringLiteral("BYTIPO"), QStringLiteral("DTAVALIACAO")});
    // Both values are set only on a new row. An edited row keeps the candidate and employee it was
    // read with.
    m_record.afterInsert = [this](db::DataSet& d) {
        d.fieldByName(QStringLiteral("WFUNCIONARIO")).setValue(1);
        d.fieldByName(QStringLiteral("DWCANDIDATO")).setValue(m_candidateKey);
    };
    m_record.afterPost = [this](db::DataSet& d) {
        // Taken after the post, so it holds the key the row has now. That key differs from the one
        // SetRecordKey gave when the type or date was edited.
        m_savedKey = {d.fieldByName(QStringLiteral("BYTIPO")).value(), d.fieldByName(QStringLiteral("DTAVALIACAO")).value()};
    };

    m_preTests.setObjectName(QStringLiteral("QryPreTeste"));
    m_preTests.setConnection(&m_context.dataModule.connection);
    m_preTests.setTransaction(&m_context.dataModule.transaction);
    m_preTests.setSelectSql(QStringLiteral("select * from TPRETESTE"));
    m_preTests.open();
    m_ui->preTestCombo->setList(&m_preTests, QStringLiteral("WPRETESTE"), QStringLiteral("SDESCRPRETESE"));

    // Each entry stores the number at its position: the first type stores 1 and the second stores
    // 2, and results run from 1 to 3 the same way. Reordering the entries in the design therefore
    // changes what is stored.
    m_ui->RxDBcbTipo->setItems(m_ui->RxDBcbTipo->itemTexts(), {1, 2});
    m_ui->resultCombo->setItems(m_ui->resultCombo->itemTexts(), {1, 2, 3});
    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);
    setUpSubRecordDialog(*this);
    resize(560, 320);
}

EvaluationDialog::~EvaluationDialog()
{
    // Closing may throw, and an exception must not escape a destructor, so any error is dropped.
    try {
        m_preTests.close();
    } catch (...) {
    }
}

void EvaluationDialog::SetRecordKey(int candidateKey, int type, const QDate& date)
{
    // Closed first so that the next opening selects the row these parameters name.
    if (m_record.isActive())
        m_record.close();
    m_record.paramByName(QStringLiteral("OLD_DWCANDIDATO")).setValue(candidateKey);
    m_record.paramByName(QStringLiteral("OLD_BYTIPO")).setValue(type);
    m_record.paramByName(QStringLiteral("OLD_DTAVALIACAO")).setValue(date);
}

void EvaluationDialog::saveChanges()
{
    if (!m_record.isActive())
        return;
    // An index below 0 means no type is chosen. The checks run in order, and the first failure
    // shows its message and returns without saving.
    if (m_ui->RxDBcbTipo->currentIndex() < 0) {
        m_context.services.showMessage(text("MSGCMPTPAVA"));
        return;
    }
    if (!m_ui->DBDataAvaliacao->typedDate()) {
        m_context.services.showMessage(text("MSGCMPDTAVA"));
        return;
    }
    RecordWindow::saveChanges();
}
