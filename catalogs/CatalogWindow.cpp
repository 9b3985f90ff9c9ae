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
QString str(const char* s) { return QString::fromUtf8(s); }
} // namespace

CatalogWindow::CatalogWindow(AppContext context, CatalogDefinition definition, QWidget* parent)
    : RecordWindow(context, parent), m_definition(std::move(definition))
{
    setObjectName(str(m_definition.formKey));
    setWindowTitle(str(m_definition.caption));
    new QFormLayout(contentArea());

    // The dataset: every column of the table, the key by its old value in modify and delete.
    db::Query describe(&m_context.dm.DtbAP001, &m_context.dm.IBTransactionAP001);
    describe.setSql(QStringLiteral("select * from ") + str(m_definition.table) + QStringLiteral(" where 0 = 1"));
    describe.prepare();
    QStringList columns, params, sets;
    for (int i = 0; i < describe.fieldCount(); ++i) {
        const QString c = describe.field(i).name();
        columns << c;
        params << QLatin1Char(':') + c;
        sets << c + QStringLiteral(" = :") + c;
    }
    const QString table = str(m_definition.table), key = str(m_definition.keyField);
    QryCadastro.setSelectSql(QStringLiteral("select * from ") + table);
    QryCadastro.setInsertSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    QryCadastro.setModifySql(QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(table, sets.join(QStringLiteral(", ")), key));
    QryCadastro.setDeleteSql(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(table, key));
    QryCadastro.setRefreshSql(QStringLiteral("Select %1 from %2 where %3 = :%3").arg(columns.join(QStringLiteral(", ")), table, key));

    EdtCodigo = new ui::DBEdit(contentArea());
    EdtCodigo->setObjectName(QStringLiteral("EdtCodigo"));
    EdtCodigo->setDataSource(DSCadastro);
    EdtCodigo->setDataField(key);
    EdtCodigo->setMaximumWidth(100);
    addRow(str(m_definition.keyLabel), EdtCodigo);
    EdtDescricao = new ui::DBEdit(contentArea());
    EdtDescricao->setObjectName(QStringLiteral("EdtDescricao"));
    EdtDescricao->setDataSource(DSCadastro);
    EdtDescricao->setDataField(str(m_definition.descriptionField));
    EdtDescricao->setContextMenuPolicy(Qt::ActionsContextMenu);
    EdtDescricao->addAction(action(QStringLiteral("ActLocalizar")));  // the pop-up menu's one item
    addRow(QStringLiteral("Descrição"), EdtDescricao);
    for (const CatalogDefinition::Memo& m : m_definition.memos) {
        auto* memo = new ui::DBMemo(contentArea());
        memo->setObjectName(str(m.name));
        memo->setDataSource(DSCadastro);
        memo->setDataField(str(m.field));
        addRow(str(m.label), memo);
    }
    resize(760, m_definition.memos.isEmpty() ? 190 : 440);
}

void CatalogWindow::addRow(const QString& label, QWidget* control)
{
    auto* l = new QLabel(label, contentArea());
    l->setObjectName(QStringLiteral("lb") + control->objectName());
    static_cast<QFormLayout*>(contentArea()->layout())->addRow(l, control);
}

void CatalogWindow::FormShow()
{
    KeyField = str(m_definition.keyField);
    CounterName = str(m_definition.table);
    IniSection = str(m_definition.iniSection);
    IniKey = QStringLiteral("GerarCodigoAuto");
    RecordWindow::FormShow();
    EdtCodigo->setAlwaysReadOnly(AutoCode);
    QPalette p = EdtCodigo->palette();
    p.setColor(QPalette::Base, palette().color(AutoCode ? QPalette::Button : QPalette::Base));
    EdtCodigo->setPalette(p);
    EdtCodigo->setProperty("autoCode", AutoCode);
    QryCadastro.open();
}

void CatalogWindow::actAdicionarExecute()
{
    if (!addRecord())
        return;
    if (AutoCode) {
        QryCadastro.fieldByName(KeyField).setValue(NextCode());
        EdtDescricao->setFocus();
    } else {
        EdtCodigo->setFocus();
    }
}

void CatalogWindow::ActLocalizarExecute()
{
    RecordWindow::ActLocalizarExecute();
    std::unique_ptr<SearchDialog> dialog = m_definition.searchDialog(m_context);
    dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    if (m_context.services.runModal(*dialog) == QDialog::Accepted)
        LocateKey(dialog->SelectedKey());
}
