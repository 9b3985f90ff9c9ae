/*
 * Shows one database table as an editable grid in which rows are added, deleted, cancelled and
 * confirmed, and makes the work permanent when the window closes. OpenList binds m_list to the
 * data module's connection and shared transaction, opens it and sets the grid columns, so it has
 * to be called before the buttons are used. Each toolbar button runs its handler inside
 * ui::guarded, and beforePost numbers every inserted row from the table's counter. closeEvent
 * settles a pending row and then commits the shared transaction with commitRetaining, only once
 * because of m_closed. reject is sent through close so that Esc takes the same path.
 */
#include "maintenance/CodeListEditor.h"
#include "maintenance/ReadOnlyControls.h"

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

// Unlike RecordWindow this dialog has a minimize button; m_listSource wraps m_list and is owned by
// the dialog as its Qt parent.
CodeListEditor::CodeListEditor(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_context(context), m_ui(std::make_unique<Ui::CodeListEditor>()), m_listSource(new ui::DataSource(&m_list, this))
{
    m_ui->setupUi(this);
    m_titleLabel = m_ui->titleLabel;
    m_grid = m_ui->listGrid;
    m_list.setObjectName(QStringLiteral("IBTable1"));
    // Every post of m_list passes through numberNewRow first, whether it comes from saveRow or
    // from settlePendingRow.
    m_list.beforePost = [this](db::DataSet&) { numberNewRow(); };
    m_grid->setEditable(true);
    m_grid->setDataSource(m_listSource);
    // buttons and icons are paired by index and the loop below counts to 5, so a new button needs
    // an entry in both arrays and a new count.
    const std::pair<QToolButton*, void (CodeListEditor::*)()> buttons[] = {
        {m_ui->addButton, &CodeListEditor::addRow}, {m_ui->deleteButton, &CodeListEditor::deleteRow},
        {m_ui->cancelButton, &CodeListEditor::cancelRowEdit}, {m_ui->confirmButton, &CodeListEditor::saveRow},
        {m_ui->closeButton, &CodeListEditor::closeEditor}};
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon, QStyle::SP_DialogCancelButton,
                                            QStyle::SP_DialogSaveButton, QStyle::SP_DialogCloseButton};
    for (int i = 0; i < 5; ++i) {
        auto [button, handler] = buttons[i];
        button->setIcon(style()->standardIcon(icons[i]));
        // The handler is copied into the lambda as h, and the call runs inside ui::guarded so that
        // an exception from it is handled there and does not leave the Qt slot.
        connect(button, &QToolButton::clicked, this, [this, h = handler] { ui::guarded(m_context.services, [this, h] { (this->*h)(); }); });
    }
    // A read-only operator gets a grid that cannot be edited, and keepWritingOff below switches
    // off add, delete and confirm; cancel and close stay usable.
    if (m_context.dataModule.isReadOnly())
        m_grid->setEditable(false);
    keepWritingOff(m_context, this, {m_ui->addButton, m_ui->deleteButton, m_ui->confirmButton});
    new i18n::Translator(this, m_context.languages);
}

CodeListEditor::~CodeListEditor()
{
    // close may throw, and an exception leaving a destructor would end the program, so any
    // exception is swallowed here.
    try {
        m_list.close();
    } catch (...) {
    }
}

void CodeListEditor::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    m_titleLabel->setText(caption);
}

void CodeListEditor::OpenList(const QString& table, const QString& keyColumn, const QString& extraColumn, const QString& textColumn)
{
    // The names are upper-cased; m_table is also the name handed to nextCounter when a new row is
    // numbered.
    m_table = table.toUpper();
    m_keyColumn = keyColumn.toUpper();
    m_textColumn = textColumn.toUpper();
    // Closing first lets OpenList be called again, with a different table, on an open editor.
    m_list.close();
    m_list.setConnection(&m_context.dataModule.connection);
    m_list.setTransaction(&m_context.dataModule.transaction);
    m_list.setTableName(m_table);
    m_list.open();
    // The transaction is started so that the edits made in the grid belong to it until closeEvent
    // commits them.
    m_context.dataModule.transaction.ensureStarted();
    QList<ui::DataSetModel::Column> columns;
    // The extra column is shown only when a name is given, 8 wide and headed by its own name; the
    // text column is 40 wide under a translated header.
    if (!extraColumn.isEmpty())
        columns << ui::DataSetModel::Column{extraColumn, extraColumn, 8};
    columns << ui::DataSetModel::Column{m_textColumn, m_context.languages.constant(QStringLiteral("TXTDESCRICA")), 40};
    m_grid->setColumns(columns);
}

void CodeListEditor::numberNewRow()
{
    // The key column is not used to find the key: the new number goes into the first column.
    if (m_list.state() == db::DataSet::State::Insert)
        m_list.field(0).setValue(m_context.dataModule.nextCounter(m_table));
}

void CodeListEditor::addRow()
{
    // When the open cell cannot be committed, no row is appended and the cell's text stays where
    // it is.
    if (!m_grid->commitCellEditor())
        return;
    // The shared transaction may have been committed or rolled back since OpenList, so it is
    // started again before the new row.
    m_context.dataModule.transaction.ensureStarted();
    m_list.append();
    m_grid->setFocus();
}

void CodeListEditor::deleteRow()
{
    // The open cell is dropped before the question so that its text is not posted; the record is
    // deleted only on Yes.
    m_grid->dropCellEditor();
    if (m_context.services.ask(m_context.languages.constant(QStringLiteral("MSGCONFEXCL")), ui::Buttons::YesNo) == ui::Answer::Yes)
        m_list.deleteRecord();
}

void CodeListEditor::cancelRowEdit()
{
    // What is typed in the open cell belongs to the row being cancelled: dropped with it.
    m_grid->dropCellEditor();
    if (m_list.isEditing())
        m_list.cancel();
}

void CodeListEditor::saveRow()
{
    // The text still in the cell editor is part of the row being confirmed.
    if (m_grid->commitCellEditor() && m_list.isEditing())
        m_list.post();
}

void CodeListEditor::closeEditor() { close(); }

// The result of commitCellEditor is not checked: if the row is still being edited afterwards, the
// operator decides; Yes posts it, which numbers an inserted row, and No cancels it.
void CodeListEditor::settlePendingRow()
{
    m_grid->commitCellEditor();
    if (m_list.isEditing()) {
        if (m_context.services.ask(m_context.languages.constant(QStringLiteral("MSGRAVALTER")), ui::Buttons::YesNo) == ui::Answer::Yes)
            m_list.post();
        else
            m_list.cancel();
    }
}

void CodeListEditor::closeEvent(QCloseEvent* event)
{
    // reject calls close and close sends this event, so m_closed keeps the settle and commit from
    // running twice.
    if (!m_closed) {
        m_closed = true;
        // The window always closes; what was done in it becomes permanent now.
        ui::guarded(m_context.services, [this] { settlePendingRow(); });
        // This step is guarded separately so that it still runs when the post in settlePendingRow
        // throws.
        ui::guarded(m_context.services, [this] {
            if (m_list.isEditing())
                m_list.cancel();  // a post the server refused: the row is dropped
            if (m_context.dataModule.transaction.isActive())
                m_context.dataModule.transaction.commitRetaining();
        });
        m_list.close();
    }
    QDialog::closeEvent(event);
}

void CodeListEditor::reject()
{
    // Esc and reject take the close path first so that closeEvent commits, then QDialog::reject
    // sets the result.
    if (!m_closed)
        close();
    QDialog::reject();
}
