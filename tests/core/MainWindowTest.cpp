/*
 * Drives the main window on a temporary program folder and a test database, then starts the built
 * program as a separate process. The fixture writes AP001.INI and two language database scripts
 * whose updates to TCONTREG record how often and in what order each language was applied.
 * counter() commits the module's open transaction before reading those columns. show() builds a
 * MainWindow over the data module, the fake services and a language manager. allTexts snapshots
 * every caption, so a language switch can be checked in both directions.
 */
#include "core/AboutDialog.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "core/MainWindow.h"
#include "core/ProgramFiles.h"
#include "platform/db/DbError.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ini/IniFile.h"
#include "schema/PrepareDatabase.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QMenu>
#include <QProcess>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::FakeServices;
using testing_support::readFile;
using testing_support::TestDatabase;
using testing_support::writeFile;
using testing_support::writeProgramIni;

namespace {

/// Every text of the main window's menus, items and buttons, to compare two moments.
QStringList allTexts(const MainWindow& form)
{
    // Each entry joins an object name with its text or tooltip, so two snapshots differ as soon as
    // one caption changes.
    QStringList texts;
    const auto actions = form.findChildren<QAction*>();
    for (const QAction* a : actions)
        texts << a->objectName() + QLatin1Char('=') + a->text() + QLatin1Char('|') + a->toolTip();
    const auto menus = form.findChildren<QMenu*>();
    for (const QMenu* m : menus)
        texts << m->objectName() + QLatin1Char('=') + m->title();
    const auto buttons = form.findChildren<QToolButton*>();
    for (const QToolButton* b : buttons)
        texts << b->objectName() + QLatin1Char('=') + b->toolTip();
    // Sorting makes the comparison independent of the order in which findChildren returns objects.
    texts.sort();
    return texts;
}

} // namespace

/// The main window on a program folder of its own: AP001.INI, the language database scripts
/// (which count their runs in the counter table) and, when a test asks, the English file.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        writeProgramIni(appDir, database.path());
        // Portuguese counts its runs in WPROX_TCOR; English records in WPROX_TBAIRRO how many
        // Portuguese runs came before it, so the order of the two shows.
        writeFile(appDir + QStringLiteral("KorvaneBD_PTB.lng"), "update TCONTREG set WPROX_TCOR = WPROX_TCOR + 1@");
        // Traced: after one Portuguese run WPROX_TCOR is 1 and WPROX_TBAIRRO is 0, so one English
        // run sets 0 * 100 + 1 * 10 + 1 = 11. An English run before any Portuguese run would give
        // 1 instead.
        writeFile(appDir + QStringLiteral("KorvaneBD_EN.lng"),
                  "update TCONTREG set WPROX_TBAIRRO = WPROX_TBAIRRO * 100 + WPROX_TCOR * 10 + 1@");
        dataModule = std::make_unique<DataModule>(appDir, &services);
    }
    ~MainWindowTest() override
    {
        // The window goes first, then the module it was built on.
        form.reset();
        dataModule.reset();
    }
    void saveLanguage(int id) { ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeInteger(QStringLiteral("Idioma"), QStringLiteral("Ultimo"), id); }
    void installEnglish()
    {
        // A copy of the English language file in the program folder is what adds the second
        // language item.
        QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), appDir + QStringLiteral("Korvane_English.lng"));
    }
    MainWindow& show()
    {
        // Any earlier window is replaced. A test that resets the form and calls show again gets a
        // fresh window built after its ini changes.
        form = std::make_unique<MainWindow>(AppContext{*dataModule, services, languages, appDir});
        form->show();
        return *form;
    }
    int counter(const char* column)
    {
        // The module's transaction is committed first, so the script updates are visible to the
        // query run by database.scalar.
        dataModule->transaction.isActive() ? dataModule->transaction.commit() : void();
        return database.scalar(QStringLiteral("select %1 from TCONTREG").arg(QString::fromUtf8(column))).toInt();
    }
    QString iniValue(const char* section, const char* key)
    {
        return ini::IniFile(appDir + QStringLiteral("AP001.INI")).readString(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("<none>"));
    }
    QList<QAction*> languageItems() { return form->findChild<QMenu*>(QStringLiteral("miIdioma"))->actions(); }

    TestDatabase database;
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    FakeServices services;
    i18n::LanguageManager languages{kBaseLanguage, baseConstants()};
    std::unique_ptr<DataModule> dataModule;
    std::unique_ptr<MainWindow> form;
};

