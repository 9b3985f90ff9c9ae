#pragma once

#include <QString>

class DataModule;
namespace ui {
class Services;
}
namespace i18n {
class LanguageManager;
}

/// What every window of the program is given: the data module, the desktop services, the
/// language manager and the program's folder. Tests give the same windows their own.
struct AppContext {
    DataModule& dataModule;
    ui::Services& services;
    i18n::LanguageManager& languages;
    QString appDir;  // ends with the path separator

    /// The form-storage INI file named "Korvane", where windows keep their place.
    QString formStorageIni() const { return appDir + QStringLiteral("Korvane.ini"); }
};
