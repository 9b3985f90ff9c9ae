/*
 * Edits one past job of a candidate in TCANDIDATOEMPREGO, the row named by candidate, company and
 * entry date. SetRecordKey puts those values into the OLD_ parameters, which the select, update
 * and delete statements compare. afterPost records the company and entry date actually stored.
 * saveChanges passes a row on to the base save only once it has a company and an entry date.
 */
#include "candidatedetails/EmploymentDialog.h"

#include "ui_EmploymentDialog.h"

#include "candidatedetails/SubRecordDialog.h"
#include "platform/db/Field.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"

EmploymentDialog::EmploymentDialog(AppContext context, int candidateKey, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::EmploymentDialog>()), m_candidateKey(candidateKey)
{
    setObjectName(QStringLiteral("TFrmAP001_010B"));
    setWindowTitle(QStringLiteral("Experiência Profissional"));
    m_ui->setupUi(contentArea());
    m_record.setSelectSql(QStringLiteral("select * from TCANDIDATOEMPREGO WHERE (DWCANDIDATO = :OLD_DWCANDIDATO) AND "
                                            "(SNOMEEMPRESA = :OLD_SNOMEEMPRESA) AND (DTENTRADA = :OLD_DTENTRADA)"));
    m_record.setInsertSql(QStringLiteral("insert into TCANDIDATOEMPREGO (DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, DTSAIDA, SCARGO, BYMOTIVOSAIDA, SATIVIDADES) "
                                            "values (:DWCANDIDATO, :SNOMEEMPRESA, :DTENTRADA, :DTSAIDA, :SCARGO, :BYMOTIVOSAIDA, :SATIVIDADES)"));
    m_record.setModifySql(QStringLiteral("update TCANDIDATOEMPREGO set DWCANDIDATO = :DWCANDIDATO, SNOMEEMPRESA = :SNOMEEMPRESA, "
                                            "DTENTRADA = :DTENTRADA, DTSAIDA = :DTSAIDA, SCARGO = :SCARGO, BYMOTIVOSAIDA = :BYMOTIVOSAIDA, "
                                            "SATIVIDADES = :SATIVIDADES where DWCANDIDATO = :OLD_DWCANDIDATO and "
                                            "SNOMEEMPRESA = :OLD_SNOMEEMPRESA and DTENTRADA = :OLD_DTENTRADA"));
    m_record.setDeleteSql(QStringLiteral("delete from TCANDIDATOEMPREGO where DWCANDIDATO = :OLD_DWCANDIDATO and "
                                            "SNOMEEMPRESA = :OLD_SNOMEEMPRESA and DTENTRADA = :OLD_DTENTRADA"));
    m_record.setRefreshSql(QStringLiteral("Select DWCANDIDATO, SNOMEEMPRESA, DTENTRADA, DTSAIDA, SCARGO, BYMOTIVOSAIDA, SATIVIDADES "
                                             "from TCANDIDATOEMPREGO where DWCANDIDATO = :DWCANDIDATO and "
                                             "SNOMEEMPRESA = :SNOMEEMPRESA and DTENTRADA = :DTENTRADA"));
    m_record.setKeyFields({QStringLiteral("DWCANDIDATO"), QStringLiteral("SNOMEEMPRESA"), QStringLiteral("DTENTRADA")});
    // Only a new row gets the candidate here. An edited row keeps the candidate it was read with,
    // since the update writes the field's current value.
    m_record.afterInsert = [this](db::DataSet& d) { d.fieldByName(QStringLiteral("DWCANDIDATO")).setValue(m_candidateKey); };
    // Read after the post, so an edited company or date yields the new key and not the one
    // SetRecordKey gave.
    m_record.afterPost = [this](db::DataSet& d) {
        m_savedKey = {d.fieldByName(QStringLiteral("SNOMEEMPRESA")).value(), d.fieldByName(QStringLiteral("DTENTRADA")).value()};
    };
    // "Não Mencionado" stands for a reason not given: it stores null, and a null shows it.
    m_ui->leavingReasonCombo->setItems(m_ui->leavingReasonCombo->itemTexts(), {QVariant(), 1, 2, 3, 4});
    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);
    setUpSubRecordDialog(*this);
    resize(560, 330);
}

// Nothing beyond the members' own destructors, because this dialog opens no list dataset of its
// own.
EmploymentDialog::~EmploymentDialog() = default;

void EmploymentDialog::SetRecordKey(int candidateKey, const QString& company, const QDate& entry)
{
    // An open record is closed before the parameters change, so the next opening reads the row
    // they name.
    if (m_record.isActive())
        m_record.close();
    m_record.paramByName(QStringLiteral("OLD_DWCandidato")).setValue(candidateKey);
    m_record.paramByName(QStringLiteral("OLD_SNomeEmpresa")).setValue(company);
    m_record.paramByName(QStringLiteral("OLD_DtEntrada")).setValue(entry);
}

void EmploymentDialog::saveChanges()
{
    // With no record open there is nothing to check or save, and no message is shown.
    if (!m_record.isActive())
        return;
    // The checks run in order, and the first one that fails shows its message and stops. For
    // example, a row missing both company and date reports only the company.
    if (m_ui->dbEmpresa->text().isEmpty()) {
        m_context.services.showMessage(text("MSGCMPEMPRE"));
        return;
    }
    if (!m_ui->DBDataAdmissao->typedDate()) {
        m_context.services.showMessage(text("MSGCMPDTADM"));
        return;
    }
    RecordWindow::saveChanges();
}
