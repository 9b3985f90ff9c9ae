/*
 * Maintains the dynamic-information field definitions of TCONFIGINFDIN through the inherited
 * record window, with a group combo fed from the visible TGRUPOINFDIN rows and a type combo that
 * is filled here and not bound to the row. The type is carried by hand: showFieldType copies the
 * row's BYTIPOCAMPO into the combo whenever the row or a field changes, and setFieldType and
 * saveChanges write the chosen code back into the row. firstShown sets the numbering keys, runs
 * the base class, fills both lists and opens the record. The group list button edits the groups in
 * a modal editor and reloads the combo afterwards.
 */
#include "dynamicinfo/DynamicInfoFieldsWindow.h"

#include "ui_DynamicInfoFieldsWindow.h"

#include "core/DataModule.h"
#include "maintenance/CodeListEditor.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/Services.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

namespace {

// Shared by showFieldType, setFieldType and saveChanges, which move the type between the combo and
// the row.
const QString kTypeField = QStringLiteral("BYTIPOCAMPO");

} // namespace

DynamicInfoFieldsWindow::DynamicInfoFieldsWindow(AppContext context, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::DynamicInfoFieldsWindow>()), m_groupsSource(new ui::DataSource(this))
{
    setObjectName(QStringLiteral("TfcdInfDin"));
    setWindowTitle(QStringLiteral("Cadastro de Informações Adicionais"));
    m_ui->setupUi(contentArea());
    m_codeEdit = m_ui->EdtCodigo;
    m_nameEdit = m_ui->EdtDescricao;
    m_optionsEdit = m_ui->optionsEdit;
    m_shownCheck = m_ui->shownCheck;
    m_typeCombo = m_ui->cbTipoInfDin;
    m_groupCombo = m_ui->groupCombo;
    m_groupListButton = m_ui->groupListButton;

    m_record.setSelectSql(QStringLiteral("select * from TCONFIGINFDIN"));
    m_record.setInsertSql(QStringLiteral(
        "insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR) values "
        "(:DWCAMPOINFDIN, :BYGRUPOINFDIN, :SNOMECAMPO, :BYTIPOCAMPO, :STIPOCAMPOCOMPL, :SEXIBIR)"));
    // The update matches on the old key, so a changed code is written as the row's new key.
    m_record.setModifySql(QStringLiteral(
        "update TCONFIGINFDIN set DWCAMPOINFDIN = :DWCAMPOINFDIN, BYGRUPOINFDIN = :BYGRUPOINFDIN, SNOMECAMPO = :SNOMECAMPO, "
        "BYTIPOCAMPO = :BYTIPOCAMPO, STIPOCAMPOCOMPL = :STIPOCAMPOCOMPL, SEXIBIR = :SEXIBIR where DWCAMPOINFDIN = :OLD_DWCAMPOINFDIN"));
    // The candidates' values of a deleted field go with it (the database cascades the delete).
    m_record.setDeleteSql(QStringLiteral("delete from TCONFIGINFDIN where DWCAMPOINFDIN = :OLD_DWCAMPOINFDIN"));
    m_record.setRefreshSql(QStringLiteral(
        "Select DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, STIPOCAMPOCOMPL, SEXIBIR from TCONFIGINFDIN "
        "where DWCAMPOINFDIN = :DWCAMPOINFDIN"));
    m_record.setKeyFields({QStringLiteral("DWCAMPOINFDIN")});
    // A new field is shown on the candidates unless the operator unticks "Exibir?": one saved
    // hidden by an oversight would look lost.
    m_record.afterInsert = [](db::DataSet& d) { d.fieldByName(QStringLiteral("SEXIBIR")).setValue(QStringLiteral("S")); };

    m_groups.setObjectName(QStringLiteral("qconsGrupo"));
    // The group list reads through the data module's connection and transaction.
    m_groups.setConnection(&m_context.dataModule.connection);
    m_groups.setTransaction(&m_context.dataModule.transaction);
    m_groups.setSelectSql(QStringLiteral("select * from TGRUPOINFDIN WHERE SEXIBIR = 'S' order by SNOMEGRUPO"));
    m_groupsSource->setObjectName(QStringLiteral("dsqconsGrupo"));
    m_groupsSource->setDataSet(&m_groups);

    ui::bindForm(contentArea(), {m_recordSource}, &m_context.services);
    m_groupCombo->setList(&m_groups, QStringLiteral("WGRUPO"), QStringLiteral("SNOMEGRUPO"));
    m_groupListButton->setToolTip(text("TXTLSTGIDIN"));
    action(QStringLiteral("actApagar"))->setToolTip(QStringLiteral("Apagar registro atual\n(os valores deste campo em todos os candidatos são apagados com ele)"));
    setActionVisible(QStringLiteral("ActLocalizar"), false);

    // Both signals resync the type combo, which has no binding of its own.
    connect(m_recordSource, &ui::DataSource::recordChanged, this, [this] { showFieldType(); });
    connect(m_recordSource, &ui::DataSource::fieldChanged, this, [this] { showFieldType(); });
    // activated fires only on the operator's own choice, so the setCurrentIndex calls in
    // showFieldType never put the row into editing.
    connect(m_typeCombo, &QComboBox::activated, this, [this] { guarded([this] { setFieldType(); }); });
    connect(m_groupListButton, &QToolButton::clicked, this, [this] { guarded([this] { editGroupList(); }); });
    resize(580, 300);
}

