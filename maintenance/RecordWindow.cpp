#include "maintenance/RecordWindow.h"

#include "ui_RecordWindow.h"

#include "core/DataModule.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/FormPlacement.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QToolButton>

RecordWindow::RecordWindow(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context), DSCadastro(new ui::DataSource(this)), m_ui(std::make_unique<Ui::RecordWindow>())
{
    m_ui->setupUi(this);
    m_content = m_ui->pnlConteudo;
    m_navigator = m_ui->DBNavigator;
    QryCadastro.setObjectName(QStringLiteral("QryCadastro"));
    QryCadastro.setConnection(&m_context.dm.DtbAP001);
    QryCadastro.setTransaction(&m_context.dm.IBTransactionAP001);
    DSCadastro->setObjectName(QStringLiteral("DSCadastro"));
    DSCadastro->setDataSet(&QryCadastro);
    ui::EnterAsTab::install(this)->setObjectName(QStringLiteral("JvEnterAsTab1"));
    m_navigator->setDataSource(DSCadastro);
    m_navigator->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));

    struct ActionRow {
        QAction* action;
        QToolButton* button;
        void (RecordWindow::*handler)();
        QStyle::StandardPixmap icon;
    };
    const ActionRow rows[] = {
        {m_ui->actAdicionar, m_ui->ToolButton1, &RecordWindow::actAdicionarExecute, QStyle::SP_FileDialogNewFolder},
        {m_ui->actApagar, m_ui->ToolButton2, &RecordWindow::actApagarExecute, QStyle::SP_TrashIcon},
        {m_ui->actCancelar, m_ui->ToolButton3, &RecordWindow::actCancelarExecute, QStyle::SP_DialogCancelButton},
        {m_ui->actConfirmar, m_ui->ToolButton4, &RecordWindow::actConfirmarExecute, QStyle::SP_DialogSaveButton},
        {m_ui->ActLocalizar, m_ui->ToolButton6, &RecordWindow::ActLocalizarExecute, QStyle::SP_FileDialogContentsView},
        {m_ui->actSair, m_ui->ToolButton5, &RecordWindow::actSairExecute, QStyle::SP_DialogCloseButton},
    };
    for (const ActionRow& row : rows) {
        QAction* a = row.action;
        a->setIcon(style()->standardIcon(row.icon));
        addAction(a);
        // Through the virtual handler: a derived window's override runs from buttons and shortcuts alike.
        connect(a, &QAction::triggered, this, [this, h = row.handler] { guarded([this, h] { (this->*h)(); }); });
        row.button->setDefaultAction(a);
        m_actions << a;
        m_buttons.insert(a->objectName(), row.button);
    }
    // Before a navigator move: save or discard a pending edit (DBNavigatorBeforeAction). The
    // navigator asks once the operator released the button; a failed save keeps the row.
    m_navigator->setBeforeAction([this](ui::DBNavigator::Button) {
        bool move = false;
        guarded([&] { move = askBeforeLeavingEdit(false); });
        return move;
    });
    connect(DSCadastro, &ui::DataSource::stateChanged, this, [this] { updateActions(); });
    connect(DSCadastro, &ui::DataSource::recordChanged, this, [this] { updateActions(); });
}

RecordWindow::~RecordWindow()
{
    // The derived window is gone by now: what it connected to the record's signals must not
    // run while the record closes.
    DSCadastro->disconnect(this);
    QryCadastro.disconnect(this);
    try {
        QryCadastro.close();
    } catch (...) {
    }
}

QAction* RecordWindow::action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return findChild<QAction*>(name);
}

QToolButton* RecordWindow::toolButton(const QString& actionName) const { return m_buttons.value(actionName); }

bool RecordWindow::guarded(const std::function<void()>& handler)
{
    // Errors are worded by the window's data source: a required field is named by its label.
    return ui::guarded(m_context.services, handler, [this](const std::exception& e) { return DSCadastro->operatorMessage(e); });
}

QString RecordWindow::text(const char* constant) const { return m_context.languages.constant(QString::fromLatin1(constant)); }

void RecordWindow::setActionVisible(const QString& actionName, bool visible)
{
    if (QToolButton* b = m_buttons.value(actionName))
        b->setVisible(visible);
    if (visible)
        m_hiddenActions.remove(actionName);
    else
        m_hiddenActions.insert(actionName);
    if (QAction* a = action(actionName))
        a->setEnabled(visible);
    updateActions();
}

void RecordWindow::updateActions()
{
    ActionsUpdate();
    for (const QString& name : std::as_const(m_hiddenActions))
        if (QAction* a = action(name))
            a->setEnabled(false);
}

