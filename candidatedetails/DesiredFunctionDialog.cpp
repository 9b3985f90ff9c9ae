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
    QryCadastro.setSelectSql(QStringLiteral("select * from TCANDIDATOFUNCAO WHERE (DWCANDIDATO = :OLD_DWCANDIDATO) AND (WFUNCAO = :OLD_WFUNCAO)"));
    QryCadastro.setInsertSql(QStringLiteral("insert into TCANDIDATOFUNCAO (DWCANDIDATO, WFUNCAO) values (:DWCANDIDATO, :WFUNCAO)"));
    QryCadastro.setModifySql(QStringLiteral("update TCANDIDATOFUNCAO set DWCANDIDATO = :DWCANDIDATO, WFUNCAO = :WFUNCAO "
                                            "where DWCANDIDATO = :OLD_DWCANDIDATO and WFUNCAO = :OLD_WFUNCAO"));
    QryCadastro.setDeleteSql(QStringLiteral("delete from TCANDIDATOFUNCAO where DWCANDIDATO = :OLD_DWCANDIDATO and WFUNCAO = :OLD_WFUNCAO"));
    QryCadastro.setRefreshSql(QStringLiteral("Select DWCANDIDATO, WFUNCAO from TCANDIDATOFUNCAO where DWCANDIDATO = :DWCANDIDATO and WFUNCAO = :WFUNCAO"));
    QryCadastro.setKeyFields({QStringLiteral("DWCANDIDATO"), QStringLiteral("WFUNCAO")});
    QryCadastro.afterInsert = [this](db::DataSet& d) { d.fieldByName(QStringLiteral("DWCANDIDATO")).setValue(m_candidateKey); };
    QryCadastro.afterPost = [this](db::DataSet& d) { m_savedFunction = d.fieldByName(QStringLiteral("WFUNCAO")).value(); };

    m_functions.setObjectName(QStringLiteral("QryFuncao"));
    m_functions.setConnection(&m_context.dm.DtbAP001);
    m_functions.setTransaction(&m_context.dm.IBTransactionAP001);
    m_functions.setSelectSql(QStringLiteral("select * from TFUNCAO"));
    m_functions.open();
    m_ui->functionCombo->setList(&m_functions, QStringLiteral("WFUNCAO"), QStringLiteral("SDESCRFUNCAO"));

    ui::bindForm(contentArea(), {DSCadastro}, &m_context.services);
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
    if (QryCadastro.isActive())
        QryCadastro.close();
    QryCadastro.paramByName(QStringLiteral("OLD_DWCANDIDATO")).setValue(candidateKey);
    QryCadastro.paramByName(QStringLiteral("OLD_WFUNCAO")).setValue(function);
}

void DesiredFunctionDialog::editFunctionList()
{
    {
        FunctionsWindow functionsWindow(m_context, this);
        m_context.services.runModal(functionsWindow);
    }
    m_functions.close();
    m_functions.open();
    m_ui->functionCombo->reloadList();
}
