/*
 * Tests i18n::Translator, which is made on a window with a LanguageManager and rewrites the
 * window's texts when the current language changes, giving back the texts it found when the base
 * language returns. The fixture writes one English file whose [TWindow] section covers the window
 * title, a label, an edit, a combo box, excluded and late-made labels, navigator buttons and grid
 * titles, registers it and builds a window named TWindow with four children. The base language is
 * registered with an empty table, so it brings no texts of its own. Other tests cover exclusion
 * patterns, language keys that stand in for object names, and translatableText(), which reads a
 * text by its name in the files.
 */
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::writeFile;

class TranslatorTest : public ::testing::Test {
protected:
    TranslatorTest()
    {
        // Multi-line values use \n escapes that split into combo items and grid titles;
        // EdtNome.text and lbSQL.SQL are there only to show they are not applied.
        writeFile(dir.path() + QStringLiteral("/en.lng"),
                  "[Language]\nId=1033\n[TWindow]\nTWindow.windowTitle=Window\nlbNome.text=Name\nlbNome.toolTip=Full name\n"
                  "EdtNome.text=typed\ncbxSexo.items=Male\\nFemale\nlbSQL.SQL=never\nlbFixo.text=Fixed\nlbOutro.text=Other\n"
                  "nbFirst.toolTip=First record\ngrdDados.titles=Name\\nDate of birth\\nCity\n");
        // Registered before any test picks a language, so the English id is available to every
        // test.
        languages.registerFolder(dir.path());
        window.setObjectName(QStringLiteral("TWindow"));
        window.setWindowTitle(QStringLiteral("Janela"));
        name->setObjectName(QStringLiteral("lbNome"));
        name->setText(QStringLiteral("Nome"));
        edit->setObjectName(QStringLiteral("EdtNome"));
        edit->setText(QStringLiteral("Ana"));
        combo->setObjectName(QStringLiteral("cbxSexo"));
        combo->addItems({QStringLiteral("Masculino"), QStringLiteral("Feminino")});
        // No entry in the file names lbVersao; the program sets its text at run time.
        version->setObjectName(QStringLiteral("lbVersao"));
    }

    QTemporaryDir dir;
    // No constants: only window texts are exercised here.
    i18n::LanguageManager languages{1046, {}};
    QWidget window;
    // The children are owned by window through Qt parenting and deleted with it.
    QLabel* name = new QLabel(&window);
    QLineEdit* edit = new QLineEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    QLabel* version = new QLabel(&window);
};

TEST_F(TranslatorTest, SwitchingTranslatesAtOnceAndBackRestoresExactly)
{
    // Made before the switch, so the change of language reaches it at once.
    new i18n::Translator(&window, languages);
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Window"));
    EXPECT_EQ(name->text(), QStringLiteral("Name"));
    EXPECT_EQ(name->toolTip(), QStringLiteral("Full name"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Female"));
    EXPECT_EQ(edit->text(), QStringLiteral("Ana"));  // the operator's data is never translated
    languages.setCurrentLanguage(1046);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Janela"));
    EXPECT_EQ(name->text(), QStringLiteral("Nome"));
    // The tooltip was empty before translating and is made empty again, not left as the English
    // text.
    EXPECT_EQ(name->toolTip(), QString());
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Masculino"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Feminino"));
}

TEST_F(TranslatorTest, WindowsCreatedInALanguageStartInIt)
{
    // Chosen before the translator exists: it applies the current language when made.
    languages.setCurrentLanguage(1033);
    new i18n::Translator(&window, languages);
    EXPECT_EQ(name->text(), QStringLiteral("Name"));
    // Going back still restores Nome, so the base texts were kept before the first translation.
    languages.setCurrentLanguage(1046);
    EXPECT_EQ(name->text(), QStringLiteral("Nome"));
}

