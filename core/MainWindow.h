#pragma once

#include "core/AppContext.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QToolButton;
namespace i18n {
class Translator;
}
namespace Ui {
class MainWindow;
}

/// The main window: menu, tool bar and status bar from which every other window is opened;
/// the choice of the interface language and the check for a new program version.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// An action of m_actionList (ActCadFuncoes, ...) or a menu item (Empresas1, ...) by name.
    QAction* findAction(const QString& name) const;
    QToolButton* toolButton(const QString& name) const;
    /// Makes an entry live: `name` is the action or the menu item's click handler
    /// (Empresas1Click, ...); the entry runs `open` and is enabled from now on.
    void setWindowOpener(const QString& name, std::function<void()> open);
    /// Creates a window, shows it modally and destroys it (also when showing it failed).
    void openModal(std::unique_ptr<QDialog> window);

    /// What happens when the window is shown: version check and language menu.
    void checkVersionAndLanguage();
    /// The language switch; `item` is one of the items of miIdioma.
    void chooseLanguage(QAction* item);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void linkMenuItems();
    void createToolBar();
    void rebuildLanguageMenu();
    void runEntry(const QString& name);
    void showAbout();
    void updateDatabaseStructure();
    void quitProgram();

    AppContext m_context;
    std::unique_ptr<Ui::MainWindow> m_ui;
    QObject* m_actionList;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QToolButton*> m_toolButtons;
    QHash<QString, std::function<void()>> m_openers;
    QHash<QString, QList<QObject*>> m_entryControls;  // what an entry enables: items, buttons
    i18n::Translator* m_translator;
    bool m_shown = false;
};

/// The program's main window, set by start-up.
extern MainWindow* g_mainWindow;
