/*
 * Base dialog for editing one record query, m_record, on the data module's shared connection and
 * transaction, with concurrent changes detected when a record is written. Six actions, each tied
 * to a tool button, call virtual handlers inside guarded, so a derived window's overrides run from
 * buttons and shortcuts alike. Saving posts and commits the shared transaction with
 * commitRetaining, and cancelling rolls it back; when another desk changed the record first, the
 * transaction is rolled back and ConcurrentChangeDialog decides whether to save again. Navigator
 * moves, adding and closing first settle a pending edit. The first show runs once and installs the
 * translator, calls firstShown and refreshes the actions, and updateActions keeps the actions
 * hidden by setActionVisible switched off.
 */
#include "maintenance/RecordWindow.h"

#include "ui_RecordWindow.h"

#include "core/ChangeLog.h"
#include "core/DataModule.h"
#include "maintenance/ConcurrentChangeDialog.h"
#include "maintenance/ReadOnlyControls.h"
#include "platform/db/ConcurrentChangeError.h"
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
#include <QCoreApplication>
#include <QLocale>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

RecordWindow::RecordWindow(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context), m_recordSource(new ui::DataSource(this)), m_ui(std::make_unique<Ui::RecordWindow>())
{
    m_ui->setupUi(this);
    m_content = m_ui->contentPanel;
    m_navigator = m_ui->navigator;
    m_record.setObjectName(QStringLiteral("QryCadastro"));
    m_record.setConnection(&m_context.dataModule.connection);
    m_record.setTransaction(&m_context.dataModule.transaction);
    // Two desks may edit the same record: the second save is told, not written over the first.
    m_record.setDetectConcurrentChanges(true);
    m_recordSource->setObjectName(QStringLiteral("DSCadastro"));
    m_recordSource->setDataSet(&m_record);
    ui::EnterAsTab::install(this)->setObjectName(QStringLiteral("JvEnterAsTab1"));
    m_navigator->setDataSource(m_recordSource);
    m_navigator->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));

    struct ActionRow {
        QAction* action;
        QToolButton* button;
        void (RecordWindow::*handler)();
        QStyle::StandardPixmap icon;
    };
    // Each row ties an action to its tool button, its handler and its standard icon.
    const ActionRow rows[] = {
        {m_ui->actAdicionar, m_ui->addButton, &RecordWindow::addNewRecord, QStyle::SP_FileDialogNewFolder},
        {m_ui->actApagar, m_ui->deleteButton, &RecordWindow::deleteCurrentRecord, QStyle::SP_TrashIcon},
        {m_ui->actCancelar, m_ui->cancelButton, &RecordWindow::cancelChanges, QStyle::SP_DialogCancelButton},
        {m_ui->actConfirmar, m_ui->confirmButton, &RecordWindow::saveChanges, QStyle::SP_DialogSaveButton},
        {m_ui->ActLocalizar, m_ui->findButton, &RecordWindow::findRecord, QStyle::SP_FileDialogContentsView},
        {m_ui->actSair, m_ui->closeButton, &RecordWindow::closeWindow, QStyle::SP_DialogCloseButton},
    };
    for (const ActionRow& row : rows) {
        QAction* a = row.action;
        a->setIcon(style()->standardIcon(row.icon));
        // Adding the action to the dialog lets its shortcut work anywhere in the window.
        addAction(a);
        // Through the virtual handler: a derived window's override runs from buttons and shortcuts alike.
        connect(a, &QAction::triggered, this, [this, h = row.handler] { guarded([this, h] { (this->*h)(); }); });
        // A tool button shows its action's icon text, which drops the '&' of the caption and with
        // it the Alt+letter the caption promises: keep the caption's accelerator on the button,
        // in whatever language the caption comes.
        a->setIconText(a->text());
        // changed is emitted when the caption changes, for instance when its language is switched,
        // so the icon text follows it; the comparison stops the second changed emitted by
        // setIconText from doing it again.
        connect(a, &QAction::changed, this, [a] {
            if (a->iconText() != a->text())
                a->setIconText(a->text());
        });
        row.button->setDefaultAction(a);
        m_actions << a;
        // The button is found later by its action's object name, through toolButton and
        // setActionVisible.
        m_buttons.insert(a->objectName(), row.button);
    }
    // Before a navigator move: save or discard a pending edit (DBNavigatorBeforeAction). The
    // navigator asks once the operator released the button; a failed save keeps the row.
    m_navigator->setBeforeAction([this](ui::DBNavigator::Button) {
        bool move = false;
        // move stays false when asking throws, so the navigator stays on the record; only Yes or
        // No is offered here.
        guarded([&] { move = askBeforeLeavingEdit(false); });
        return move;
    });
    // Any change of the record's state or of the current record refreshes which actions are
    // enabled.
    connect(m_recordSource, &ui::DataSource::stateChanged, this, [this] { updateActions(); });
    connect(m_recordSource, &ui::DataSource::recordChanged, this, [this] { updateActions(); });
    if (m_context.dataModule.isReadOnly())
        keepReadOnly();
}