TEST_F(TranslatorTest, TextsTheProgramSetsStayAndExcludedKeysAreNeverTranslated)
{
    auto* sql = new QLabel(QStringLiteral("select 1"), &window);
    sql->setObjectName(QStringLiteral("lbSQL"));
    // The file holds lbSQL.SQL, but that key is excluded, so the property keeps its text.
    sql->setProperty("SQL", QStringLiteral("select 1"));
    new i18n::Translator(&window, languages);
    // Set after the translator took its base texts: going back to the base language must not
    // restore the empty text it had then.
    version->setText(QStringLiteral("1.0.0.0"));  // set by the program, after the window was made
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(version->text(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(sql->property("SQL").toString(), QStringLiteral("select 1"));
    languages.setCurrentLanguage(1046);
    EXPECT_EQ(version->text(), QStringLiteral("1.0.0.0"));
}

TEST_F(TranslatorTest, PatternsSetLaterKeepTheTextsTheyMatchInAnyCase)
{
    auto* translator = new i18n::Translator(&window, languages);
    // Patterns match object.property keys in any case, so LBFIXO.* covers lbFixo.text.
    translator->setExcluded({QStringLiteral("LBFIXO.*")});
    auto* fixed = new QLabel(QStringLiteral("Fixo"), &window);
    fixed->setObjectName(QStringLiteral("lbFixo"));
    auto* other = new QLabel(QStringLiteral("Outro"), &window);
    other->setObjectName(QStringLiteral("lbOutro"));
    languages.setCurrentLanguage(1033);  // picks up the labels made since
    EXPECT_EQ(fixed->text(), QStringLiteral("Fixo"));
    // lbOutro matches no pattern and is translated.
    EXPECT_EQ(other->text(), QStringLiteral("Other"));
}

// A "*.Property" exclusion is decided by the key's end; it must decide exactly as the wildcard
// does (any case, the star spanning no "/"), for the default list and for other kinds of pattern.
TEST(ExclusionPatternTest, DecidesAsTheWildcardDoes)
{
    QStringList patterns = i18n::Translator::defaultExclusions();
    // Other kinds of pattern: an object prefix, a one-character wildcard and a bare star.
    patterns << QStringLiteral("LBFIXO.*") << QStringLiteral("*.?ame") << QStringLiteral("*");
    // Keys cover case changes, dotted prefixes, a slash the star must not span, a non-ASCII name
    // and the empty key.
    const QStringList keys = {
        QStringLiteral("QryCadastro.SQL"),      QStringLiteral("qrycadastro.sql"),     QStringLiteral("EdtNome.DataField"),
        QStringLiteral("lbNome.text"),          QStringLiteral("Font.Name"),           QStringLiteral("lb.Font.Name"),
        QStringLiteral("x.FieldNames"),         QStringLiteral("x.FieldName"),         QStringLiteral(".Name"),
        QStringLiteral("Name"),                 QStringLiteral("a/b.Name"),            QStringLiteral("lbFixo.text"),
        QStringLiteral("TWindow.windowTitle"),  QStringLiteral("tbl.TableName"),       QStringLiteral("x.MySQL"),
        QStringLiteral("Ação.Name"),            QStringLiteral(""),
    };
    for (const QString& pattern : patterns) {
        const auto exclusion = i18n::ExclusionPattern::from(pattern);
        // The reference: Qt's wildcard conversion, made case-insensitive.
        const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern),
                                          QRegularExpression::CaseInsensitiveOption);
        for (const QString& key : keys)
            EXPECT_EQ(exclusion.matches(key), wildcard.match(key).hasMatch()) << pattern.toStdString() << " / " << key.toStdString();
    }
}

TEST_F(TranslatorTest, ObjectsSharingANameAndTheTitlesOfAGridsColumnsAreTranslated)
{
    // The first buttons of two navigators, each in its own panel.
    QList<QLabel*> firsts;
    // Two labels share the object name nbFirst under different parents; both must take the same
    // entry.
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QWidget(&window);
        auto* first = new QLabel(panel);
        first->setObjectName(QStringLiteral("nbFirst"));
        first->setToolTip(QStringLiteral("Primeiro registro"));
        firsts << first;
    }
    auto* grid = new ui::DBGrid(&window);
    grid->setObjectName(QStringLiteral("grdDados"));
    // Each column gets a field name, a title and a requested width.
    grid->setColumns({{QStringLiteral("SNOME"), QStringLiteral("Nome"), 4},
                      {QStringLiteral("DTDATANASC"), QStringLiteral("Nascimento"), 4},
                      {QStringLiteral("SCIDADE"), QStringLiteral("Cidade"), 4}});
    // Reads the titles from the model's horizontal header, as the view shows them.
    const auto titles = [grid] {
        QStringList t;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            t << grid->model()->headerData(c, Qt::Horizontal).toString();
        return t;
    };
    new i18n::Translator(&window, languages);
    languages.setCurrentLanguage(1033);
    for (QLabel* first : firsts)
        EXPECT_EQ(first->toolTip(), QStringLiteral("First record"));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Name"), QStringLiteral("Date of birth"), QStringLiteral("City")}));
    // Four characters asked for: the column still shows its whole title.
    EXPECT_GE(grid->columnWidth(1), grid->horizontalHeader()->sectionSizeHint(1));
    languages.setCurrentLanguage(1046);
    for (QLabel* first : firsts)
        EXPECT_EQ(first->toolTip(), QStringLiteral("Primeiro registro"));
    // The base titles come back exactly as they were set.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Nome"), QStringLiteral("Nascimento"), QStringLiteral("Cidade")}));
}

