#include "maintenance/CodeListEditor.h"

#include "ui_CodeListEditor.h"

#include "core/DataModule.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

CodeListEditor::CodeListEditor(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_context(context), m_ui(std::make_unique<Ui::CodeListEditor>()), DataSource1(new ui::DataSource(&IBTable1, this))
{
    m_ui->setupUi(this);
    lbTitulo = m_ui->lbTitulo;
    dbgDados = m_ui->dbgDados;
    IBTable1.setObjectName(QStringLiteral("IBTable1"));
    IBTable1.beforePost = [this](db::DataSet&) { IBTable1BeforePost(); };
    dbgDados->setEditable(true);
    dbgDados->setDataSource(DataSource1);
    const std::pair<QToolButton*, void (CodeListEditor::*)()> buttons[] = {
        {m_ui->ToolButton1, &CodeListEditor::ToolButton1Click}, {m_ui->ToolButton2, &CodeListEditor::ToolButton2Click},
        {m_ui->ToolButton3, &CodeListEditor::ToolButton3Click}, {m_ui->ToolButton4, &CodeListEditor::ToolButton4Click},
        {m_ui->ToolButton5, &CodeListEditor::ToolButton5Click}};
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon, QStyle::SP_DialogCancelButton,
                                            QStyle::SP_DialogSaveButton, QStyle::SP_DialogCloseButton};
    for (int i = 0; i < 5; ++i) {
        auto [button, handler] = buttons[i];
        button->setIcon(style()->standardIcon(icons[i]));
        connect(button, &QToolButton::clicked, this, [this, h = handler] { ui::guarded(m_context.services, [this, h] { (this->*h)(); }); });
    }
    new i18n::Translator(this, m_context.languages);
}

CodeListEditor::~CodeListEditor()
{
    try {
        IBTable1.close();
    } catch (...) {
    }
}

void CodeListEditor::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    lbTitulo->setText(caption);
}

void CodeListEditor::OpenList(const QString& table, const QString& keyColumn, const QString& extraColumn, const QString& textColumn)
{
    m_table = table.toUpper();
    m_keyColumn = keyColumn.toUpper();
    m_textColumn = textColumn.toUpper();
    IBTable1.close();
    IBTable1.setConnection(&m_context.dm.DtbAP001);
    IBTable1.setTransaction(&m_context.dm.IBTransactionAP001);
    IBTable1.setTableName(m_table);
    IBTable1.open();
    m_context.dm.IBTransactionAP001.ensureStarted();
    QList<ui::DataSetModel::Column> columns;
    if (!extraColumn.isEmpty())
        columns << ui::DataSetModel::Column{extraColumn, extraColumn, 8};
    columns << ui::DataSetModel::Column{m_textColumn, m_context.languages.constant(QStringLiteral("TXTDESCRICA")), 40};
    dbgDados->setColumns(columns);
}

void CodeListEditor::IBTable1BeforePost()
{
    // The key column is not used to find the key: the new number goes into the first column.
    if (IBTable1.state() == db::DataSet::State::Insert)
        IBTable1.field(0).setValue(m_context.dm.NextCounter(m_table));
}

void CodeListEditor::ToolButton1Click()
{
    if (!dbgDados->commitCellEditor())
        return;
    m_context.dm.IBTransactionAP001.ensureStarted();
    IBTable1.append();
    dbgDados->setFocus();
}

void CodeListEditor::ToolButton2Click()
{
    dbgDados->dropCellEditor();
    if (m_context.services.ask(m_context.languages.constant(QStringLiteral("MSGCONFEXCL")), ui::Buttons::YesNo) == ui::Answer::Yes)
        IBTable1.deleteRecord();
}

void CodeListEditor::ToolButton3Click()
{
    // What is typed in the open cell belongs to the row being cancelled: dropped with it.
    dbgDados->dropCellEditor();
    if (IBTable1.isEditing())
        IBTable1.cancel();
}

void CodeListEditor::ToolButton4Click()
{
    // The text still in the cell editor is part of the row being confirmed.
    if (dbgDados->commitCellEditor() && IBTable1.isEditing())
        IBTable1.post();
}

void CodeListEditor::ToolButton5Click() { close(); }

void CodeListEditor::FormCloseQuery()
{
    dbgDados->commitCellEditor();
    if (IBTable1.isEditing()) {
        if (m_context.services.ask(m_context.languages.constant(QStringLiteral("MSGRAVALTER")), ui::Buttons::YesNo) == ui::Answer::Yes)
            IBTable1.post();
        else
            IBTable1.cancel();
    }
}

void CodeListEditor::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        // The window always closes; what was done in it becomes permanent now.
        ui::guarded(m_context.services, [this] { FormCloseQuery(); });
        ui::guarded(m_context.services, [this] {
            if (IBTable1.isEditing())
                IBTable1.cancel();  // a post the server refused: the row is dropped
            if (m_context.dm.IBTransactionAP001.isActive())
                m_context.dm.IBTransactionAP001.commitRetaining();
        });
        IBTable1.close();
    }
    QDialog::closeEvent(event);
}

void CodeListEditor::reject()
{
    if (!m_closed)
        close();
    QDialog::reject();
}
