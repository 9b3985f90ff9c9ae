/*
 * Tests how i18n::LanguageFile reads language files and how i18n::LanguageManager uses them.
 * parse() reads an INI-like text with a [Language] section whose Id names the language, a
 * [Constants] section of named texts and one section per window holding property texts;
 * declaredLanguageId() reads only the Id and must agree with a full parse. LanguageManager starts
 * with a base language given by id and a table of texts, registerFolder() adds the language files
 * of a folder, and setCurrentLanguage() switches the constants and emits languageChanged. A file's
 * texts are read when its language is first chosen and kept from then on.
 */
#include "platform/i18n/LanguageFile.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::writeFile;

namespace {

// A comment line, an Id, one constant and two window texts, one holding an escaped \n that the
// parser turns into a line break.
const QByteArray kEnglish = "; comment\n[Language]\nId=1033\n\n[Constants]\nMSGCONFGRAV=Confirm saving?\n"
                            "[TMainForm]\nCadastros1.title=Registrations\nToolButton1.toolTip=Functions\\nCtrl+F\n";

// Names absent from this table raise out_of_range, and names a file leaves untranslated fall back
// to these texts.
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
    // A constant the file does not define gives an empty optional rather than a base text; the
    // fallback is the manager's job.
    EXPECT_FALSE(f->constant(QStringLiteral("TXTTODAS___")).has_value());
    // Section names match in any case: tmainform finds [TMainForm].
    EXPECT_EQ(f->windowText(QStringLiteral("tmainform"), QStringLiteral("Cadastros1"), QStringLiteral("title")).value_or(QString()),
              QStringLiteral("Registrations"));
    EXPECT_EQ(f->windowText(QStringLiteral("TMainForm"), QStringLiteral("ToolButton1"), QStringLiteral("toolTip")).value_or(QString()),
              QStringLiteral("Functions\nCtrl+F"));
}

TEST(LanguageFileTest, FilesWithoutALanguageAreNotLanguages)
{
    // Without a [Language] section, as in a database script, or without an Id in it, parse() gives
    // nothing.
    EXPECT_FALSE(i18n::LanguageFile::parse("update TGRAUINSTRUCAO set SDESCRGRAU = 'x'@").has_value());
    EXPECT_FALSE(i18n::LanguageFile::parse("[Language]\nName=No id\n").has_value());
    // ISO-8859-1 text is read as such.
    const auto latin = i18n::LanguageFile::parse("[Language]\nId=2070\n[Constants]\nTXTTODAS___=Tod\xe1s\n");
    ASSERT_TRUE(latin.has_value());
    EXPECT_EQ(latin->constant(QStringLiteral("TXTTODAS___")).value_or(QString()), QStringLiteral("Todás"));
}

TEST(LanguageFileTest, TheDeclaredIdentifierIsTheOneAWholeReadingGives)
{
    // Registering a folder reads only the identifier; it must be the one parse() gives.
    const QByteArray cases[] = {
        kEnglish,
        "update TGRAUINSTRUCAO set SDESCRGRAU = 'x'@",
        "[Language]\nName=No id\n",
        "[Language]\nId=0\n",
        "\xEF\xBB\xBF[Language]\r\nId=1033\r\n",            // byte-order mark, CR LF
        "[Constants]\nId=1036\n[language]\n  id =  2070 \n",  // another section's Id, lower case
        "[Language]\nId=1033\n[Language]\nId=3082\n",          // the last one wins
        "; [Language]\n; Id=1036\nId=1036\n",                   // comments, a key outside any section
        "[Language]\nId=2070\n[Constants]\nTXTTODAS___=Tod\xe1s\n",  // ISO-8859-1
    };
    // For every case the quick reading must give the full reading's id, or 0 where parse() rejects
    // the bytes.
    for (const QByteArray& bytes : cases) {
        const auto whole = i18n::LanguageFile::parse(bytes);
        EXPECT_EQ(i18n::LanguageFile::declaredLanguageId(bytes), whole ? whole->languageId() : 0) << bytes.constData();
    }
    // Spaces around key and value and a lower-case section and key are accepted.
    EXPECT_EQ(i18n::LanguageFile::declaredLanguageId("[language]\n  id =  2070 \n"), 2070);
    // A file that cannot be read gives 0 rather than an error.
    EXPECT_EQ(i18n::LanguageFile::readDeclaredLanguageId(QStringLiteral("/no/such/file.lng")), 0);
}

