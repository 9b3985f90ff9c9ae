/*
 * Builds the main window with every window registered and checks that each consultation can be
 * reached by keyboard shortcut, by an enabled menu action, by tool button and, for the clean-up,
 * by a mouse click on its menu entry. The services record each opened window by class name in
 * services.modalWindows, in opening order.
 */
#include "app/Windows.h"
#include "core/MainWindow.h"
#include "tests/consultations/ConsultationFixture.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>

namespace {

class MenuEntries : public ConsultationFixture {
protected:
    MenuEntries()
    {
        form = std::make_unique<MainWindow>(appContext);
        registerWindows(*form, appContext);
        form->show();
        // Made active so the key sequences below reach its shortcuts.
        QApplication::setActiveWindow(form.get());
    }
    ~MenuEntries() override { form.reset(); }

    // Declared before form, so it is initialised before the constructor body builds form from it.
    AppContext appContext = context();
    std::unique_ptr<MainWindow> form;
};

TEST_F(MenuEntries, TheKeysMenuItemsAndToolButtonsOpenTheConsultations)
{
    for (const char* key : {"Ctrl+G", "Ctrl+B", "F6", "F5"})
        QTest::keySequence(form.get(), QKeySequence(QString::fromLatin1(key)));
    // Each key opens one window, in the order pressed.
    EXPECT_EQ(services.modalWindows, (QStringList{u("TFrmAP001_012"), u("TFrmAP001_013"), u("TfcsGeral"), u("TfcsProcessoSeletivo")}));
    // Cleared so the tool-button check sees only its own two windows.
    services.modalWindows.clear();
    for (const char* item : {"PorFunes1", "GraficoCVFormaRecebimento1", "ConsultaVagas1", "ConsProcessoSeletivo1"}) {
        QAction* a = form->findAction(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    click(form->toolButton(u("ToolButton10")));
    click(form->toolButton(u("ToolButton11")));
    EXPECT_EQ(services.modalWindows, (QStringList{u("TfcsProcessoSeletivo"), u("TfcsGeral")}));
}

} // namespace

namespace {

TEST_F(MenuEntries, TheCvConsultationTheEvaluationsAndTheCleanUpOpen)
{
    for (const char* key : {"F4", "Ctrl+E"})
        QTest::keySequence(form.get(), QKeySequence(QString::fromLatin1(key)));
    click(form->toolButton(u("ToolButton12")));
    QAction* cleanUp = form->findAction(u("ListadeDocumentos3"));
    ASSERT_NE(cleanUp, nullptr);
    EXPECT_TRUE(cleanUp->isEnabled());
    // No key and no tool button: chosen from its menu with the mouse.
    QMenu* menu = nullptr;
    // Searches every menu for the one holding the action. If several hold it, the last one found
    // is used.
    for (QMenu* m : form->findChildren<QMenu*>())
        if (m->actions().contains(cleanUp))
            menu = m;
    ASSERT_NE(menu, nullptr);
    // The menu is shown first, because actionGeometry has no place to click on a hidden menu.
    menu->popup(form->mapToGlobal(QPoint(10, 10)));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(cleanUp).center());
    // F4 and ToolButton12 open the same window.
    EXPECT_EQ(services.modalWindows, (QStringList{u("TFrmAP001_014"), u("TFrmAP001_016"), u("TFrmAP001_014"), u("TFrmAP001_017")}));
}

} // namespace
