/*
 * Builds the main window as the program does, triggers the CamposAdicionais1 action, and checks
 * through onModal that the definition window, TfcdInfDin, opens modally on its first field, Turno,
 * with focus in the name edit.
 */
#include "app/Windows.h"
#include "core/AppContext.h"
#include "core/MainWindow.h"
#include "dynamicinfo/DynamicInfoFieldsWindow.h"
#include "platform/ui/DataControls.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QAction>

/// The main window's entry of the field definitions, wired as the program wires it.
class MenuEntryTest : public MaintenanceFixture {};

TEST_F(MenuEntryTest, CamposInfDinamicasOpensTheDefinitionWindowOnItsFirstField)
{
    AppContext appContext = context();
    MainWindow form(appContext);
    registerWindows(form, appContext);
    form.show();
    QString shown;
    bool typingInName = false;
    // The handler shows the dialog and notes its title with the shown name and where focus is. It
    // then closes the dialog and returns its result instead of waiting for the operator.
    services.onModal = [&](QDialog& d) {
        d.show();
        auto& window = dynamic_cast<DynamicInfoFieldsWindow&>(d);
        shown = window.windowTitle() + QLatin1Char(' ') + window.m_nameEdit->text();
        typingInName = window.focusWidget() == window.m_nameEdit;
        d.close();
        return d.result();
    };
    QAction* entry = form.findAction(QStringLiteral("CamposAdicionais1"));
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfcdInfDin")});
    EXPECT_EQ(shown, QStringLiteral("Cadastro de Informações Adicionais Turno"));
    EXPECT_TRUE(typingInName);
}