// A control renamed in the code keeps its entries of the language files through its language key:
// the file's old name reaches it, its new object name is nobody's key.
TEST_F(TranslatorTest, AControlsLanguageKeyNamesItsEntriesInsteadOfItsObjectName)
{
    // Overwrites the fixture's file before English is first chosen, so these are the texts read.
    writeFile(dir.path() + QStringLiteral("/en.lng"),
              "[Language]\nId=1033\n[TWindow]\nSpeedButton1.toolTip=Find a candidate\nfindButton.toolTip=never shown\n"
              "Label3.text=Name\n");
    auto* find = new QLabel(&window);
    find->setObjectName(QStringLiteral("findButton"));
    // The language key replaces the object name, so findButton.toolTip in the file is never
    // applied.
    find->setProperty(i18n::kLanguageKeyProperty, QStringLiteral("SpeedButton1"));
    find->setToolTip(QStringLiteral("Localizar candidato"));
    auto* label = new QLabel(QStringLiteral("Nome"), &window);  // no object name at all
    label->setProperty(i18n::kLanguageKeyProperty, QStringLiteral("Label3"));
    new i18n::Translator(&window, languages);
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(find->toolTip(), QStringLiteral("Find a candidate"));
    EXPECT_EQ(label->text(), QStringLiteral("Name"));
    // languageKey() gives the property when it is set.
    EXPECT_EQ(i18n::languageKey(find), QStringLiteral("SpeedButton1"));
    EXPECT_EQ(i18n::languageKey(name), QStringLiteral("lbNome"));  // without one: the object name
    languages.setCurrentLanguage(1046);
    EXPECT_EQ(find->toolTip(), QStringLiteral("Localizar candidato"));
    EXPECT_EQ(label->text(), QStringLiteral("Nome"));
}

// The section is the window's own language key: its object name, or a languageKey property given
// to it; either may be given after the translator is made (a derived window names itself late).
TEST_F(TranslatorTest, TheWindowsSectionIsItsFormKey)
{
    writeFile(dir.path() + QStringLiteral("/en.lng"),
              "[Language]\nId=1033\n[TWindow]\nlbNome.text=Name\n[TOldWindow]\nlbNome.text=Old name\n");
    // No section matches this name, so nothing is translated at first.
    window.setObjectName(QStringLiteral("candidateWindow"));
    new i18n::Translator(&window, languages);
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(name->text(), QStringLiteral("Nome"));  // no section [candidateWindow]
    // Switching away and back makes the translator look the section up under the new key.
    window.setProperty(i18n::kLanguageKeyProperty, QStringLiteral("TOldWindow"));
    languages.setCurrentLanguage(1046);
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(name->text(), QStringLiteral("Old name"));
    // Clearing the property falls back to the object name, now TWindow.
    window.setProperty(i18n::kLanguageKeyProperty, QVariant());
    window.setObjectName(QStringLiteral("TWindow"));
    languages.setCurrentLanguage(1046);
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(name->text(), QStringLiteral("Name"));
}

// What a test of the language files reads back: the texts a translator translates, by their
// names in the files, and nothing that is the operator's data.
TEST_F(TranslatorTest, TheTranslatableTextsAreReadByTheirNamesInTheFiles)
{
    EXPECT_EQ(i18n::translatableText(name, QStringLiteral("text")), QStringLiteral("Nome"));
    // Property names match in any case.
    EXPECT_EQ(i18n::translatableText(name, QStringLiteral("TEXT")), QStringLiteral("Nome"));
    EXPECT_EQ(i18n::translatableText(combo, QStringLiteral("items")), QStringLiteral("Masculino\nFeminino"));
    // The edit's text is the operator's data, so it has no translatable text.
    EXPECT_EQ(i18n::translatableText(edit, QStringLiteral("text")), std::nullopt);
    // An SQL property gives no translatable text either.
    EXPECT_EQ(i18n::translatableText(name, QStringLiteral("SQL")), std::nullopt);
    EXPECT_EQ(i18n::translatableText(&window, QStringLiteral("windowTitle")), QStringLiteral("Janela"));
}