TEST(LanguageManagerTest, ALanguagesTextsAreReadWhenItIsChosen)
{
    QTemporaryDir dir;
    const QString english = dir.path() + QStringLiteral("/en.lng");
    const QString french = dir.path() + QStringLiteral("/fr.lng");
    writeFile(english, kEnglish);
    writeFile(french, "[Language]\nId=1036\n[Constants]\nMSGCONFGRAV=Confirmer ?\n");
    // The base language; its texts come from base(), not from a file.
    i18n::LanguageManager m(1046, base());
    // Both files count as registered although only their ids have been read so far.
    ASSERT_EQ(m.registerFolder(dir.path()), 2);
    // Changed after registering, before being chosen: the texts chosen are the file's new ones.
    writeFile(english, QByteArray(kEnglish).replace("Confirm saving?", "Save now?"));
    m.setCurrentLanguage(1033);
    EXPECT_EQ(m.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Save now?"));
    // Once read they stay, also when the file changes afterwards.
    writeFile(english, QByteArray(kEnglish).replace("Confirm saving?", "Changed again"));
    // Switching away and back does not reread the file, so the later edit is not seen.
    m.setCurrentLanguage(1046);
    m.setCurrentLanguage(1033);
    EXPECT_EQ(m.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Save now?"));
    // A file that now declares another language does not lend its texts to the one it was.
    writeFile(french, "[Language]\nId=1031\n[Constants]\nMSGCONFGRAV=Speichern?\n");
    // French was registered under its declared id; the file now declares another, so its texts are
    // refused and the base texts show while that id stays current.
    m.setCurrentLanguage(1036);
    EXPECT_EQ(m.currentLanguage(), 1036);
    EXPECT_EQ(m.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Confirma a gravação dos dados?"));
}

TEST(LanguageManagerTest, BaseLanguageFirstThenTheFilesOfTheFolderButTheDatabaseScripts)
{
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/Korvane_English.lng"), kEnglish);
    writeFile(dir.path() + QStringLiteral("/KorvaneBD_EN.lng"), "[Language]\nId=3082\n");  // excluded by name
    // A database script without a [Language] section, also named in the exclusion list.
    writeFile(dir.path() + QStringLiteral("/KorvaneBD_PTB.lng"), "update T set X = 1@");
    // Only .lng files count, whatever they hold.
    writeFile(dir.path() + QStringLiteral("/notes.txt"), "[Language]\nId=1036\n");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // A subfolder's files are not registered.
    writeFile(dir.path() + QStringLiteral("/sub/Frances.lng"), "[Language]\nId=1036\n");
    i18n::LanguageManager m(1046, base());
    const QStringList scripts{QStringLiteral("KorvaneBD_PTB.lng"), QStringLiteral("KorvaneBD_EN.lng")};
    // Only the English file is added; the files named in scripts are skipped.
    EXPECT_EQ(m.registerFolder(dir.path(), scripts), 1);
    EXPECT_EQ(m.registerFolder(dir.path(), scripts), 0);  // registering again adds nothing
    // The base language sits at index 0, registered files follow in order.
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
    // Counts the emissions of languageChanged.
    QObject::connect(&m, &i18n::LanguageManager::languageChanged, [&] { ++switches; });
    EXPECT_EQ(m.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Confirma a gravação dos dados?"));
    m.setCurrentLanguage(1033);
    EXPECT_EQ(m.currentLanguage(), 1033);
    EXPECT_EQ(m.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Confirm saving?"));
    EXPECT_EQ(m.constant(QStringLiteral("TXTTODAS___")), QStringLiteral("Todas"));  // not translated: base text
    EXPECT_THROW(m.constant(QStringLiteral("MSGNAOEXIST")), std::out_of_range);
    // An id no file declared falls back to the base language and still counts as a change: two
    // emissions in all.
    m.setCurrentLanguage(3082);  // not registered: the base language
    EXPECT_EQ(m.currentLanguage(), 1046);
    EXPECT_EQ(switches, 2);
}