void RecordWindow::setSizeable(bool on)
{
    m_sizeable = on;
    setWindowFlag(Qt::WindowMaximizeButtonHint, on);
    setWindowFlag(Qt::WindowMinimizeButtonHint, on);
    if (on) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (m_shown) {
        setFixedSize(size());
    }
}

bool RecordWindow::IsEditing() const { return QryCadastro.isEditing(); }

void RecordWindow::SaveRecord()
{
    if (QryCadastro.isEditing())
        QryCadastro.post();
}

void RecordWindow::CancelRecord()
{
    if (QryCadastro.isEditing())
        QryCadastro.cancel();
}

void RecordWindow::LoadAutoCodeSetting()
{
    if (IniSection.isEmpty() || IniKey.isEmpty())
        return;
    try {
        ini::IniFile ini(m_context.appDir + QStringLiteral("AP001.INI"));
        const bool value = ini.readBool(IniSection, IniKey, true);
        ini.writeBool(IniSection, IniKey, value);
        AutoCode = value;
    } catch (...) {
        // The switch keeps its value when the file cannot be read or written.
    }
}

int RecordWindow::NextCode() { return AutoCode ? m_context.dm.NextCounter(CounterName) : 0; }

void RecordWindow::LocateKey(int key)
{
    if (!QryCadastro.isActive() || KeyField.isEmpty())
        return;
    const db::DataSet::Bookmark here = QryCadastro.bookmark();
    if (!QryCadastro.locate(KeyField, {key}) && QryCadastro.bookmarkValid(here))
        QryCadastro.gotoBookmark(here);
}

bool RecordWindow::addRecord()
{
    if (IsEditing()) {
        switch (m_context.services.ask(text("MSGCONFGRAV"), ui::Buttons::YesNoCancel)) {
        case ui::Answer::Yes:
            actConfirmarExecute();
            break;
        case ui::Answer::No:
            actCancelarExecute();
            break;
        default:
            return false;
        }
        if (IsEditing())
            return false;  // the window's checks or the server refused the save: stay on it
    }
    QryCadastro.insert();
    return true;
}

void RecordWindow::actApagarExecute()
{
    if (!QryCadastro.isActive() || QryCadastro.isEmpty())
        return;
    if (m_context.services.ask(text("MSGCONFEXCL"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    QryCadastro.deleteRecord();
    m_context.dm.IBTransactionAP001.commitRetaining();
}

void RecordWindow::actCancelarExecute()
{
    if (!IsEditing())
        return;
    CancelRecord();
    if (m_context.dm.IBTransactionAP001.isActive())
        m_context.dm.IBTransactionAP001.rollbackRetaining();
}

void RecordWindow::actConfirmarExecute()
{
    if (!IsEditing())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    m_context.dm.IBTransactionAP001.ensureStarted();
    SaveRecord();
    m_context.dm.IBTransactionAP001.commitRetaining();
}

void RecordWindow::ActLocalizarExecute()
{
    if (QryCadastro.isEditing())
        actCancelarExecute();
}

void RecordWindow::actSairExecute() { close(); }

void RecordWindow::FormShow() { LoadAutoCodeSetting(); }

void RecordWindow::runFirstShow()
{
    if (m_shown)
        return;
    m_shown = true;
    new i18n::Translator(this, m_context.languages);
    guarded([this] { FormShow(); });
    updateActions();
}

void RecordWindow::loadWithoutShowing() { runFirstShow(); }

ui::FormPlacement* RecordWindow::keepPlacement(bool positionOnly)
{
    auto* placement = new ui::FormPlacement(this, m_context.formStorageIni(), i18n::languageKey(this),
                                            positionOnly ? ui::FormPlacement::Keep::Position : ui::FormPlacement::Keep::PositionAndSize);
    placement->follow();
    return placement;
}

void RecordWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_sizeable && !isMaximized())
        setFixedSize(size());
    runFirstShow();
}

bool RecordWindow::askBeforeLeavingEdit(bool withCancel)
{
    if (!IsEditing())
        return true;
    const ui::Answer a = m_context.services.ask(text("MSGRAVALTER"), withCancel ? ui::Buttons::YesNoCancel : ui::Buttons::YesNo);
    if (a == ui::Answer::Yes)
        actConfirmarExecute();
    else if (a == ui::Answer::No)
        actCancelarExecute();
    else
        return false;
    return !IsEditing();
}

void RecordWindow::reject()
{
    // Esc, the close button, close() and Sair all come here (FormCloseQuery, then FormClose).
    bool mayClose = false;
    guarded([&] { mayClose = askBeforeLeavingEdit(true); });
    if (!mayClose)
        return;
    guarded([this] { FormClose(); });
    QDialog::reject();
}
