/*
 * Edits one TVAGACANDIDATO row, chosen by the pair of vacancy and candidate keys. The caller first
 * calls prepareAdd, prepareEdit or deleteEntry to set CandidateKey and VacancyKey. firstShown then
 * either keeps a begun insert or reopens m_record with the pair as parameters. Before each post,
 * beforePost writes CandidateKey into DWCANDIDATO. m_vacancies and m_statuses feed the two combo
 * boxes, and each list can be edited from the button beside its box and re-read afterwards.
 */
#include "vacancies/SelectionProcessDialog.h"

#include "ui_SelectionProcessDialog.h"

#include "core/DataModule.h"
#include "maintenance/CodeListEditor.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"
#include "vacancies/VacancyWindow.h"

#include <QAction>
#include <QToolButton>

SelectionProcessDialog::SelectionProcessDialog(AppContext context, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::SelectionProcessDialog>())
{
    setObjectName(QStringLiteral("TfcdProcessoSeletivo"));
    setWindowTitle(QStringLiteral("Processo Seletivo"));
    m_ui->setupUi(contentArea());
    // Both parameters filter the select, so the dataset holds only the rows of one vacancy and
    // candidate pair.
    m_record.setSelectSql(QStringLiteral("select * from TVAGACANDIDATO where DWCANDIDATO= :DWCANDIDATO and DWVAGA= :DWVAGA"));
    m_record.setInsertSql(QStringLiteral("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, SINFCOMPL, DTSELECAO, BYSTATUS) "
                                            "values (:DWVAGA, :DWCANDIDATO, :SINFCOMPL, :DTSELECAO, :BYSTATUS)"));
    // The update may move the entry to another vacancy. The row is found by the OLD_ values of
    // both keys.
    m_record.setModifySql(QStringLiteral("update TVAGACANDIDATO set DWVAGA = :DWVAGA, DWCANDIDATO = :DWCANDIDATO, "
                                            "SINFCOMPL = :SINFCOMPL, DTSELECAO = :DTSELECAO, BYSTATUS = :BYSTATUS "
                                            "where DWVAGA = :OLD_DWVAGA and DWCANDIDATO = :OLD_DWCANDIDATO"));
    m_record.setDeleteSql(QStringLiteral("delete from TVAGACANDIDATO where DWVAGA = :OLD_DWVAGA and DWCANDIDATO = :OLD_DWCANDIDATO"));
    m_record.setRefreshSql(QStringLiteral("Select DWVAGA, DWCANDIDATO, SINFCOMPL, DTSELECAO, BYSTATUS from TVAGACANDIDATO "
                                             "where DWVAGA = :DWVAGA and DWCANDIDATO = :DWCANDIDATO"));
    m_record.setKeyFields({QStringLiteral("DWVAGA"), QStringLiteral("DWCANDIDATO")});
    // Whatever the form holds, a posted row takes DWCANDIDATO from CandidateKey.
    m_record.beforePost = [this](db::DataSet&) { setCandidateBeforePost(); };
    // Both lookup datasets share the data module's connection and transaction and differ only in
    // object name and SQL.
    for (auto [list, name, sql] : {std::tuple{&m_vacancies, "qConsVagas", "select DWVAGA, SDESCRVAGA from TVAGA"},
                                   std::tuple{&m_statuses, "qVagaCandStatus", "select * from TVAGACANDSTATUS"}}) {
        list->setObjectName(QString::fromLatin1(name));
        list->setConnection(&m_context.dataModule.connection);
        list->setTransaction(&m_context.dataModule.transaction);
        list->setSelectSql(QString::fromLatin1(sql));
    }
    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);
    connect(m_ui->vacancyButton, &QToolButton::clicked, this, [this] { guarded([this] { openVacancies(); }); });
    connect(m_ui->statusListButton, &QToolButton::clicked, this, [this] { guarded([this] { editStatuses(); }); });
    // Search and the navigator are removed because the dialog works on the single entry of one
    // pair.
    setActionVisible(QStringLiteral("ActLocalizar"), false);
    navigator()->hide();
    resize(520, 300);
}

SelectionProcessDialog::~SelectionProcessDialog()
{
    // Exceptions are swallowed because a destructor is noexcept by default, and one escaping it
    // would terminate the program.
    try {
        m_vacancies.close();
        m_statuses.close();
    } catch (...) {
    }
}

