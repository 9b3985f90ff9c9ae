#include "core/DatabaseAtStart.h"

#include "core/AppContext.h"
#include "core/Localization.h"
#include "core/uMainDataModule.h"
#include "platform/db/DbError.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Services.h"

#include <QDebug>

namespace {

/// No window has chosen the language yet at this point: the one saved at the last run is taken
/// here, as the main window would take it.
void selectSavedLanguage(const AppContext& context)
{
    try {
        context.languages.registerFolder(context.appDir, {QStringLiteral("KorvaneBD_PTB.lng"), QStringLiteral("KorvaneBD_EN.lng")});
        const ini::IniFile ini(context.appDir + QStringLiteral("AP001.INI"));
        context.languages.setCurrentLanguage(ini.readInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), kBaseLanguage));
    } catch (const std::exception&) {
        // The message is then given in the base language.
    }
}

QString reasonOf(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const db::DbError*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

} // namespace

bool OpenDatabaseAtStart(const AppContext& context)
{
    try {
        context.dm.DtbAP001.open();
        return true;
    } catch (const std::exception& e) {
        selectSavedLanguage(context);
        const QString text = context.languages.constant(QStringLiteral("ERRCONECTBD"))
                                 .arg(context.dm.DtbAP001.databaseName(), reasonOf(e),
                                      ini::IniFile::resolveCase(context.appDir + QStringLiteral("AP001.INI")));
        // Also for whoever started the program from a terminal or a service log.
        qCritical().noquote() << text;
        context.services.showError(text);
        return false;
    }
}