void RecordWindow::keepReadOnly()
{
    // The operator reads every record; typing starts no edit, and the writing actions stay off
    // (the server would refuse the write anyway).
    m_recordSource->setAutoEdit(false);
    keepWritingOff(m_context, this, {m_ui->actAdicionar, m_ui->actApagar, m_ui->actConfirmar});
    // The actions are refreshed at once so that they match the read-only state before the first
    // show.
    updateActions();
}

RecordWindow::~RecordWindow()
{
    // The derived window is gone by now: what it connected to the record's signals must not
    // run while the record closes.
    m_recordSource->disconnect(this);
    m_record.disconnect(this);
    try {
        m_record.close();
    } catch (...) {
    }
}

// The window's own actions are searched first, then any child action with that object name; null
// when neither exists.
QAction* RecordWindow::action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return findChild<QAction*>(name);
}

QToolButton* RecordWindow::toolButton(const QString& actionName) const { return m_buttons.value(actionName); }

// The third argument words each error through the data source; the return value is whatever
// ui::guarded returns.
bool RecordWindow::guarded(const std::function<void()>& handler)
{
    // Errors are worded by the window's data source: a required field is named by its label.
    return ui::guarded(m_context.services, handler, [this](const std::exception& e) { return m_recordSource->operatorMessage(e); });
}

QString RecordWindow::text(const char* constant) const { return m_context.languages.constant(QString::fromLatin1(constant)); }

// Hiding hides the button, disables the action and keeps it in m_hiddenActions; showing removes it
// from the set and enables the action, after which updateActions has the last word.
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

// The order matters: updateOwnActions may enable a hidden action, and the loop then turns it off
// again.
void RecordWindow::updateActions()
{
    updateOwnActions();
    for (const QString& name : std::as_const(m_hiddenActions))
        if (QAction* a = action(name))
            a->setEnabled(false);
}

// Switching sizing off before the first show leaves the fixing of the size to showEvent.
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

bool RecordWindow::hasPendingEdit() const { return m_record.isEditing(); }

void RecordWindow::saveRecord()
{
    if (m_record.isEditing())
        m_record.post();
}

void RecordWindow::discardRecord()
{
    if (m_record.isEditing())
        m_record.cancel();
}

// Without a section and key the switch keeps its value; otherwise the value is read with true as
// default and written back, so the key is in the file afterwards.
void RecordWindow::loadNumberingSwitch()
{
    if (numberingSection.isEmpty() || numberingKey.isEmpty())
        return;
    try {
        ini::IniFile ini(m_context.appDir + QStringLiteral("AP001.INI"));
        const bool value = ini.readBool(numberingSection, numberingKey, true);
        ini.writeBool(numberingSection, numberingKey, value);
        autoNumbering = value;
    } catch (...) {
        // The switch keeps its value when the file cannot be read or written.
    }
}

// With automatic numbering off, 0 is returned and no counter is used.
int RecordWindow::nextNumber() { return autoNumbering ? m_context.dataModule.nextCounter(counterName) : 0; }

