/*
 * Edits the rows of one small lookup table in place in a grid, with five toolbar buttons: add,
 * delete, cancel, confirm and close. OpenList names the table and the columns to show, and opens
 * the table on the data module's AP001 connection and transaction. Before a new row is posted, the
 * next number from the counter named after the table is put in the row. On closing, a pending edit
 * is posted or cancelled after a question, and the transaction is then committed with
 * commitRetaining, so the window's changes are kept.
 */
#include "maintenance/ucdDiversos.h"

#include "core/Localization.h"
#include "core/uMainDataModule.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// The window has its own minimize and close buttons. The bold title label above the grid repeats
// the window title, and setCaption keeps the two in step.
TfcdDiversos::TfcdDiversos(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_context(context), DataSource1(new ui::DataSource(&IBTable1, this))
{
    setObjectName(QStringLiteral("TfcdDiversos"));
    setWindowTitle(QStringLiteral("Cadastro"));
    IBTable1.setObjectName(QStringLiteral("IBTable1"));
    // The hook is set before any open, so every row inserted through the grid is numbered as it is
    // posted.
    IBTable1.beforePost = [this](db::DataSet&) { IBTable1BeforePost(); };
    auto* layout = new QVBoxLayout(this);
    lbTitulo = new QLabel(windowTitle(), this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setAlignment(Qt::AlignCenter);
    QFont f = lbTitulo->font();
    f.setBold(true);
    // The title is shown 20% larger than the dialog's normal font, e.g. 9 pt becomes 10.8 pt.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lbTitulo->setFont(f);
    layout->addWidget(lbTitulo);
    dbgDados = new ui::DBGrid(this);
    dbgDados->setObjectName(QStringLiteral("dbgDados"));
    dbgDados->setEditable(true);
    dbgDados->setDataSource(DataSource1);
    layout->addWidget(dbgDados, 1);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addStretch(1);
    // The button loop below is driven by this table: a new button needs only a row here and a
    // handler.
    struct ButtonRow {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        void (TfcdDiversos::*handler)();
    };
    const ButtonRow rows[] = {{"ToolButton1", "Adicionar", QStyle::SP_FileDialogNewFolder, &TfcdDiversos::ToolButton1Click},
                          {"ToolButton2", "Apagar", QStyle::SP_TrashIcon, &TfcdDiversos::ToolButton2Click},
                          {"ToolButton3", "Cancelar", QStyle::SP_DialogCancelButton, &TfcdDiversos::ToolButton3Click},
                          {"ToolButton4", "Confirmar", QStyle::SP_DialogSaveButton, &TfcdDiversos::ToolButton4Click},
                          {"ToolButton5", "Fechar", QStyle::SP_DialogCloseButton, &TfcdDiversos::ToolButton5Click}};
    for (const ButtonRow& s : rows) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setIcon(style()->standardIcon(s.icon));
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setText(QString::fromUtf8(s.hint));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Each click runs its handler through ui::guarded with the context's services, the same
        // guard the closing code uses for its steps.
        connect(b, &QToolButton::clicked, this, [this, h = s.handler] { ui::guarded(m_context.services, [this, h] { (this->*h)(); }); });
        barLayout->addWidget(b);
    }
    layout->addWidget(bar);
    resize(460, 380);
    // The translator is given the object name, which is why setObjectName comes first in the
    // constructor.
    new i18n::Translator(this, objectName(), m_context.languages);
}

TfcdDiversos::~TfcdDiversos()
{
    // Errors from closing are swallowed, because a destructor must not throw.
    try {
        IBTable1.close();
    } catch (...) {
    }
}

void TfcdDiversos::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    lbTitulo->setText(caption);
}

void TfcdDiversos::OpenList(const QString& table, const QString& keyColumn, const QString& extraColumn, const QString& textColumn)
{
    m_table = table.toUpper();
    m_keyColumn = keyColumn.toUpper();
    m_textColumn = textColumn.toUpper();
    // The dataset is closed first, so the previous table is released before the new table name is
    // set.
    IBTable1.close();
    IBTable1.setConnection(&m_context.dm.DtbAP001);
    IBTable1.setTransaction(&m_context.dm.IBTransactionAP001);
    IBTable1.setTableName(m_table);
    IBTable1.open();
    // The transaction is started here if it is not yet running, so the first edit has a
    // transaction to belong to.
    m_context.dm.IBTransactionAP001.ensureStarted();
    QList<ui::DataSetModel::Column> columns;
    // The optional extra column comes first, 8 wide, with its own name as header. The description
    // column follows, 40 wide, with the TXTDESCRICA constant as header.
    if (!extraColumn.isEmpty())
        columns << ui::DataSetModel::Column{extraColumn, extraColumn, 8};
    columns << ui::DataSetModel::Column{m_textColumn, ConstantText(QStringLiteral("TXTDESCRICA")), 40};
    dbgDados->setColumns(columns);
}

void TfcdDiversos::IBTable1BeforePost()
{
    // The key column is not used to find the key: the new number goes into the first column.
    if (IBTable1.state() == db::DataSet::State::Insert)
        IBTable1.field(0).setValue(m_context.dm.NextCounter(m_table));
}

void TfcdDiversos::ToolButton1Click()
{
    // The transaction is made active before the append, so the new row and its later post belong
    // to it.
    m_context.dm.IBTransactionAP001.ensureStarted();
    IBTable1.append();
    dbgDados->setFocus();
}

void TfcdDiversos::ToolButton2Click()
{
    // Only a Yes deletes the current row; any other answer leaves it as it is.
    if (m_context.services.ask(ConstantText(QStringLiteral("MSGCONFEXCL")), ui::Buttons::YesNo) == ui::Answer::Yes)
        IBTable1.deleteRecord();
}

void TfcdDiversos::ToolButton3Click()
{
    // When nothing is being edited, this click and the confirm click do nothing.
    if (IBTable1.isEditing())
        IBTable1.cancel();
}

void TfcdDiversos::ToolButton4Click()
{
    if (IBTable1.isEditing())
        IBTable1.post();
}

void TfcdDiversos::ToolButton5Click() { close(); }

// There is no third choice here: Yes posts the edit, any other answer drops it, and the window
// closes either way.
void TfcdDiversos::FormCloseQuery()
{
    if (IBTable1.isEditing()) {
        if (m_context.services.ask(ConstantText(QStringLiteral("MSGRAVALTER")), ui::Buttons::YesNo) == ui::Answer::Yes)
            IBTable1.post();
        else
            IBTable1.cancel();
    }
}

void TfcdDiversos::closeEvent(QCloseEvent* event)
{
    // m_closed makes the saving and the commit run once, even when close() and reject() both lead
    // here.
    if (!m_closed) {
        m_closed = true;
        // The window always closes; what was done in it becomes permanent now.
        ui::guarded(m_context.services, [this] { FormCloseQuery(); });
        // This is a separate guarded block, so a post refused in the first block still ends in a
        // cancel and a commit.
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

// Esc and the title-bar close go through close() first, so they save and commit in the same way as
// the close button.
void TfcdDiversos::reject()
{
    if (!m_closed)
        close();
    QDialog::reject();
}
