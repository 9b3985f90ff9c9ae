#include "platform/i18n/LanguageFile.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::writeFile;

namespace {

const QByteArray kEnglish = "; comment\n[Language]\nId=1033\n\n[Constants]\nMSGCONFGRAV=Confirm saving?\n"
                            "[TMainForm]\nCadastros1.title=Registrations\nToolButton1.toolTip=Functions\\nCtrl+F\n";

QHash<QString, QString> base()
{
    return {{QStringLiteral("MSGCONFGRAV"), QStringLiteral("Confirma a gravação dos dados?")},
            {QStringLiteral("TXTTODAS___"), QStringLiteral("Todas")}};
}

} // namespace

TEST(LanguageFileTest, ReadsIdentifierConstantsAndWindowTexts)
{
    const auto f = i18n::LanguageFile::parse(kEnglish);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->languageId(), 1033);
    EXPECT_EQ(f->constant(QStringLiteral("MSGCONFGRAV")).value_or(QString()), QStringLiteral("Confirm saving?"));
    EXPECT_FALSE(f->constant(QStringLiteral("TXTTODAS___")).has_value());
    EXPECT_EQ(f->windowText(QStringLiteral("tmainform"), QStringLiteral("Cadastros1"), QStringLiteral("title")).value_or(QString()),
              QStringLiteral("Registrations"));
    EXPECT_EQ(f->windowText(QStringLiteral("TMainForm"), QStringLiteral("ToolButton1"), QStringLiteral("toolTip")).value_or(QString()),
              QStringLiteral("Functions\nCtrl+F"));
}

TEST(LanguageFileTest, FilesWithoutALanguageAreNotLanguages)
{
    EXPECT_FALSE(i18n::LanguageFile::parse("update TGRAUINSTRUCAO set SDESCRGRAU = 'x'@").has_value());
    EXPECT_FALSE(i18n::LanguageFile::parse("[Language]\nName=No id\n").has_value());
    // ISO-8859-1 text is read as such.
    const auto latin = i18n::LanguageFile::parse("[Language]\nId=2070\n[Constants]\nTXTTODAS___=Tod\xe1s\n");
    ASSERT_TRUE(latin.has_value());
    EXPECT_EQ(latin->constant(QStringLiteral("TXTTODAS___")).value_or(QString()), QStringLiteral("Todás"));
}

TEST(LanguageManagerTest, BaseLanguageFirstThenTheFilesOfTheFolderButTheDatabaseScripts)
{
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/Korvane_English.lng"), kEnglish);
    writeFile(dir.path() + QStringLiteral("/KorvaneBD_EN.lng"), "[Language]\nId=3082\n");  // excluded by name
    writeFile(dir.path() + QStringLiteral("/KorvaneBD_PTB.lng"), "update T set X = 1@");
    writeFile(dir.path() + QStringLiteral("/notes.txt"), "[Language]\nId=1036\n");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    writeFile(dir.path() + QStringLiteral("/sub/Frances.lng"), "[Language]\nId=1036\n");
    i18n::LanguageManager m(1046, base());
    const QStringList scripts{QStringLiteral("KorvaneBD_PTB.lng"), QStringLiteral("KorvaneBD_EN.lng")};
    EXPECT_EQ(m.registerFolder(dir.path(), scripts), 1);
    EXPECT_EQ(m.registerFolder(dir.path(), scripts), 0);  // registering again adds nothing
    ASSERT_EQ(m.count(), 2);
    EXPECT_EQ(m.languageId(0), 1046);
    EXPECT_EQ(m.languageId(1), 1033);
    EXPECT_EQ(m.languageName(0), QStringLiteral("Português (Brasil)"));
}

TEST(LanguageManagerTest, ConstantsFollowTheLanguageAndMissingNamesAreErrors)
{
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/en.lng"), kEnglish);
    i18n::LanguageManager m(1046, base());
    m.registerFolder(dir.path());
    int switches = 0;
    QObject::connect(&m, &i18n::LanguageManager::languageChanged, [&] { ++switches; });
    EXPECT_EQ(m.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Confirma a gravação dos dados?"));
    m.setCurrentLanguage(1033);
    EXPECT_EQ(m.currentLanguage(), 1033);
    EXPECT_EQ(m.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Confirm saving?"));
    EXPECT_EQ(m.constant(QStringLiteral("TXTTODAS___")), QStringLiteral("Todas"));  // not translated: base text
    EXPECT_THROW(m.constant(QStringLiteral("MSGNAOEXIST")), std::out_of_range);
    m.setCurrentLanguage(3082);  // not registered: the base language
    EXPECT_EQ(m.currentLanguage(), 1046);
    EXPECT_EQ(switches, 2);
}
