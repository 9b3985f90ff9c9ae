/*
 * Edits the TEMPRESA table through the base record window. The constructor wires the select,
 * insert, update, delete and refresh SQL and binds the form. firstShown sets the numbering names
 * before the base firstShown and reads autoNumbering only after that call. With autoNumbering on,
 * a new key comes from nextNumber() in two ways: when Adicionar adds a row, or when a typed row is
 * saved. Outside kBaseLanguage, four UF and CNPJ widgets are hidden.
 */
#include "vacancies/CompanyWindow.h"

#include "ui_CompanyWindow.h"

#include "core/Localization.h"
#include "maintenance/CompanySearchDialog.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"
#include "vacancies/KeyNumbering.h"

namespace {
// kColumns, kParams and kAssignments must list the same columns in the same order. Insert pairs
// kColumns with kParams, so a column added to one string alone breaks the insert or the update.
const QString kColumns = QStringLiteral(
    "DWEMPRESA, SNOMEFANTASIA, SRAZAOSOCIAL, SENDERECO, SBAIRRO, SCIDADE, SUF, SCEP, SCNPJ, DTDATACADASTRO, SDDD1, SDDD2, "
    "SFONE1, SFONE2, SEMAIL, SINFCOMPL, SPESSOACONTATO");
const QString kParams = QStringLiteral(
    ":DWEMPRESA, :SNOMEFANTASIA, :SRAZAOSOCIAL, :SENDERECO, :SBAIRRO, :SCIDADE, :SUF, :SCEP, :SCNPJ, :DTDATACADASTRO, :SDDD1, "
    ":SDDD2, :SFONE1, :SFONE2, :SEMAIL, :SINFCOMPL, :SPESSOACONTATO");
// DWEMPRESA is assigned too, so an update can change the key. The row is found by :OLD_DWEMPRESA,
// its key before the edit.
const QString kAssignments = QStringLiteral(
    "DWEMPRESA = :DWEMPRESA, SNOMEFANTASIA = :SNOMEFANTASIA, SRAZAOSOCIAL = :SRAZAOSOCIAL, SENDERECO = :SENDERECO, "
    "SBAIRRO = :SBAIRRO, SCIDADE = :SCIDADE, SUF = :SUF, SCEP = :SCEP, SCNPJ = :SCNPJ, DTDATACADASTRO = :DTDATACADASTRO, "
    "SDDD1 = :SDDD1, SDDD2 = :SDDD2, SFONE1 = :SFONE1, SFONE2 = :SFONE2, SEMAIL = :SEMAIL, SINFCOMPL = :SINFCOMPL, "
    "SPESSOACONTATO = :SPESSOACONTATO");
} // namespace

CompanyWindow::CompanyWindow(AppContext context, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::CompanyWindow>())
{
    setObjectName(QStringLiteral("TfcdEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro de Empresas"));
    // The widgets are built into contentArea(), which bindForm scans at the end of the
    // constructor, so setupUi must run before the binding.
    m_ui->setupUi(contentArea());
    m_ui->dbcbUf->setTypingAllowed(true);
    m_ui->dbcbUf->setSorted(true);
    m_ui->dbcbUf->setItems(federativeUnits());
    // The flag is set after setItems and is the same flag VacancyWindow::LoadList sets on its list
    // boxes.
    m_ui->dbcbUf->setProperty(i18n::kItemsAreDataProperty, true);
    m_record.setSelectSql(QStringLiteral("select * from TEMPRESA"));
    m_record.setInsertSql(QStringLiteral("insert into TEMPRESA (%1) values (%2)").arg(kColumns, kParams));
    m_record.setModifySql(QStringLiteral("update TEMPRESA set %1 where DWEMPRESA = :OLD_DWEMPRESA").arg(kAssignments));
    m_record.setDeleteSql(QStringLiteral("delete from TEMPRESA where DWEMPRESA = :OLD_DWEMPRESA"));
    // Refresh reads the row by its current key :DWEMPRESA, not by the old one, so a changed key is
    // re-read under its new value.
    m_record.setRefreshSql(QStringLiteral("Select %1 from TEMPRESA where DWEMPRESA = :DWEMPRESA").arg(kColumns));
    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);
    resize(720, 480);
}

CompanyWindow::~CompanyWindow() = default;

// The list is built on the first call only, by splitting the literal at each space into 27
// entries. It is returned by reference to a function-local static that lives until the program
// ends.
const QStringList& CompanyWindow::federativeUnits()
{
    static const QStringList units = QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO")
                                         .split(QLatin1Char(' '));
    return units;
}

void CompanyWindow::firstShown()
{
    // These four are set before RecordWindow::firstShown() runs, and autoNumbering is read only
    // after that call.
    keyField = QStringLiteral("DWEMPRESA");
    counterName = QStringLiteral("TEMPRESA");
    numberingSection = QStringLiteral("CadastroDeEmpresa");
    numberingKey = QStringLiteral("GerarCodigoAuto");
    RecordWindow::firstShown();
    showKeyEdit(m_ui->EdtCodigo, autoNumbering);
    // In any language other than kBaseLanguage, the CNPJ and UF labels and their editors are
    // hidden.
    if (m_context.languages.currentLanguage() != kBaseLanguage)
        for (QWidget* w : {static_cast<QWidget*>(m_ui->lbCnpj), static_cast<QWidget*>(m_ui->dbeCnpj), static_cast<QWidget*>(m_ui->lbUF),
                           static_cast<QWidget*>(m_ui->dbcbUf)})
            w->hide();
    m_record.open();
    // The operator starts in the first field he can type into.
    (autoNumbering ? m_ui->EdtDescricao : m_ui->EdtCodigo)->setFocus();
}

void CompanyWindow::windowClosed() { m_record.close(); }

void CompanyWindow::addNewRecord()
{
    if (!addRecord())
        return;
    if (autoNumbering) {
        // The key is filled at add time, so the operator sees the number before saving.
        m_record.fieldByName(keyField).setValue(nextNumber());
        m_ui->EdtDescricao->setFocus();
    } else {
        m_ui->EdtCodigo->setFocus();
    }
}

void CompanyWindow::saveChanges()
{
    // numberTypedRow acts only on an inserted row whose key is still null. A row added by
    // addNewRecord with numbering on already has its key and is left unchanged.
    if (hasPendingEdit())
        numberTypedRow(*this);
    RecordWindow::saveChanges();
}

void CompanyWindow::findRecord()
{
    // The base findRecord runs first. locateKey is called only when the search dialog is accepted.
    RecordWindow::findRecord();
    CompanySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) == QDialog::Accepted)
        locateKey(dialog.selectedKey());
}
