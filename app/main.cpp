// Start-up: the data module, the main window and the hidden progress window, in that order;
// then the message loop. Closing the main window ends the program; the data module, and with
// it the connection, goes last.

#include "app/Windows.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "core/LoginDialog.h"
#include "core/MainWindow.h"
#include "core/ProgramFiles.h"
#include "core/ProgressWindow.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/WidgetTexts.h"

namespace {

/// On a server database the operator logs in first, in the language he chose last (the main
/// window chooses it again when it shows). False: he gave up.
bool logIn(AppContext context)
{
    context.languages.registerFolder(context.appDir, {QStringLiteral("KorvaneBD_PTB.lng"), QStringLiteral("KorvaneBD_EN.lng")});
    const int lastLanguage =
        ini::IniFile(context.appDir + QStringLiteral("AP001.INI")).readInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), 0);
    if (lastLanguage != 0)
        context.languages.setCurrentLanguage(lastLanguage);
    LoginDialog login(context);
    return context.services.runModal(login) == QDialog::Accepted;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: a logout or kill ends the program as closing its window does.
    ui::routeTerminationSignalsToQuit();
    ui::GuardedApplication app(argc, argv);
    // The application title names the message boxes. It is not Qt's display name: Qt would
    // append that to every window caption.
    const QString title = QStringLiteral("Korvane");
    QApplication::setApplicationName(title);
    ui::registerWidgetTextAdapters();
    // Qt's own texts (message-box buttons, file dialogs, the print preview) and the platform's
    // follow the interface language.
    i18n::ApplicationTranslations translations(Languages(), basePlatformTexts());

    ui::DesktopServices services;
    services.setTitle(title);
    app.setServices(&services);

    DataModule dataModule(AppDir(), &services, &Languages());
    g_dataModule = &dataModule;
    AppContext context{dataModule, services, Languages(), AppDir()};
    if (dataModule.needsLogin() && !logIn(context))
        return 0;
    {
        MainWindow mainWindow(context);
        g_mainWindow = &mainWindow;
        services.setParentWindow(&mainWindow);
        registerWindows(mainWindow, context);
        ProgressWindow progressWindow(context.languages, &mainWindow);
        g_progressWindow = &progressWindow;
        mainWindow.show();
        const int rc = QApplication::exec();
        g_mainWindow = nullptr;
        if (rc != 0)
            return rc;
    }
    g_dataModule = nullptr;
    return 0;
}