QString SelectionProcessDialog::CandidateEntriesSql()
{
    return QStringLiteral(
        "Select TVAGACANDIDATO.DWVAGA Vaga, SDESCRVAGA Titulo, DTSELECAO Data_Selecao, SDescrStatus Status "
        "from TVAGACANDIDATO join TVAGA on TVAGA.DWVAGA = TVAGACANDIDATO.DWVAGA "
        "left join TVAGACANDSTATUS on TVAGACANDSTATUS.BYSTATUS = TVAGACANDIDATO.BYSTATUS "
        "where TVAGACANDIDATO.DWCANDIDATO = :DWCANDIDATO order by DTSELECAO");
}

void SelectionProcessDialog::prepareAdd(int candidateKey)
{
    // The record is opened before actAdicionar so the insert begins on an open dataset. firstShown
    // later sees the Insert state and keeps the new row.
    m_record.open();
    action(QStringLiteral("actAdicionar"))->trigger();
    CandidateKey = candidateKey;
    VacancyKey = 0;
}

void SelectionProcessDialog::prepareEdit(int candidateKey, int vacancyKey)
{
    // Nothing is loaded here. firstShown applies the pair as parameters and reopens the record.
    m_record.open();
    CandidateKey = candidateKey;
    VacancyKey = vacancyKey;
}

bool SelectionProcessDialog::deleteEntry(int candidateKey, int vacancyKey)
{
    prepareEdit(candidateKey, vacancyKey);
    loadWithoutShowing();
    // With no row for the pair, nothing is deleted and the result is false.
    if (m_record.isEmpty())
        return false;
    action(QStringLiteral("actApagar"))->trigger();
    // Success is judged by the row being gone, so a declined or refused delete returns false.
    return m_record.isEmpty();
}

void SelectionProcessDialog::firstShown()
{
    RecordWindow::firstShown();
    m_ui->vacancyCombo->setList(&m_vacancies, QStringLiteral("DWVAGA"), QStringLiteral("SDESCRVAGA"));
    m_ui->statusCombo->setList(&m_statuses, QStringLiteral("BYSTATUS"), QStringLiteral("SDESCRSTATUS"));
    m_ui->vacancyCombo->setFocus();
    // A new entry begun by the caller stays; otherwise the entry of the pair, or nothing.
    if (m_record.state() == db::DataSet::State::Insert)
        return;
    m_record.close();
    m_record.paramByName(QStringLiteral("DWVAGA")).setValue(VacancyKey);
    m_record.paramByName(QStringLiteral("DWCANDIDATO")).setValue(CandidateKey);
    m_record.open();
}

void SelectionProcessDialog::windowClosed()
{
    m_vacancies.close();
    m_record.close();
}

void SelectionProcessDialog::setCandidateBeforePost() { m_record.fieldByName(QStringLiteral("DWCANDIDATO")).setValue(CandidateKey); }

void SelectionProcessDialog::saveChanges()
{
    if (!hasPendingEdit())
        return;
    // Values in the controls are pushed into the fields first, so the check sees a status just
    // picked in the combo.
    m_recordSource->updateRecord();
    // Without a status the save is refused with MSGCMPSITUA, and the edit stays pending.
    if (m_record.fieldByName(QStringLiteral("BYSTATUS")).isNull()) {
        m_context.services.showMessage(text("MSGCMPSITUA"));
        return;
    }
    RecordWindow::saveChanges();
}

void SelectionProcessDialog::openVacancies()
{
    {
        VacancyWindow vacancyWindow(m_context, this);
        m_context.services.runModal(vacancyWindow);
    }
    m_ui->vacancyCombo->reloadList();
}

void SelectionProcessDialog::editStatuses()
{
    {
        CodeListEditor editor(m_context, this);
        editor.setCaption(text("TXTLSTSTPRS"));
        editor.OpenList(QStringLiteral("TVAGACANDSTATUS"), QStringLiteral("BYSTATUS"), QString(), QStringLiteral("SDESCRSTATUS"));
        m_context.services.runModal(editor);
    }
    m_ui->statusCombo->reloadList();
}
