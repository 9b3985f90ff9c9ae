/*
 * Builds the general maintenance window. It holds the QryCadastro dataset on the main connection
 * and transaction, a content area, and a bottom bar with a navigator and six action buttons whose
 * handlers run through guarded. Saving posts the record and then calls commitRetaining; cancelling
 * cancels the edit and then calls rollbackRetaining. Adicionar while editing, a navigator move,
 * the close button and Esc each first ask what to do with a pending edit. The first showing
 * installs the translator and reads the numbering switch from AP001.INI.
 */
#include "maintenance/uFormManutGeral.h"

#include "core/Localization.h"
#include "core/uMainDataModule.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMainManut::TfrmMainManut(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context), DSCadastro(new ui::DataSource(this)), m_content(new QWidget(this))
{
    QryCadastro.setObjectName(QStringLiteral("QryCadastro"));
    QryCadastro.setConnection(&m_context.dm.DtbAP001);
    QryCadastro.setTransaction(&m_context.dm.IBTransactionAP001);
    DSCadastro->setObjectName(QStringLiteral("DSCadastro"));
    DSCadastro->setDataSet(&QryCadastro);
    ui::EnterAsTab::install(this)->setObjectName(QStringLiteral("JvEnterAsTab1"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_content, 1);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new ui::DBNavigator(bar);
    m_navigator->setObjectName(QStringLiteral("DBNavigator"));
    m_navigator->setDataSource(DSCadastro);
    m_navigator->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));
    barLayout->addWidget(m_navigator);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    struct ButtonRow {
        const char* button;
        const char* name;
        const char* caption;
        const char* hint;
        const char* shortcut;
        void (TfrmMainManut::*handler)();
        QStyle::StandardPixmap icon;
    };
    // The order of the rows is the order of the buttons on the bar, so ToolButton6 (Localizar)
    // comes before ToolButton5 (Sair). An empty shortcut sets none.
    const ButtonRow rows[] = {
        {"ToolButton1", "actAdicionar", "&Adicionar", "Adicionar um novo registro\nCtrl+F5", "Ctrl+F5", &TfrmMainManut::actAdicionarExecute, QStyle::SP_FileDialogNewFolder},
        {"ToolButton2", "actApagar", "A&pagar", "Apagar registro atual", "", &TfrmMainManut::actApagarExecute, QStyle::SP_TrashIcon},
        {"ToolButton3", "actCancelar", "&Cancelar", "", "", &TfrmMainManut::actCancelarExecute, QStyle::SP_DialogCancelButton},
        {"ToolButton4", "actConfirmar", "Con&firmar", "Grava o Registro corrente\nCtrl+F6", "Ctrl+F6", &TfrmMainManut::actConfirmarExecute, QStyle::SP_DialogSaveButton},
        {"ToolButton6", "ActLocalizar", "&Localizar", "Localizar Registro\nCtrl+F10", "Ctrl+F10", &TfrmMainManut::ActLocalizarExecute, QStyle::SP_FileDialogContentsView},
        {"ToolButton5", "actSair", "&Sair", "", "", &TfrmMainManut::actSairExecute, QStyle::SP_DialogCloseButton},
    };
    for (const ButtonRow& s : rows) {
        QAction* a = makeAction(s.name, QString::fromUtf8(s.caption), QString::fromUtf8(s.hint), QString::fromUtf8(s.shortcut), s.handler);
        a->setIcon(style()->standardIcon(s.icon));
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(s.button));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Each button is at least 77 wide, or wider when its own size hint asks for more.
        b->setMinimumWidth(std::max(77, b->sizeHint().width()));
        barLayout->addWidget(b);
    }
    // Before a navigator move: save or discard a pending edit (DBNavigatorBeforeAction). The
    // navigator asks once the operator released the button; a failed save keeps the row.
    m_navigator->setBeforeAction([this](ui::DBNavigator::Button) {
        // Starts false, so the navigator stays on its row when the operator cancels or when the
        // guarded question or save throws.
        bool move = false;
        guarded([&] { move = askBeforeLeavingEdit(false); });
        return move;
    });
}

TfrmMainManut::~TfrmMainManut()
{
    // A closing failure is swallowed so that no exception leaves the destructor.
    try {
        QryCadastro.close();
    } catch (...) {
    }
}

QAction* TfrmMainManut::makeAction(const char* name, const QString& caption, const QString& hint, const QString& shortcut,
                                  void (TfrmMainManut::*handler)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    // The shortcut works anywhere in this window, because the action is also added to the window
    // itself.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    m_actions << a;
    return a;
}

