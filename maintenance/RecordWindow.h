#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QAction;
class QToolButton;
namespace db {
class ConcurrentChangeError;
}
namespace Ui {
class RecordWindow;
}
namespace ui {
class DataSource;
class DBNavigator;
class FormPlacement;
} // namespace ui

/// The record maintenance window every registration window derives from: one updatable dataset
/// (m_record) edited in place on the default transaction, six actions (add, delete, cancel,
/// confirm, locate, leave), a navigator, the confirmation questions and the automatic numbering
/// of new records from the counter table.
///
/// The questions (Adicionar while editing, a navigator move, closing) run the window's own,
/// possibly overridden, Confirmar and Cancelar handlers; when the record is still pending after
/// them (a check refused it, or the save failed) the window stays where it is.
class RecordWindow : public QDialog {
    Q_OBJECT
public:
    explicit RecordWindow(AppContext context, QWidget* parent = nullptr);
    ~RecordWindow() override;

    // Numbering properties, set by the derived window before it is shown.
    QString numberingSection;
    QString numberingKey;
    QString keyField;
    QString counterName;
    bool autoNumbering = false;

    virtual bool hasPendingEdit() const;
    virtual void saveRecord();
    virtual void discardRecord();

    void loadNumberingSwitch();
    int nextNumber();
    void locateKey(int key);

    /// The add of the base window; true when a new record was started.
    bool addRecord();
    virtual void addNewRecord() { addRecord(); }
    virtual void deleteCurrentRecord();
    virtual void cancelChanges();
    virtual void saveChanges();
    virtual void findRecord();
    virtual void closeWindow();

    db::DataSet& dataSet() { return m_record; }
    ui::DataSource* dataSource() const { return m_recordSource; }
    /// One of the six actions (actAdicionar, ...) or an action the derived window added with addAction.
    QAction* action(const QString& name) const;
    ui::DBNavigator* navigator() const { return m_navigator; }
    /// The tool button of an action, or null.
    QToolButton* toolButton(const QString& actionName) const;

    /// Shows or hides the tool button of an action. The action of a hidden button is disabled
    /// as well, so its shortcut does nothing either.
    void setActionVisible(const QString& actionName, bool visible);
    /// Enables the actions by state: runs updateOwnActions(), then keeps the actions of hidden buttons
    /// disabled. Runs by itself when the state of m_record changes; a window with pages calls
    /// it when the page changes.
    void updateActions();
    /// A window the operator may resize and maximise (the base window has a fixed border). Set
    /// before the window is shown.
    void setSizeable(bool on);
    bool isSizeable() const { return m_sizeable; }
    /// Runs the window's showing step (firstShown: numbering switch, opening its data) without
    /// showing it, for a caller that only needs the record loaded. Runs once, like the showing.
    void loadWithoutShowing();
    /// Keeps the window's place (FormStorage1) in the form-storage INI file, in the section of the
    /// window's form key; switch it off on the object returned for one opening.
    ui::FormPlacement* keepPlacement(bool positionOnly);

protected:
    /// Where the derived window puts its controls.
    QWidget* contentArea() const { return m_content; }
    /// The base window's showing: reads the numbering switch.
    virtual void firstShown();
    /// Runs once the window is really closing (the close question, if any, was answered so).
    virtual void windowClosed() {}
    /// The enabling handler of the actions; the base window enables everything.
    virtual void updateOwnActions() {}
    void showEvent(QShowEvent* event) override;
    void reject() override;
    /// Runs an action handler inside the general error guard; false when it failed.
    bool guarded(const std::function<void()>& handler);
    /// Shows the operator another desk's change of the record he saves, and does what he
    /// chooses; true when the save is to be tried again.
    bool resolveConcurrentChange(const db::ConcurrentChangeError& change);
    QString changedMeanwhileMessage(const db::ConcurrentChangeError& change);
    /// A message text in the window's language.
    QString text(const char* constant) const;
    /// What the window says when the record it saves was changed or deleted by another desk
    /// since it was read ("%1": by whom and when); a window names its own kind of record.
    virtual QString changedMeanwhileText() const;
    virtual QString deletedMeanwhileText() const;

    AppContext m_context;
    db::DataSet m_record;
    ui::DataSource* m_recordSource;

private:
    /// A read-only operator's window: no edit starts, the writing actions stay off.
    void keepReadOnly();
    /// The question before leaving a pending record; true when the record is no longer pending.
    bool askBeforeLeavingEdit(bool withCancel);
    void runFirstShow();

    std::unique_ptr<Ui::RecordWindow> m_ui;
    QWidget* m_content;
    ui::DBNavigator* m_navigator;
    QList<QAction*> m_actions;
    QHash<QString, QToolButton*> m_buttons;
    QSet<QString> m_hiddenActions;
    bool m_shown = false;
    bool m_sizeable = false;
};