DynamicInfoFieldsWindow::~DynamicInfoFieldsWindow()
{
    // The close is wrapped because an exception must not leave a destructor.
    try {
        m_groups.close();
    } catch (...) {
    }
}

void DynamicInfoFieldsWindow::firstShown()
{
    // These numbering settings are assigned before the base firstShown runs; autoNumbering is
    // consulted only after that call.
    keyField = QStringLiteral("DWCAMPOINFDIN");
    counterName = QStringLiteral("TCONFIGINFDIN");
    numberingSection = QStringLiteral("ConfigInfDin");
    numberingKey = QStringLiteral("GerarCodigoAuto");
    RecordWindow::firstShown();
    // With automatic codes, the code edit is read-only and painted in the button colour, so it
    // looks like a field the operator cannot type into.
    m_codeEdit->setAlwaysReadOnly(autoNumbering);
    QPalette p = m_codeEdit->palette();
    p.setColor(QPalette::Base, palette().color(autoNumbering ? QPalette::Button : QPalette::Base));
    m_codeEdit->setPalette(p);
    m_codeEdit->setProperty("autoCode", autoNumbering);
    // The groups and the types are loaded before the record is opened, so the first row's values
    // can already be shown in both combos.
    LoadList(QStringLiteral("TGRUPOINFDIN"), QStringLiteral("SNOMEGRUPO"));
    LoadList(QStringLiteral("CONSTANTES"), QStringLiteral("STIPOINFDIN"));
    m_record.open();
    // A field without a group is never shown on any candidate: saving one is refused with the
    // required-field message, naming "Grupo".
    m_record.fieldByName(QStringLiteral("BYGRUPOINFDIN")).setRequired(true);
    // The operator starts in the first field he can type into.
    (autoNumbering ? m_nameEdit : m_codeEdit)->setFocus();
}

void DynamicInfoFieldsWindow::windowClosed() { m_record.close(); }