QAction* TfrmMainManut::action(const QString& name) const
{
    // Linear search by object name over the actions made here; returns null when none matches.
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TfrmMainManut::guarded(const std::function<void()>& handler) { ui::guarded(m_context.services, handler); }

bool TfrmMainManut::IsEditing() const { return QryCadastro.isEditing(); }

void TfrmMainManut::SaveRecord()
{
    // Posts only while editing; otherwise it does nothing, and the same holds for CancelRecord.
    if (QryCadastro.isEditing())
        QryCadastro.post();
}

void TfrmMainManut::CancelRecord()
{
    if (QryCadastro.isEditing())
        QryCadastro.cancel();
}

void TfrmMainManut::LoadAutoCodeSetting()
{
    // Without both a section and a key, AutoCode keeps its value.
    if (IniSection.isEmpty() || IniKey.isEmpty())
        return;
    try {
        ini::IniFile ini(m_context.appDir + QStringLiteral("AP001.INI"));
        // Defaults to true, and the value is written back, so a missing key leaves AutoCode true
        // and the file then holds the key.
        const bool value = ini.readBool(IniSection, IniKey, true);
        ini.writeBool(IniSection, IniKey, value);
        AutoCode = value;
    } catch (...) {
        // The switch keeps its value when the file cannot be read or written.
    }
}

// Returns 0 with automatic numbering off; otherwise the next value of CounterName's counter.
int TfrmMainManut::NextCode() { return AutoCode ? m_context.dm.NextCounter(CounterName) : 0; }

void TfrmMainManut::LocateKey(int key)
{
    if (!QryCadastro.isActive() || KeyField.isEmpty())
        return;
    // The current row is remembered so that a failed locate returns to it, as long as the bookmark
    // is still valid.
    const db::DataSet::Bookmark here = QryCadastro.bookmark();
    if (!QryCadastro.locate(KeyField, {key}) && QryCadastro.bookmarkValid(here))
        QryCadastro.gotoBookmark(here);
}

bool TfrmMainManut::addRecord()
{
    if (IsEditing()) {
        // Yes saves and No discards before the insert. Cancel, or any other answer, returns false
        // without inserting. If the save throws, the insert is not reached.
        switch (m_context.services.ask(ConstantText(QStringLiteral("MSGCONFGRAV")), ui::Buttons::YesNoCancel)) {
        case ui::Answer::Yes:
            actConfirmarExecute();
            break;
        case ui::Answer::No:
            actCancelarExecute();
            break;
        default:
            return false;
        }
    }
    QryCadastro.insert();
    return true;
}

void TfrmMainManut::actApagarExecute()
{
    if (m_context.services.ask(ConstantText(QStringLiteral("MSGCONFEXCL")), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // Only a Yes deletes; commitRetaining then writes the deletion while keeping the transaction
    // open for the dataset.
    QryCadastro.deleteRecord();
    m_context.dm.IBTransactionAP001.commitRetaining();
}

void TfrmMainManut::actCancelarExecute()
{
    if (!IsEditing())
        return;
    CancelRecord();
    // The rollback runs only on an active transaction, after the edit itself was cancelled.
    if (m_context.dm.IBTransactionAP001.isActive())
        m_context.dm.IBTransactionAP001.rollbackRetaining();
}

void TfrmMainManut::actConfirmarExecute()
{
    if (!IsEditing())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard's destructor restores the cursor on every exit, including a throwing post.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The transaction is started before the post. If post throws, the commit is skipped and the
    // record stays in edit.
    m_context.dm.IBTransactionAP001.ensureStarted();
    SaveRecord();
    m_context.dm.IBTransactionAP001.commitRetaining();
}

void TfrmMainManut::ActLocalizarExecute()
{
    if (QryCadastro.isEditing())
        actCancelarExecute();
}

void TfrmMainManut::actSairExecute() { close(); }

void TfrmMainManut::FormShow() { LoadAutoCodeSetting(); }

void TfrmMainManut::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set first, so showing the window again installs no second translator and does not rerun
    // FormShow.
    m_shown = true;
    new i18n::Translator(this, objectName(), m_context.languages);
    guarded([this] { FormShow(); });
}

bool TfrmMainManut::askBeforeLeavingEdit(bool withCancel)
{
    if (!IsEditing())
        return true;
    // withCancel adds a Cancel button; only an answer other than Yes or No returns false, which
    // leaves the edit pending.
    const ui::Answer a = m_context.services.ask(ConstantText(QStringLiteral("MSGRAVALTER")),
                                                withCancel ? ui::Buttons::YesNoCancel : ui::Buttons::YesNo);
    if (a == ui::Answer::Yes)
        actConfirmarExecute();
    else if (a == ui::Answer::No)
        actCancelarExecute();
    else
        return false;
    return true;
}

void TfrmMainManut::closeEvent(QCloseEvent* event)
{
    bool mayClose = true;
    // m_closing is set while the base close or reject runs, so a path entered from it skips the
    // question.
    if (!m_closing)
        guarded([&] { mayClose = askBeforeLeavingEdit(true); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_closing = true;  // the question was answered: the reject that follows asks nothing
    QDialog::closeEvent(event);
    m_closing = false;
}

void TfrmMainManut::reject()
{
    // Esc and the close button pass the same question (FormCloseQuery).
    if (!m_closing) {
        bool mayClose = true;
        guarded([&] { mayClose = askBeforeLeavingEdit(true); });
        if (!mayClose)
            return;
    }
    // The flag is set while the base reject runs and cleared afterwards, so it covers only this
    // one closing.
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}