void RecordWindow::locateKey(int key)
{
    // When no record matches, the window goes back to the record it was on, if that bookmark is
    // still valid.
    if (!m_record.isActive() || keyField.isEmpty())
        return;
    const db::DataSet::Bookmark here = m_record.bookmark();
    if (!m_record.locate(keyField, {key}) && m_record.bookmarkValid(here))
        m_record.gotoBookmark(here);
}

// With an edit pending, Yes saves, No discards and Cancel gives false; a save or discard that
// still leaves the edit pending also gives false; otherwise a new record is inserted and true is
// returned.
bool RecordWindow::addRecord()
{
    if (hasPendingEdit()) {
        switch (m_context.services.ask(text("MSGCONFGRAV"), ui::Buttons::YesNoCancel)) {
        case ui::Answer::Yes:
            saveChanges();
            break;
        case ui::Answer::No:
            cancelChanges();
            break;
        default:
            return false;
        }
        if (hasPendingEdit())
            return false;  // the window's checks or the server refused the save: stay on it
    }
    m_record.insert();
    return true;
}

void RecordWindow::deleteCurrentRecord()
{
    // An inactive or empty query has nothing to delete.
    if (!m_record.isActive() || m_record.isEmpty())
        return;
    if (m_context.services.ask(text("MSGCONFEXCL"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    try {
        m_record.deleteRecord();
    } catch (const db::ConcurrentChangeError& change) {
        // Deleting would remove the other's change unseen: the record is shown as it is now,
        // for the operator to look at before he deletes it.
        m_context.dataModule.transaction.rollbackRetaining();
        m_record.takeConcurrentChange(change);
        m_context.services.showMessage(changedMeanwhileMessage(change) + QLatin1Char(' ')
                                       + QCoreApplication::translate("operators", "Veja os dados gravados antes de excluir."));
        return;
    }
    // The delete is made permanent on the shared transaction, which stays open for the next edit.
    m_context.dataModule.transaction.commitRetaining();
}

void RecordWindow::cancelChanges()
{
    if (!hasPendingEdit())
        return;
    // The rollback drops everything written on the shared transaction since its last commit, not
    // only this record.
    discardRecord();
    if (m_context.dataModule.transaction.isActive())
        m_context.dataModule.transaction.rollbackRetaining();
}

void RecordWindow::saveChanges()
{
    if (!hasPendingEdit())
        return;
    // RestoreCursor restores the wait cursor on every way out, exceptions included; the catch
    // below restores it before the dialog and sets it again afterwards, so the destructor's
    // restore stays balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    // A transaction rolled back by an earlier refusal is started again before the save.
    m_context.dataModule.transaction.ensureStarted();
    // Each refusal makes the operator decide: KeepMine or TakeSaved saves again, KeepEditing
    // returns with nothing committed; any other exception leaves the loop uncommitted, for guarded
    // to report.
    for (;;) {
        try {
            saveRecord();
            break;
        } catch (const db::ConcurrentChangeError& change) {
            // The check keeps the row locked until the transaction ends: it is let go before
            // the operator takes his time to decide.
            m_context.dataModule.transaction.rollbackRetaining();
            QApplication::restoreOverrideCursor();
            const bool saveAgain = resolveConcurrentChange(change);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (!saveAgain)
                return;
        }
    }
    m_context.dataModule.transaction.commitRetaining();
}

// The key parts are joined with '/', so a key of 12 and 3 becomes "12/3", to find the record's
// last entry in the change log; its time shows hh:mm for today and the date as well for any other
// day.
QString RecordWindow::changedMeanwhileMessage(const db::ConcurrentChangeError& change)
{
    QStringList key;
    for (const QVariant& part : change.key())
        key << part.toString();
    const std::optional<changelog::Entry> last = changelog::lastOfRecord(m_context.dataModule, change.table(), key.join(QLatin1Char('/')));
    QString byWhom = QCoreApplication::translate("operators", "por outro operador");
    if (last) {
        const bool today = last->when.date() == QDate::currentDate();
        byWhom = QCoreApplication::translate("operators", "por %1 às %2")
                     .arg(last->operatorName, last->when.toString(today ? QStringLiteral("hh:mm") : QStringLiteral("dd/MM/yyyy hh:mm")));
    }
    // byWhom takes the place of %1 in the changed or deleted text.
    return (change.rowDeleted() ? deletedMeanwhileText() : changedMeanwhileText()).arg(byWhom);
}

QString RecordWindow::changedMeanwhileText() const
{
    return QCoreApplication::translate("operators", "Este registro foi alterado %1, depois que você o abriu.");
}

QString RecordWindow::deletedMeanwhileText() const
{
    return QCoreApplication::translate("operators", "Este registro foi excluído %1, depois que você o abriu.");
}

namespace {

/// A value as the dialog shows it.
QString shownValue(const QVariant& value)
{
    // A null value shows as empty text; a date shows as dd/MM/yyyy, a date-time with hh:mm added,
    // a double in the current locale, and anything else as trimmed text.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::Double:
        return QLocale().toString(value.toDouble());
    default:
        return value.toString().trimmed();
    }
}

} // namespace

// One row per differing field, captioned as the data source labels it. KeepMine accepts the
// other's change so that the next save writes the operator's values; TakeSaved takes the saved
// values; both return true, so saveChanges saves again. KeepEditing returns false.
bool RecordWindow::resolveConcurrentChange(const db::ConcurrentChangeError& change)
{
    QList<ConcurrentChangeDialog::Row> rows;
    for (const db::ConcurrentChangeError::Difference& d : change.differences())
        rows.append({m_recordSource->captionOf(d.field), shownValue(d.now), shownValue(d.edited)});
    ConcurrentChangeDialog dialog(changedMeanwhileMessage(change), rows, change.rowDeleted(), this);
    m_context.services.runModal(dialog);
    switch (dialog.choice()) {
    case ConcurrentChangeDialog::Choice::KeepMine:
        m_record.acceptConcurrentChange(change);
        return true;
    case ConcurrentChangeDialog::Choice::TakeSaved:
        m_record.takeConcurrentChange(change);
        return true;  // the window's other pending records are saved still
    case ConcurrentChangeDialog::Choice::KeepEditing:
        break;
    }
    return false;
}

// Here finding only discards a pending edit.
void RecordWindow::findRecord()
{
    if (m_record.isEditing())
        cancelChanges();
}

void RecordWindow::closeWindow() { close(); }

void RecordWindow::firstShown() { loadNumberingSwitch(); }

// m_shown makes this run only once, whether from showEvent or from loadWithoutShowing.
void RecordWindow::runFirstShow()
{
    if (m_shown)
        return;
    m_shown = true;
    new i18n::Translator(this, m_context.languages);
    guarded([this] { firstShown(); });
    updateActions();
}

void RecordWindow::loadWithoutShowing() { runFirstShow(); }

// positionOnly keeps just the window's position; otherwise its size is kept as well.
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
    // A window that is not sizeable is fixed at the size it first shows with, unless it is
    // maximized.
    if (!m_sizeable && !isMaximized())
        setFixedSize(size());
    runFirstShow();
}

// True without a pending edit. Cancel, offered only when withCancel is set, gives false; otherwise
// true only when the save or discard really ended the edit.
bool RecordWindow::askBeforeLeavingEdit(bool withCancel)
{
    if (!hasPendingEdit())
        return true;
    const ui::Answer a = m_context.services.ask(text("MSGRAVALTER"), withCancel ? ui::Buttons::YesNoCancel : ui::Buttons::YesNo);
    if (a == ui::Answer::Yes)
        saveChanges();
    else if (a == ui::Answer::No)
        cancelChanges();
    else
        return false;
    return !hasPendingEdit();
}

void RecordWindow::reject()
{
    // Esc, the close button, close() and Sair all come here (FormCloseQuery, then windowClosed).
    bool mayClose = false;
    // mayClose stays false when asking throws, so the window stays open; a failure in windowClosed
    // does not stop it from closing.
    guarded([&] { mayClose = askBeforeLeavingEdit(true); });
    if (!mayClose)
        return;
    guarded([this] { windowClosed(); });
    QDialog::reject();
}
