// Runs one activation of the mail link in a process of its own, for the kill test:
// test_scan_helper PROGRAM_FOLDER
#include "core/DataModule.h"
#include "core/Localization.h"
#include "maillink/MailLinkWindow.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/support/FakeServices.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString appDir = QString::fromLocal8Bit(argv[1]);
    testing_support::FakeServices services;
    DataModule dataModule(appDir, &services);
    i18n::LanguageManager languages(kBaseLanguage, baseConstants());
    MailLinkWindow window(AppContext{dataModule, services, languages, appDir}, {});
    window.startScan();
    return services.errors.isEmpty() ? 0 : 3;
}