TEST_F(MainWindowTest, WithoutLanguageFilesOnlyTheBaseLanguageIsOffered)
{
    // 1046 is the base language saved by the ini itself.
    saveLanguage(1046);
    show();
    ASSERT_EQ(languageItems().size(), 1);
    EXPECT_EQ(languageItems().first()->objectName(), QStringLiteral("iMenu1046"));
    EXPECT_EQ(counter("WPROX_TCOR"), 2);  // clicked at start, and again as the saved language
    EXPECT_EQ(counter("WPROX_TBAIRRO"), 0);
    // In the base language the web-import entry is visible.
    EXPECT_TRUE(form->findAction(QStringLiteral("ObtemCVdaweb1"))->isVisible());
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(MainWindowTest, SavedEnglishWithItsFileSelectsPortugueseThenEnglish)
{
    installEnglish();
    saveLanguage(1033);
    show();
    ASSERT_EQ(languageItems().size(), 2);
    // The saved English id is kept because its file exists.
    EXPECT_EQ(languages.currentLanguage(), 1033);
    EXPECT_EQ(counter("WPROX_TCOR"), 1);
    EXPECT_EQ(counter("WPROX_TBAIRRO"), 11);  // English ran once, after one Portuguese run
    EXPECT_EQ(iniValue("Idioma", "Ultimo"), QStringLiteral("1033"));
    // In English the web-import entry is hidden.
    EXPECT_FALSE(form->findAction(QStringLiteral("ObtemCVdaweb1"))->isVisible());
    EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("Cadastros1"))->title(), QStringLiteral("Registrations"));
    EXPECT_EQ(form->findAction(QStringLiteral("Funes1"))->text(), QStringLiteral("Functions"));
    EXPECT_EQ(form->toolButton(QStringLiteral("ToolButton1"))->toolTip(), QStringLiteral("Function registration\nCtrl+F"));
    EXPECT_EQ(ConstantText(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Confirma a gravação dos dados?"))
        << "the program's own manager is not the one under test";
    EXPECT_EQ(languages.constant(QStringLiteral("MSGCONFGRAV")), QStringLiteral("Do you confirm saving the data?"));
}

TEST_F(MainWindowTest, SwitchingBackRestoresThePortugueseTextsExactly)
{
    installEnglish();
    saveLanguage(1046);
    show();
    const QStringList portuguese = allTexts(*form);
    // Item 1 is English and item 0 is the base, and each choice is written to the ini straight
    // away.
    languageItems().at(1)->trigger();
    EXPECT_NE(allTexts(*form), portuguese);
    EXPECT_EQ(iniValue("Idioma", "Ultimo"), QStringLiteral("1033"));
    languageItems().at(0)->trigger();
    // The full snapshot must match again, not just a few captions.
    EXPECT_EQ(allTexts(*form), portuguese);
    EXPECT_EQ(iniValue("Idioma", "Ultimo"), QStringLiteral("1046"));
    EXPECT_TRUE(form->findAction(QStringLiteral("ObtemCVdaweb1"))->isVisible());
}

TEST_F(MainWindowTest, SavedLanguageWithoutAFileFallsBackToPortuguese)
{
    saveLanguage(1033);
    show();
    // The saved English id has no file here, so the base language is selected, applied once and
    // written back to the ini.
    EXPECT_EQ(languages.currentLanguage(), 1046);
    EXPECT_EQ(counter("WPROX_TCOR"), 1);
    EXPECT_EQ(iniValue("Idioma", "Ultimo"), QStringLiteral("1046"));
}

TEST_F(MainWindowTest, ANewVersionIsRecordedAndAnUnchangedOneWritesNothing)
{
    ini::IniFile ini(appDir + QStringLiteral("AP001.INI"));
    // An older version is stored, so the program's own version counts as new.
    ini.writeString(QStringLiteral("Novidade"), QStringLiteral("Versao"), QStringLiteral("0.9.0.0"));
    show();
    // The new version is recorded, and the flag for showing the news is set to 1.
    EXPECT_EQ(iniValue("Novidade", "Versao"), GetFileVersion());
    EXPECT_EQ(iniValue("Novidade", "cbExibMsg"), QStringLiteral("1"));

    form.reset();
    // With the flag removed and the version now equal, a second start must not write the flag
    // back.
    ini.deleteKey(QStringLiteral("Novidade"), QStringLiteral("cbExibMsg"));
    show();
    EXPECT_EQ(iniValue("Novidade", "cbExibMsg"), QStringLiteral("<none>"));
}

TEST_F(MainWindowTest, MissingIniFileIsReportedAndOnlyTheBaseLanguageSelected)
{
    QFile::remove(appDir + QStringLiteral("AP001.INI"));
    installEnglish();
    show();
    ASSERT_FALSE(services.messages.isEmpty());
    // The message is shown even though the start goes on, and it carries the folder path.
    EXPECT_EQ(services.messages.first(),
              QStringLiteral("Não foi possível localizar o arquivo ") + appDir + QStringLiteral("AP001.ini."));
    // The English file is present, but without an ini no saved language is read, so only the base
    // is applied.
    EXPECT_EQ(languages.currentLanguage(), 1046);
    EXPECT_EQ(counter("WPROX_TCOR"), 1);
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsShortcutsAndStayDisabledUntilTheirWindowsExist)
{
    show();
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // Entries with an empty shortcut are compared against an empty QKeySequence, so they must have
    // no shortcut at all.
    const Item items[] = {{"Empresas1", "Empresas", ""},           {"CadastrodeCandidatos1", "Cadastro de Candidatos", "F2"},
                          {"Funes1", "Funções", "Ctrl+F"},          {"CadastrodePrTeste1", "Cadastro de Pré-Teste", "Ctrl+T"},
                          {"FormasdeRecebimento1", "Formas de Recebimento", "Ctrl+R"},
                          {"ListadeDocumentos1", "Lista de Documentos", "Ctrl+D"},
                          {"PorFunes1", "Gráfico por Função", "Ctrl+G"}, {"GraficoCVFormaRecebimento1", "Grafico CV Forma Recebimento", "Ctrl+B"},
                          {"esteEntrevistadeCandidatos1", "Teste/Entrevista de Candidatos", "Ctrl+E"},
                          {"ConsultarCurriculos1", "Consultar Curriculos", "F4"}, {"ConsProcessoSeletivo1", "Processo Seletivo", "F5"},
                          {"ConsultaVagas1", "Consulta Vagas", "F6"}, {"ListadeDocumentos3", "Limpeza de Curriculos", ""},
                          {"CadastrodeCandidatos2", "Recriar Tabelas Auxiliares", ""}, {"Fim1", "Sair", ""}, {"Sobre1", "Sobre", ""}};
    for (const Item& i : items) {
        QAction* a = form->findAction(QString::fromUtf8(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.caption)) << i.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(i.shortcut))) << i.name;
    }
    EXPECT_EQ(form->findAction(QStringLiteral("ActSair"))->text(), QStringLiteral("Fim"));
    EXPECT_EQ(form->findAction(QStringLiteral("ActSair"))->toolTip(), QStringLiteral("Sair do Programa"));
    EXPECT_EQ(form->findAction(QStringLiteral("actGraficoFuncoes"))->text(), QStringLiteral("Por Funções"));
    // With no window opener registered, only leaving, the about box and the structure update are
    // live.
    for (const char* live : {"Fim1", "Sobre1", "AtualizarEstruturaBD1"})
        EXPECT_TRUE(form->findAction(QString::fromUtf8(live))->isEnabled()) << live;
    for (const char* waiting : {"Empresas1", "Funes1", "ObtemCVdaweb1", "ConsultaVagas1", "CadastrodeCandidatos2"})
        EXPECT_FALSE(form->findAction(QString::fromUtf8(waiting))->isEnabled()) << waiting;
    EXPECT_FALSE(form->toolButton(QStringLiteral("ToolButton1"))->isEnabled());
    // The tooltip is the caption, then a line break and the shortcut when there is one.
    EXPECT_EQ(form->toolButton(QStringLiteral("ToolButton5"))->toolTip(), QStringLiteral("Cadastro de Candidatos\nF2"));
    EXPECT_EQ(form->toolButton(QStringLiteral("ToolButton7"))->toolTip(), QStringLiteral("Cadastro das empresas"));
}

