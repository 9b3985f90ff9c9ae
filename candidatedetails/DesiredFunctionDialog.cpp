/*
 * Edits one row of TCANDIDATOFUNCAO, which pairs a candidate with a function. SetRecordKey names
 * the row through the OLD_ parameters, and the statements the constructor sets read and write it
 * by them. afterPost keeps the function stored last for savedFunction. The function list (TFUNCAO)
 * feeds the combo box and is read again after the functions window closes.
 */
#include "candidatedetails/DesiredFunctionDialog.h"

#include "ui_DesiredFunctionDialog.h"

#include "candidatedetails/SubRecordDialog.h"
#include "catalogs/FunctionsWindow.h"
#include "core/DataModule.h"
#include "platform/db/Field.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"

#include <QToolButton>

DesiredFunctionDialog::DesiredFunctionDialog(AppContext context, int candidateKey, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::DesiredFunctionDialog>()), m_candidateKey(candidateKey)
{
    setObjectName(QStringLiteral("TFrmAP001_010C"));
    setWindowTitle(QStringLiteral("Função Pretendida"));
    m_ui->setupUi(contentArea());
    // Select, modify and delete find the row by the OLD_ values. So picking another function
    // overwrites the loaded row instead of adding a second one.
    m_record.setSelectSql(QStringLiteral("select * from TCANDIDATOFUNCAO WHERE (DWCANDIDATO = :OLD_DWCANDIDATO) AND (WFUNCAO = :OLD_WFUNCAO)"));
    m_record.setInsertSql(QStringLiteral("insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (:DWCANDIDATO, :WFUNCAO)"));
    m_record.setModifySql(QStringLiteral("update TCANDIDATOFUNCAO set DWCANDIDATO = :DWCANDIDATO, WFUNCAO = :WFUNCAO "
                                            "where DWCANDIDATO = :OLD_DWCANDIDATO and WFUNCAO = :OLD_WFUNCAO"));
    m_record.setDeleteSql(QStringLiteral("delete from TCANDIDATOFUNCAO where DWCANDIDATO = :OLD_DWCANDIDATO and WFUNCAO = :OLD_WFUNCAO"));
    m_record.setRefreshSql(QStringLiteral("Select DWCANDIDATO, WFUNCAO from TCANDIDATOFUNCAO where DWCANDIDATO = :DWCANDIDATO and WFUNCAO = :WFUNCAO"));
    m_record.setKeyFields({QStringLiteral("DWCANDIDATO"), QStringLiteral("WFUNCAO")});
    // A new row belongs to the candidate this dialog was built for, whatever candidate
    // SetRecordKey named.
    m_record.afterInsert = [this](db::DataSet& d) { d.fieldByName(QStringLiteral("DWCANDIDATO")).setValue(m_candidateKey); };
    m_record.afterPost = [this](db::DataSet& d) { m_savedFunction = d.fieldByName(QStringLiteral("WFUNCAO")).value(); };

    m_functions.setObjectName(QStringLiteral("QryFuncao"));
    m_functions.setConnection(&m_context.dataModule.connection);
    m_functions.setTransaction(&m_context.dataModule.transaction);
    m_functions.setSelectSql(QStringLiteral("select * from TFUNCAO"));
    m_functions.open();
    m_ui->functionCombo->setList(&m_functions, QStringLiteral("WFUNCAO"), QStringLiteral("SDESCRFUNCAO"));

    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);
    connect(m_ui->functionListButton, &QToolButton::clicked, this, [this] { guarded([this] { editFunctionList(); }); });
    setUpSubRecordDialog(*this);
    resize(480, 150);
}

DesiredFunctionDialog::~DesiredFunctionDialog()
{
    try {
        m_functions.close();
    } catch (...) {
    }
}

void DesiredFunctionDialog::SetRecordKey(int candidateKey, int function)
{
    // Closed first so that the next opening selects the row these parameters name.
    if (m_record.isActive())
        m_record.close();
    m_record.paramByName(QStringLiteral("OLD_DWCANDIDATO")).setValue(candidateKey);
    m_record.paramByName(QStringLiteral("OLD_WFUNCAO")).setValue(function);
}

void DesiredFunctionDialog::editFunctionList()
{
    {
        // Scoped so the functions window is gone before the list is read again. After the modal
        // run, the list is closed and reopened so that functions added or changed there reach the
        // combo box, and reloadList refreshes it.
        FunctionsWindow functionsWindow(m_context, this);
        m_context.services.runModal(functionsWindow);
    }
    m_functions.close();
    m_functions.open();
    m_ui->functionCombo->reloadList();
}