void DynamicInfoFieldsWindow::LoadList(const QString& table, const QString& column)
{
    // Both lists are fixed by the table name alone, so the column argument is not used.
    Q_UNUSED(column);
    if (table.compare(QStringLiteral("TGRUPOINFDIN"), Qt::CaseInsensitive) == 0) {
        m_groups.close();
        m_groups.open();
        m_groupCombo->reloadList();
    } else if (table.compare(QStringLiteral("CONSTANTES"), Qt::CaseInsensitive) == 0) {
        m_typeCombo->clear();
        QStringList names{QStringLiteral("Texto"), QStringLiteral("Número"), QStringLiteral("Lista"), QStringLiteral("Tabela"),
                          QStringLiteral("Nenhuma")};
        // The items are made here, after the window was translated: they take the language's texts themselves.
        if (const auto translated = m_context.languages.windowText(objectName(), m_typeCombo->objectName(), QStringLiteral("items"))) {
            const QStringList texts = translated->split(QLatin1Char('\n'));
            // A translation with a different line count is ignored and the Portuguese names stay;
            // four lines for these five items, for example, are not used.
            if (texts.size() == names.size())
                names = texts;
        }
        // Codes pair with the names by position: "Lista" is 3, the type the candidate window opens
        // as a drop-down, and "Nenhuma" is 0.
        const int codes[] = {1, 2, 3, 4, 0};
        for (int i = 0; i < names.size(); ++i)
            m_typeCombo->addItem(names[i], codes[i]);
        m_typeCombo->setCurrentIndex(-1);  // no type until a definition shows one
    }
}

void DynamicInfoFieldsWindow::showFieldType()
{
    db::Field* type = m_recordSource->field(kTypeField);
    // A new row keeps the type last shown.
    if (!type || type->isNull())
        return;
    // A code that none of the items has makes findData return -1, which leaves the combo with no
    // selection.
    m_typeCombo->setCurrentIndex(m_typeCombo->findData(type->asInteger()));
}

void DynamicInfoFieldsWindow::setFieldType()
{
    // The type box is not bound to the row: choosing a type puts the row into editing itself,
    // so that a change of the type alone is saved too.
    if (!m_record.isActive() || m_typeCombo->currentIndex() < 0)
        return;
    // Taken first: going into edit shows the row's stored type again.
    const QVariant chosen = m_typeCombo->currentData();
    // A row already being edited or inserted is kept as it is; with an empty table there is no row
    // to edit, so the choice is dropped.
    if (!m_record.isEditing()) {
        if (m_record.isEmpty())
            return;
        m_record.edit();
    }
    m_record.fieldByName(kTypeField).setValue(chosen);
}

void DynamicInfoFieldsWindow::addNewRecord()
{
    // When addRecord fails, nothing else is changed.
    if (!addRecord())
        return;
    if (autoNumbering) {
        // With automatic codes the key is filled at once, and focus skips the read-only code edit.
        m_record.fieldByName(keyField).setValue(nextNumber());
        m_nameEdit->setFocus();
    } else {
        m_codeEdit->setFocus();
    }
}

void DynamicInfoFieldsWindow::saveChanges()
{
    // A new row's null type is filled here from the combo, which still shows the type last
    // displayed.
    if (m_record.isEditing() && m_typeCombo->currentIndex() >= 0)
        m_record.fieldByName(kTypeField).setValue(m_typeCombo->currentData());
    // Numbered only while the key is still empty, so a code already set by addNewRecord is not
    // replaced.
    if (m_record.state() == db::DataSet::State::Insert && m_record.fieldByName(keyField).isNull() && autoNumbering)
        m_record.fieldByName(keyField).setValue(nextNumber());
    RecordWindow::saveChanges();
}

void DynamicInfoFieldsWindow::editGroupList()
{
    CodeListEditor editor(m_context, this);
    editor.setCaption(text("TXTLSTGIDIN"));
    editor.OpenList(QStringLiteral("TGRUPOINFDIN"), QStringLiteral("DWGRUPOINFDIN"), QStringLiteral("sEXIBIR"), QStringLiteral("SNOMEGRUPO"));
    m_context.services.runModal(editor);
    // Reloaded after the modal editor closes, so added or hidden groups appear in the combo.
    LoadList(QStringLiteral("TGRUPOINFDIN"), QStringLiteral("SNOMEGRUPO"));
}
