/*
 * Checks how the start-up opening of the database reports its result. Each test writes an
 * AP001.INI naming a database into a temporary program folder, builds a fresh TDmAP001 on that
 * folder and runs OpenDatabaseAtStart with an AppContext over that module, the fake services and a
 * language manager. FakeServices collects every error and message text, so a test reads exactly
 * what the operator would have been shown. A reachable database must open with nothing said. One
 * that cannot be opened must give exactly one error naming the database, the reason and where the
 * name is set.
 */
#include "core/AppContext.h"
#include "core/DatabaseAtStart.h"
#include "core/Localization.h"
#include "core/uMainDataModule.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ini/IniFile.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::writeFile;
using testing_support::writeProgramIni;

/// A program folder whose AP001.INI names the database of each test.
class DatabaseAtStartTest : public ::testing::Test {
protected:
    /// Starts on that database; `savedLanguage`: the language saved at the last run, if any.
    bool start(const QString& databaseName, int savedLanguage = 0)
    {
        // The ini is written before the module is built, so the module is only created once the
        // folder names this call's database.
        writeProgramIni(appDir, databaseName);
        // Zero, the default, writes no saved language and leaves the ini as writeProgramIni made
        // it.
        if (savedLanguage)
            ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), savedLanguage);
        // Each call replaces the previous module, so the cases of the loop below never share a
        // connection.
        dm = std::make_unique<TDmAP001>(appDir, &services);
        return OpenDatabaseAtStart(AppContext{*dm, services, languages, appDir});
    }

    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<TDmAP001> dm;
};

TEST_F(DatabaseAtStartTest, AReachableDatabaseIsAttachedWithoutAWord)
{
    testing_support::TestDatabase database;
    EXPECT_TRUE(start(database.path()));
    EXPECT_TRUE(dm->DtbAP001.isOpen());
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_TRUE(services.messages.isEmpty());
}

// The operator learns which database, the server's reason and where the name is set.
TEST_F(DatabaseAtStartTest, ADatabaseThatCannotBeOpenedIsNamedWithTheReason)
{
    // The file holds 64 KiB of the letter x, so it exists and the refusal comes from its content,
    // not from its absence.
    writeFile(appDir + QStringLiteral("Lixo.gdb"), QByteArray(64 * 1024, 'x'));  // a file, but no database
    const struct {
        const char* what;
        QString name;
        const char* reason;
    } cases[] = {
        {"missing file", appDir + QStringLiteral("ApBanco.gdb"), "No such file or directory"},
        {"not a database", appDir + QStringLiteral("Lixo.gdb"), "is not a valid database"},
        {"server unreachable", QStringLiteral("127.0.0.1/1:") + appDir + QStringLiteral("ApBanco.gdb"), "Unable to complete network request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same services collect errors across calls, so each case clears them before requiring
        // exactly one.
        services.errors.clear();
        EXPECT_FALSE(start(c.name));
        ASSERT_EQ(services.errors.size(), 1);
        const QString text = services.errors[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("Não foi possível abrir o banco de dados ") + c.name + QLatin1Char('.'))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Motivo: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        // The text must say where the name is set: section, key and the full path of this folder's
        // ini.
        EXPECT_TRUE(text.contains(QStringLiteral("[DataBase] PathDataBase, no arquivo ") + appDir + QStringLiteral("AP001.INI")))
            << text.toStdString();
        EXPECT_FALSE(dm->DtbAP001.isOpen());
    }
}

// No window has chosen the language yet: the message is in the one saved at the last run.
TEST_F(DatabaseAtStartTest, TheMessageIsInTheLanguageSavedAtTheLastRun)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), appDir + QStringLiteral("Korvane_English.lng")));
    // The English file is present and its id, 1033, is saved as the last language. The database
    // file does not exist, so the start fails and the message shows which language was loaded.
    EXPECT_FALSE(start(appDir + QStringLiteral("ApBanco.gdb"), 1033));
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].startsWith(QStringLiteral("The database ") + appDir + QStringLiteral("ApBanco.gdb cannot be opened.")))
        << services.errors[0].toStdString();
}
