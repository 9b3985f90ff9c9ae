/*
 * Builds a simple catalog window from a CatalogDefinition. The constructor reads the table's
 * columns once to generate every SQL statement of the record dataset. It then lays out the code,
 * description and memo controls, all bound to the record source. firstShown applies the numbering
 * settings before opening the record. Adding a record fills the key from the counter when
 * auto-numbering is on. Finding a record runs the definition's search dialog and moves to the key
 * it returns.
 */
#include "catalogs/CatalogWindow.h"

#include "core/DataModule.h"
#include "maintenance/SearchDialog.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Services.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>

namespace {
// The definition holds UTF-8 character pointers, and this turns each into a QString.
QString str(const char* s) { return QString::fromUtf8(s); }
} // namespace

CatalogWindow::CatalogWindow(AppContext context, CatalogDefinition definition, QWidget* parent)
    : RecordWindow(context, parent), m_definition(std::move(definition))
{
    setObjectName(str(m_definition.formKey));
    setWindowTitle(str(m_definition.caption));
    new QFormLayout(contentArea());

    // The dataset: every column of the table, the key by its old value in modify and delete.
    db::Query describe(&m_context.dataModule.connection, &m_context.dataModule.transaction);
    // The condition 0 = 1 matches no row, so only the prepared statement's field list is read.
    describe.setSql(QStringLiteral("select * from ") + str(m_definition.table) + QStringLiteral(" where 0 = 1"));
    describe.prepare();
    QStringList columns, params, sets;
    // For columns WFUNCAO and SDESCRFUNCAO this yields "WFUNCAO, SDESCRFUNCAO", ":WFUNCAO,
    // :SDESCRFUNCAO" and "WFUNCAO = :WFUNCAO, SDESCRFUNCAO = :SDESCRFUNCAO".
    for (int i = 0; i < describe.fieldCount(); ++i) {
        const QString c = describe.field(i).name();
        columns << c;
        params << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    const QString table = str(m_definition.table), key = str(m_definition.keyField);
    m_record.setSelectSql(QStringLiteral("select * from ") + table);
    m_record.setInsertSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    // Update and delete match the key's OLD_ value, so a code edited on screen still finds the
    // stored row. Refresh reads the row back by its current key.
    m_record.setModifySql(QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(table, sets.join(QStringLiteral(", ")), key));
    m_record.setDeleteSql(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key));
    m_record.setRefreshSql(QStringLiteral("Select %1 from %2 where %3 = :%3").arg(columns.join(QStringLiteral(", ")), table, key));

    codeEdit = new ui::DBEdit(contentArea());
    codeEdit->setObjectName(QStringLiteral("EdtCodigo"));
    codeEdit->setDataSource(m_recordSource);
    codeEdit->setDataField(key);
    codeEdit->setMaximumWidth(100);
    addRow(str(m_definition.keyLabel), codeEdit);
    descriptionEdit = new ui::DBEdit(contentArea());
    descriptionEdit->setObjectName(QStringLiteral("EdtDescricao"));
    descriptionEdit->setDataSource(m_recordSource);
    descriptionEdit->setDataField(str(m_definition.descriptionField));
    descriptionEdit->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu, a right-click on the description shows the widget's actions.
    descriptionEdit->addAction(action(QStringLiteral("ActLocalizar")));  // the pop-up menu's one item
    addRow(QStringLiteral("Descrição"), descriptionEdit);
    for (const CatalogDefinition::Memo& m : m_definition.memos) {
        auto* memo = new ui::DBMemo(contentArea());
        memo->setObjectName(str(m.name));
        memo->setDataSource(m_recordSource);
        memo->setDataField(str(m.field));
        addRow(str(m.label), memo);
    }
    // Memo fields need room, so the window is taller only when the definition has any.
    resize(760, m_definition.memos.isEmpty() ? 190 : 440);
}

void CatalogWindow::addRow(const QString& label, QWidget* control)
{
    auto* l = new QLabel(label, contentArea());
    // The label is named after its control, for example lbEdtCodigo for EdtCodigo.
    l->setObjectName(QStringLiteral("lb") + control->objectName());
    // The cast depends on the QFormLayout the constructor installs on contentArea; addRow is only
    // valid after that.
    static_cast<QFormLayout*>(contentArea()->layout())->addRow(l, control);
}

void CatalogWindow::firstShown()
{
    // These numbering settings are assigned before the base firstShown runs. autoNumbering is read
    // only after that call.
    keyField = str(m_definition.keyField);
    counterName = str(m_definition.table);
    numberingSection = str(m_definition.iniSection);
    numberingKey = QStringLiteral("GerarCodigoAuto");
    RecordWindow::firstShown();
    codeEdit->setAlwaysReadOnly(autoNumbering);
    // When the code is generated, the read-only code field gets the button colour so it looks
    // unavailable for typing. The state is also kept as the autoCode property.
    QPalette p = codeEdit->palette();
    p.setColor(QPalette::Base, palette().color(autoNumbering ? QPalette::Button : QPalette::Base));
    codeEdit->setPalette(p);
    codeEdit->setProperty("autoCode", autoNumbering);
    // The record opens only after the numbering settings are applied.
    m_record.open();
}

void CatalogWindow::addNewRecord()
{
    // If adding is refused, nothing is numbered or focused.
    if (!addRecord())
        return;
    if (autoNumbering) {
        // The counter's next number becomes the key, and focus skips the read-only code field.
        m_record.fieldByName(keyField).setValue(nextNumber());
        descriptionEdit->setFocus();
    } else {
        codeEdit->setFocus();
    }
}

void CatalogWindow::findRecord()
{
    RecordWindow::findRecord();
    std::unique_ptr<SearchDialog> dialog = m_definition.searchDialog(m_context);
    dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    // Only an accepted dialog moves the record; cancelling leaves the current row in place.
    if (m_context.services.runModal(*dialog) == QDialog::Accepted)
        locateKey(dialog->selectedKey());
}
