/*
 * Edits the TVAGA table with the same numbering scheme as the company window. firstShown sets the
 * numbering names, shows the key edit, opens the record, then fills four code-list boxes through
 * LoadList and binds the company box to m_companies. Each list button opens CodeListEditor through
 * editList, which then reloads its box with LoadList. findRecord settles a pending edit before the
 * search dialog moves to another vacancy.
 */
#include "vacancies/VacancyWindow.h"

#include "ui_VacancyWindow.h"

#include "core/DataModule.h"
#include "maintenance/CodeListEditor.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/db/Query.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"
#include "vacancies/KeyNumbering.h"

#include <QToolButton>

namespace {
// kColumns, kParams and kAssignments must name the same columns in the same order, because insert
// pairs the first two.
const QString kColumns = QStringLiteral(
    "DWVAGA, SDESCRVAGA, DWEMPRESA, SSEGMENTO, DTABERTURA, DTFECHAMENTO, SNMRESPONS, STIPOVAGA, FSALARIO, SSITUACAO, "
    "SFORMAANUNCIO, SSIGLAVAGA, SSALARIO");
const QString kParams = QStringLiteral(
    ":DWVAGA, :SDESCRVAGA, :DWEMPRESA, :SSEGMENTO, :DTABERTURA, :DTFECHAMENTO, :SNMRESPONS, :STIPOVAGA, :FSALARIO, "
    ":SSITUACAO, :SFORMAANUNCIO, :SSIGLAVAGA, :SSALARIO");
// DWVAGA itself can be updated. The row is found by :OLD_DWVAGA.
const QString kAssignments = QStringLiteral(
    "DWVAGA = :DWVAGA, SDESCRVAGA = :SDESCRVAGA, DWEMPRESA = :DWEMPRESA, SSEGMENTO = :SSEGMENTO, DTABERTURA = :DTABERTURA, "
    "DTFECHAMENTO = :DTFECHAMENTO, SNMRESPONS = :SNMRESPONS, STIPOVAGA = :STIPOVAGA, FSALARIO = :FSALARIO, "
    "SSITUACAO = :SSITUACAO, SFORMAANUNCIO = :SFORMAANUNCIO, SSIGLAVAGA = :SSIGLAVAGA, SSALARIO = :SSALARIO");
} // namespace

VacancyWindow::VacancyWindow(AppContext context, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::VacancyWindow>())
{
    setObjectName(QStringLiteral("TfcdVaga"));
    setWindowTitle(QStringLiteral("Cadastro de Vagas"));
    m_ui->setupUi(contentArea());
    m_record.setSelectSql(QStringLiteral("select * from TVAGA"));
    m_record.setInsertSql(QStringLiteral("insert into TVAGA (%1) values (%2)").arg(kColumns, kParams));
    m_record.setModifySql(QStringLiteral("update TVAGA set %1 where DWVAGA = :OLD_DWVAGA").arg(kAssignments));
    m_record.setDeleteSql(QStringLiteral("delete from TVAGA where DWVAGA = :OLD_DWVAGA"));
    m_record.setRefreshSql(QStringLiteral("Select %1 from TVAGA where DWVAGA = :DWVAGA").arg(kColumns));
    // The companies lookup uses the data module's connection and transaction and is sorted by
    // SNOMEFANTASIA for the company box.
    m_companies.setObjectName(QStringLiteral("qconsEmpresa"));
    m_companies.setConnection(&m_context.dataModule.connection);
    m_companies.setTransaction(&m_context.dataModule.transaction);
    m_companies.setSelectSql(QStringLiteral("select * from TEMPRESA order by SNOMEFANTASIA"));
    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);

    // Each entry pairs a list button with the member function that edits its list.
    const std::pair<QToolButton*, void (VacancyWindow::*)()> buttons[] = {
        {m_ui->advertisementListButton, &VacancyWindow::editAdvertisementKinds},
        {m_ui->vacancyTypeListButton, &VacancyWindow::editVacancyKinds},
        {m_ui->segmentListButton, &VacancyWindow::editSegments},
        {m_ui->situationListButton, &VacancyWindow::editSituations},
    };
    // The handler is copied into each lambda, so every button keeps its own member pointer after
    // the loop ends.
    for (auto [button, handler] : buttons)
        connect(button, &QToolButton::clicked, this, [this, h = handler] { guarded([this, h] { (this->*h)(); }); });
    // Advertised-in comes after the tool bar in the tab order: a box seldom changed.
    setTabOrder(toolButton(QStringLiteral("actSair")), m_ui->dbcbTipoAnuncio);
    // After the advertisement box, Tab moves to the button that edits its list.
    setTabOrder(m_ui->dbcbTipoAnuncio, m_ui->advertisementListButton);
    resize(720, 420);
}

VacancyWindow::~VacancyWindow()
{
    // Exceptions are swallowed because a destructor must not let one escape.
    try {
        m_companies.close();
    } catch (...) {
    }
}

void VacancyWindow::firstShown()
{
    keyField = QStringLiteral("DWVAGA");
    counterName = QStringLiteral("TVAGA");
    numberingSection = QStringLiteral("CadastroDeVaga");
    numberingKey = QStringLiteral("GerarCodigoAuto");
    RecordWindow::firstShown();
    showKeyEdit(m_ui->EdtCodigo, autoNumbering);
    m_record.open();
    // The four lists are read after m_record opens. A list that fails is reported by LoadList, and
    // the others still load.
    LoadList(QStringLiteral("TTPANUNCIO"), QStringLiteral("STPANUNCIO"));
    LoadList(QStringLiteral("TSEGMENTO"), QStringLiteral("SSEGMENTO"));
    LoadList(QStringLiteral("TTPVAGA"), QStringLiteral("STPVAGA"));
    LoadList(QStringLiteral("TSTATUS"), QStringLiteral("SSTATUS"));
    m_ui->companyCombo->setList(&m_companies, QStringLiteral("DWEMPRESA"), QStringLiteral("SNOMEFANTASIA"));
    // The operator starts in the first field he can type into.
    (autoNumbering ? m_ui->EdtDescricao : m_ui->EdtCodigo)->setFocus();
}

