#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"

#include <QDialog>

class QAction;
class QToolButton;
namespace ui {
class DataSource;
class DBNavigator;
} // namespace ui

/// The record maintenance window every registration window derives from: one updatable dataset
/// (QryCadastro) edited in place on the default transaction, six actions (add, delete, cancel,
/// confirm, locate, leave), a navigator, the confirmation questions and the automatic numbering
/// of new records from the counter table.
class TfrmMainManut : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMainManut(AppContext context, QWidget* parent = nullptr);
    ~TfrmMainManut() override;

    // Numbering properties, set by the derived window before it is shown.
    QString IniSection;
    QString IniKey;
    QString KeyField;
    QString CounterName;
    bool AutoCode = false;

    virtual bool IsEditing() const;
    virtual void SaveRecord();
    virtual void CancelRecord();

    void LoadAutoCodeSetting();
    int NextCode();
    void LocateKey(int key);

    /// The add of the base window; true when a new record was started.
    bool addRecord();
    virtual void actAdicionarExecute() { addRecord(); }
    void actApagarExecute();
    void actCancelarExecute();
    void actConfirmarExecute();
    virtual void ActLocalizarExecute();
    void actSairExecute();

    db::DataSet& dataSet() { return QryCadastro; }
    ui::DataSource* dataSource() const { return DSCadastro; }
    QAction* action(const QString& name) const;
    ui::DBNavigator* navigator() const { return m_navigator; }

protected:
    /// Where the derived window puts its controls.
    QWidget* contentArea() const { return m_content; }
    /// The base window's showing: reads the numbering switch.
    virtual void FormShow();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    /// Runs an action handler inside the general error guard.
    void guarded(const std::function<void()>& handler);

    AppContext m_context;
    db::DataSet QryCadastro;
    ui::DataSource* DSCadastro;

private:
    QAction* makeAction(const char* name, const QString& caption, const QString& hint, const QString& shortcut,
                        void (TfrmMainManut::*handler)());
    bool askBeforeLeavingEdit(bool withCancel);

    QWidget* m_content;
    ui::DBNavigator* m_navigator;
    QList<QAction*> m_actions;
    bool m_shown = false;
    bool m_closing = false;
};