// The tool bar's pictures are the program's own, drawn sharp at any size, each with its text
// under it; the agency may turn the texts off.
TEST_F(MainWindowTest, TheToolBarShowsOurPicturesWithTheirTextsUnlessTurnedOff)
{
    show();
    QToolButton* candidates = form->toolButton(QStringLiteral("ToolButton5"));
    EXPECT_EQ(candidates->text(), QStringLiteral("Candidatos"));
    EXPECT_EQ(candidates->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Drawn from the SVG at each size: a large picture is no scaled-up small one.
    const QImage small = candidates->icon().pixmap(16, 16).toImage();
    const QImage large = candidates->icon().pixmap(96, 96).toImage();
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(large.size(), QSize(96, 96));
    EXPECT_NE(large, small.scaled(96, 96));
    QStringList pictures;
    for (const char* name : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7",
                             "ToolButton10", "ToolButton11", "ToolButton12", "ToolButton13"}) {
        const QImage picture = form->toolButton(QString::fromLatin1(name))->icon().pixmap(24, 24).toImage();
        EXPECT_FALSE(picture.isNull()) << name;
        // The raw pixel bytes, encoded in base64, act as a comparable fingerprint of each picture.
        // Eleven names must give eleven distinct fingerprints.
        pictures << QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()).toBase64());
    }
    pictures.removeDuplicates();
    EXPECT_EQ(pictures.size(), 11);  // a picture of its own for each

    form.reset();
    // The ini is rewritten with the same database and Textos=0 under BarraFerramentas, and a fresh
    // window then shows pictures only.
    writeFile(appDir + QStringLiteral("AP001.INI"), "[DataBase]\nPathDataBase=" + database.path().toUtf8() + "\n[BarraFerramentas]\nTextos=0\n");
    show();
    EXPECT_EQ(form->toolButton(QStringLiteral("ToolButton5"))->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(MainWindowTest, AWindowOpenerMakesItsEntriesLive)
{
    show();
    // The window is made active so the Ctrl+F shortcut reaches it.
    QApplication::setActiveWindow(form.get());
    int opened = 0;
    // The opener is registered under the action's name, and that alone turns on the menu entry and
    // its tool button.
    form->setWindowOpener(QStringLiteral("ActCadFuncoes"), [&] { ++opened; });
    EXPECT_TRUE(form->findAction(QStringLiteral("Funes1"))->isEnabled());
    EXPECT_TRUE(form->toolButton(QStringLiteral("ToolButton1"))->isEnabled());
    form->findAction(QStringLiteral("Funes1"))->trigger();
    form->toolButton(QStringLiteral("ToolButton1"))->click();
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+F")));
    // The menu entry, the tool button and the shortcut each call the opener once.
    EXPECT_EQ(opened, 3);
}

TEST_F(MainWindowTest, ErrorsOfAHandlerReachTheGeneralErrorBoxAndGoNoFurther)
{
    show();
    // The opener throws a database error, standing for any failure inside a handler.
    form->setWindowOpener(QStringLiteral("Vagas1Click"), [] {
        throw db::DbError(QStringLiteral("violation of FOREIGN KEY constraint \"FK_TVAGA_EMPRESA\" on table \"TVAGA\""));
    });
    form->toolButton(QStringLiteral("ToolButton6"))->click();
    // The error text reaches the general error box unchanged, and the window stays open.
    EXPECT_EQ(services.errors, QStringList{QStringLiteral("violation of FOREIGN KEY constraint \"FK_TVAGA_EMPRESA\" on table \"TVAGA\"")});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersionAndUpdateScriptsReport)
{
    show();
    QString shownVersion = QStringLiteral("<not shown>");
    // The modal hook replaces running the dialog: it reads the version the dialog shows and
    // accepts it.
    services.onModal = [&](QDialog& d) {
        shownVersion = static_cast<AboutDialog&>(d).versionText();
        return int(QDialog::Accepted);
    };
    form->findAction(QStringLiteral("Sobre1"))->trigger();
    // The dialog is recorded by its object name.
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfrmSobre")});
    EXPECT_EQ(shownVersion, GetFileVersion());
    form->findAction(QStringLiteral("AtualizarEstruturaBD1"))->trigger();
    // The last message reports that the update script ran.
    EXPECT_EQ(services.messages.last(), QStringLiteral("Script de atualização do BD executado com sucesso !"));
}

TEST_F(MainWindowTest, SairClosesTheWindow)
{
    show();
    form->findAction(QStringLiteral("Fim1"))->trigger();
    EXPECT_FALSE(form->isVisible());
}

/// The real program copied into a folder of its own (its program folder) and started headless;
/// returns when it has finished starting (the main window has written the language).
class ProgramSmokeTest : public ::testing::Test {
protected:
    void start()
    {
        const QString program = folder.path() + QStringLiteral("/korvane");
        // The built executable is copied into a folder of its own, so the ini and database it
        // makes land beside it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_EXECUTABLE), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen lets the program run with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        korvane.setProcessEnvironment(env);
        korvane.start(program, {});
        ASSERT_TRUE(korvane.waitForStarted(10000));
        // A loaded machine may take a while to get to the end of the start-up.
        for (int i = 0; i < 100 && !readFile(ini()).contains("[Idioma]"); ++i)
            korvane.waitForFinished(200);
        // If the program has stopped, its standard error is shown as the reason.
        ASSERT_EQ(korvane.state(), QProcess::Running) << korvane.readAllStandardError().toStdString();
    }
    QString ini() const { return folder.path() + QStringLiteral("/AP001.INI"); }
    ~ProgramSmokeTest() override
    {
        // A program still running at the end of a test is killed, so no process outlives its
        // folder.
        if (korvane.state() != QProcess::NotRunning) {
            korvane.kill();
            korvane.waitForFinished(5000);
        }
    }

    QTemporaryDir folder;
    QProcess korvane;
};

// It comes up, writes AP001.INI beside itself, registers the shipped language file and keeps
// running until stopped.
TEST_F(ProgramSmokeTest, StartsHeadlessAndStaysUp)
{
    QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), folder.path() + QStringLiteral("/Korvane_English.lng"));
    start();
    // With no ini at start, the database path defaults to ApBanco.gdb in the program folder.
    EXPECT_TRUE(readFile(ini()).contains("PathDataBase=" + folder.path().toUtf8() + "/ApBanco.gdb"));
    EXPECT_TRUE(readFile(ini()).contains("[Idioma]\nUltimo=1046")) << readFile(ini()).toStdString();
    // The version the program found stamped into itself.
    EXPECT_TRUE(readFile(ini()).contains("Versao=" KORVANE_VERSION "\n")) << readFile(ini()).toStdString();
    // Waiting a second must time out, because the program is still running.
    EXPECT_FALSE(korvane.waitForFinished(1000));  // still up
}

// A logout or a kill (SIGTERM) while the program holds its embedded database ends it as closing
// the main window does: it exits at once and leaves the database free for the next start.
TEST_F(ProgramSmokeTest, TerminationSignalClosesTheDatabaseAndExits)
{
    const QString database = folder.path() + QStringLiteral("/ApBanco.gdb");
    // The embedded database is prepared with SYSDBA and the module's default password before the
    // program starts.
    schema::prepareDatabase(database, QStringLiteral("SYSDBA"), DataModule::defaultPassword());
    // The language script makes the program attach its database at start.
    writeFile(folder.path() + QStringLiteral("/KorvaneBD_PTB.lng"), "update TCONTREG set WPROX_TCOR = WPROX_TCOR + 1@");
    start();
    // terminate sends SIGTERM, not a kill, so the program can close its database.
    korvane.terminate();  // SIGTERM
    ASSERT_TRUE(korvane.waitForFinished(10000)) << "the program ignored SIGTERM";
    EXPECT_EQ(korvane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(korvane.exitCode(), 0);
    db::Connection again;  // the embedded database is free again
    again.setDatabaseName(database);
    // Opening succeeds only if the ended program released the database.
    EXPECT_NO_THROW(again.open());
}
