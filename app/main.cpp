// Start-up: the data module, the main window and the hidden progress window, in that order;
// then the message loop. Closing the main window ends the program; the data module, and with
// it the connection, goes last.

#include "app/Windows.h"
#include "core/Localization.h"
#include "core/uFuncoes.h"
#include "core/uGauge.h"
#include "core/uMainDataModule.h"
#include "core/uMainForm.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/WidgetTexts.h"

int main(int argc, char** argv)
{
    // Before any thread starts: a logout or kill ends the program as closing its window does.
    ui::routeTerminationSignalsToQuit();
    ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvane"));
    ui::registerWidgetTextAdapters();

    ui::DesktopServices services;
    app.setServices(&services);

    TDmAP001 dataModule(AppDir(), &services);
    DmAP001 = &dataModule;
    AppContext context{dataModule, services, Languages(), AppDir()};
    {
        TMainForm mainForm(context);
        MainForm = &mainForm;
        services.setParentWindow(&mainForm);
        registerWindows(mainForm, context);
        TFGauge gauge(context.languages, &mainForm);
        FGauge = &gauge;
        mainForm.show();
        const int rc = QApplication::exec();
        MainForm = nullptr;
        if (rc != 0)
            return rc;
    }
    DmAP001 = nullptr;
    return 0;
}
