/*
 * Builds the main window with the program's registered windows, then opens the company and vacancy
 * record windows once from their menu actions and once from their tool buttons. services.onModal
 * takes the place of each modal run: it shows the dialog, records its title along with the first
 * field of its data set, and closes it. Both the modal window names and the recorded titles must
 * come back in the order they were triggered.
 */
#include "app/Windows.h"
#include "core/MainWindow.h"
#include "maintenance/RecordWindow.h"
#include "platform/db/Field.h"
#include "tests/vacancies/VacancyFixture.h"

#include <QAction>
#include <QToolButton>

/// The main window's entries for companies and vacancies, as the program registers them.
class MainEntriesTest : public VacancyFixture {};

TEST_F(MainEntriesTest, EmpresasAndVagasOpenTheirWindowsFromMenuAndToolBar)
{
    AppContext appContext = context();
    MainWindow form(appContext);
    registerWindows(form, appContext);
    form.show();
    QStringList shown;
    services.onModal = [&](QDialog& d) {
        d.show();
        // The cast assumes every modal opened here is a RecordWindow; the expectations below read
        // 1 in the first field for both windows.
        auto& window = static_cast<RecordWindow&>(d);
        shown << QStringLiteral("%1 %2").arg(d.windowTitle()).arg(window.dataSet().field(0).asString());
        d.close();
        return d.result();
    };
    for (const char* entry : {"Empresas1", "Vagas1"}) {
        QAction* a = form.findAction(QString::fromLatin1(entry));
        // ASSERT stops the test at a disabled entry instead of letting a trigger that does nothing
        // pass unnoticed.
        ASSERT_TRUE(a->isEnabled()) << entry;
        a->trigger();
    }
    // ToolButton7 opens companies and ToolButton6 opens vacancies, as the expected order below
    // shows.
    for (const char* button : {"ToolButton7", "ToolButton6"}) {
        QToolButton* b = form.toolButton(QString::fromLatin1(button));
        ASSERT_TRUE(b->isEnabled()) << button;
        press(b);
    }
    EXPECT_EQ(services.modalWindows, (QStringList{QStringLiteral("TfcdEmpresa"), QStringLiteral("TfcdVaga"), QStringLiteral("TfcdEmpresa"),
                                                  QStringLiteral("TfcdVaga")}));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Cadastro de Empresas 1"), QStringLiteral("Cadastro de Vagas 1"),
                                  QStringLiteral("Cadastro de Empresas 1"), QStringLiteral("Cadastro de Vagas 1")}));
}
