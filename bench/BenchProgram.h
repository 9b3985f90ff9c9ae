#pragma once

// A program folder for the benchmarks that open the program's windows: an AP001.INI naming the
// database, the data module on it, the desktop services and the base language.

#include "core/AppContext.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DesktopServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace bench {

struct Program {
    explicit Program(const QString& database)
    {
        QFile ini(dir.path() + QStringLiteral("/AP001.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write AP001.INI");
        ini.write((QStringLiteral("[DataBase]\nPathDataBase=") + database + QLatin1Char('\n')).toUtf8());
        ini.close();
        dataModule = std::make_unique<DataModule>(appDir, &services);
    }
    AppContext context() { return AppContext{*dataModule, services, languages, appDir}; }

    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    ui::DesktopServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
};

} // namespace bench