void VacancyWindow::windowClosed()
{
    m_record.close();
    m_companies.close();
}

// Only uppercase column names match. LoadList uppercases before calling, and any other name gives
// nullptr.
ui::DBComboBox* VacancyWindow::comboOfColumn(const QString& column) const
{
    if (column == QLatin1String("STPANUNCIO"))
        return m_ui->dbcbTipoAnuncio;
    if (column == QLatin1String("SSEGMENTO"))
        return m_ui->dbcbSegmento;
    if (column == QLatin1String("STPVAGA"))
        return m_ui->dbcbtipoVaga;
    if (column == QLatin1String("SSTATUS"))
        return m_ui->dbcbSituacao;
    return nullptr;
}

// This maps the same four boxes as comboOfColumn, keyed by table name, and an unknown table gives
// nullptr.
ui::DBComboBox* VacancyWindow::comboOfTable(const QString& table) const
{
    if (table == QLatin1String("TTPANUNCIO"))
        return m_ui->dbcbTipoAnuncio;
    if (table == QLatin1String("TSEGMENTO"))
        return m_ui->dbcbSegmento;
    if (table == QLatin1String("TTPVAGA"))
        return m_ui->dbcbtipoVaga;
    if (table == QLatin1String("TSTATUS"))
        return m_ui->dbcbSituacao;
    return nullptr;
}

void VacancyWindow::LoadList(const QString& table, const QString& column)
{
    // Names arrive in mixed case from editList. For example, "TSegmento" becomes "TSEGMENTO",
    // which comboOfTable recognises.
    const QString t = table.toUpper(), c = column.toUpper();
    try {
        db::Query q(&m_context.dataModule.connection, &m_context.dataModule.transaction);
        // The table and column names are joined into the SQL text, and the texts come back ordered
        // by that column.
        q.setSql(QStringLiteral("SELECT * from ") + t + QStringLiteral(" order by ") + c);
        q.open();
        // The box is cleared only after the query has opened, so a table that cannot be opened
        // leaves the box untouched.
        if (ui::DBComboBox* box = comboOfColumn(c))
            box->setItems({});
        QStringList texts;
        // The field reference is bound once and read on each row until eof. Null values are
        // skipped.
        for (db::Field& value = q.fieldByName(c); !q.eof(); q.next())
            if (!value.isNull())
                texts << value.asString();
        if (ui::DBComboBox* box = comboOfTable(t)) {
            box->setItems(texts);
            box->setProperty(i18n::kItemsAreDataProperty, true);
        }
        q.close();
    } catch (const std::exception&) {
        // Only std::exception is caught. The message names the uppercased table.
        m_context.services.showMessage(text("ERRCARCAMPO") + QStringLiteral(": ") + t);
    }
}

void VacancyWindow::addNewRecord()
{
    if (!addRecord())
        return;
    if (autoNumbering) {
        m_record.fieldByName(keyField).setValue(nextNumber());
        m_ui->EdtDescricao->setFocus();
    } else {
        m_ui->EdtCodigo->setFocus();
    }
}

void VacancyWindow::saveChanges()
{
    if (hasPendingEdit())
        numberTypedRow(*this);
    RecordWindow::saveChanges();
}

void VacancyWindow::findRecord()
{
    if (hasPendingEdit()) {
        // Yes saves and No discards. If the edit is still pending afterwards, the save failed and
        // the search is not opened.
        if (m_context.services.ask(text("MSGRAVALTER"), ui::Buttons::YesNo) == ui::Answer::Yes)
            saveChanges();
        else
            cancelChanges();
        if (hasPendingEdit())
            return;  // the save was refused: the operator stays on the record
    }
    VacancySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) == QDialog::Accepted)
        locateKey(dialog.selectedKey());
}

// The list is reloaded after the editor has closed and been destroyed, so the box shows the list
// as the editor left it.
void VacancyWindow::editList(const char* caption, const char* table, const char* key, const char* textColumn, const char* column)
{
    {
        CodeListEditor editor(m_context, this);
        editor.setCaption(text(caption));
        editor.OpenList(QString::fromLatin1(table), QString::fromLatin1(key), QString(), QString::fromLatin1(textColumn));
        m_context.services.runModal(editor);
    }
    LoadList(QString::fromLatin1(table), QString::fromLatin1(column));
}

void VacancyWindow::editAdvertisementKinds() { editList("TXTLSTTPANU", "TTPANUNCIO", "wTpAnuncio", "sTpAnuncio", "STPANUNCIO"); }
// "TTpVaga" is uppercased in LoadList to TTPVAGA and reaches dbcbtipoVaga.
void VacancyWindow::editVacancyKinds() { editList("TXTLSTTPVAG", "TTpVaga", "wTpVaga", "sTpVaga", "STPVAGA"); }
void VacancyWindow::editSegments() { editList("TXTLSTSEGMT", "TSegmento", "wSegmento", "sSegmento", "SSEGMENTO"); }
void VacancyWindow::editSituations() { editList("TXTLSTSTVAG", "TStatus", "wStatus", "sStatus", "SSTATUS"); }
