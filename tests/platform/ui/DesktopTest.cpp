// The desktop pieces every window shares: opening documents, remembering a window's place, the
// translations of Qt's and the platform's own texts, the detail page and the built-in icons.

#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/BakedStyleIcons.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/DetailPage.h"
#include "platform/ui/DocumentOpening.h"
#include "platform/ui/FormPlacement.h"
#include "platform/ui/GuardedApplication.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::writeFile;

// ---------------------------------------------------------------------------------------------
// Opening a document with its associated program

class DocumentTest : public ::testing::Test {
protected:
    // Every file of a case lives in the fixture's temporary directory, which is removed with the
    // fixture, so no case sees another's files.
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
    // Records what openDocument hands to the desktop; the test reads back its opened, messages and
    // warnings lists.
    testing_support::FakeServices services;
};

// One file name under the fixture directory, the kinds allowed for it, and the verdict
// checkDocument must give.
struct DocumentCase {
    const char* name;
    ui::DocumentKinds kinds;
    ui::DocumentCheck expected;
};

class DocumentCheckTest : public DocumentTest, public ::testing::WithParamInterface<DocumentCase> {
protected:
    // Each case gets the same files: documents whose names fit their kind, a copied program and a
    // link to a shell both carrying a document extension, a link to a real document, a text file
    // that begins with an interpreter line, and a directory named like a document.
    void SetUp() override
    {
        writeFile(path("cv.pdf"), "%PDF-1.4\n");
        writeFile(path("Carta.DOCX"), "PK\x03\x04");
        writeFile(path("notas.txt"), "texto\n");
        writeFile(path("foto.jpg"), "\xff\xd8\xff\xe0");
        writeFile(path("rodar.sh"), "echo oi\n");
        writeFile(path("script.txt"), "#!/bin/sh\nrm -rf ~\n");
        QFile::copy(QStringLiteral("/bin/true"), path("programa.pdf"));
        QFile::link(QStringLiteral("/bin/sh"), path("atalho.pdf"));
        // This link is accepted while the link to /bin/sh is refused, so the verdict follows what
        // a link points to, not the link's own name.
        QFile::link(path("cv.pdf"), path("link-para-cv.pdf"));
        QDir(dir.path()).mkdir(QStringLiteral("pasta.doc"));
    }
};

TEST_P(DocumentCheckTest, OnlyRegularFilesOfTheAskedTypesAreOpened)
{
    const DocumentCase c = GetParam();
    // The name is streamed so that a failing case says which file it was.
    EXPECT_EQ(ui::checkDocument(path(c.name), c.kinds), c.expected) << c.name;
}

constexpr ui::DocumentKinds kDocs = ui::DocumentKind::Documents;
// foto.jpg shows that the kinds combine as flags: it is refused with Documents alone and accepted
// once Pictures is or-ed in. A missing name gives Missing rather than RefusedType, and a directory
// gives NotARegularFile despite its .doc extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentCheckTest,
    ::testing::Values(DocumentCase{"cv.pdf", kDocs, ui::DocumentCheck::Ok}, DocumentCase{"Carta.DOCX", kDocs, ui::DocumentCheck::Ok},
                      DocumentCase{"notas.txt", kDocs, ui::DocumentCheck::Ok},
                      DocumentCase{"link-para-cv.pdf", kDocs, ui::DocumentCheck::Ok},
                      DocumentCase{"foto.jpg", kDocs, ui::DocumentCheck::RefusedType},
                      DocumentCase{"foto.jpg", kDocs | ui::DocumentKind::Pictures, ui::DocumentCheck::Ok},
                      DocumentCase{"rodar.sh", kDocs, ui::DocumentCheck::RefusedType},
                      DocumentCase{"script.txt", kDocs, ui::DocumentCheck::RefusedType},
                      DocumentCase{"programa.pdf", kDocs, ui::DocumentCheck::RefusedType},
                      DocumentCase{"atalho.pdf", kDocs, ui::DocumentCheck::RefusedType},
                      DocumentCase{"pasta.doc", kDocs, ui::DocumentCheck::NotARegularFile},
                      DocumentCase{"nada.pdf", kDocs, ui::DocumentCheck::Missing}));

// Only the accepted file reaches services.opened. A missing file shows the caller's own message,
// while a refused type gives a warning naming the file instead of that message.
TEST_F(DocumentTest, TheDesktopGetsOnlyWhatPassesAndEveryRefusalIsTold)
{
    writeFile(path("cv.rtf"), "{\\rtf1}");
    writeFile(path("rodar.sh"), "echo oi\n");
    // A true result means the file was handed to the desktop; both refusals below return false.
    EXPECT_TRUE(ui::openDocument(services, path("cv.rtf"), ui::DocumentKind::Documents, QStringLiteral("Arquivo não encontrado!")));
    EXPECT_FALSE(ui::openDocument(services, path("nada.rtf"), ui::DocumentKind::Documents, QStringLiteral("Arquivo não encontrado!")));
    EXPECT_FALSE(ui::openDocument(services, path("rodar.sh"), ui::DocumentKind::Documents, QStringLiteral("Arquivo não encontrado!")));
    // The canonical path is compared, so a temporary directory reached through a symlink still
    // matches.
    EXPECT_EQ(services.opened, QStringList{QFileInfo(path("cv.rtf")).canonicalFilePath()});
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Arquivo não encontrado!")});
    ASSERT_EQ(services.warnings.size(), 1);
    EXPECT_TRUE(services.warnings[0].contains(QStringLiteral("rodar.sh")));
}

// ---------------------------------------------------------------------------------------------
// Remembering a window's place

class PlacementTest : public ::testing::Test {
protected:
    // A dialog as a form would build it. The widget is declared first, so it exists before the
    // line edit and the placement are created on it; the line edit is the widget's child and is
    // deleted with it.
    struct Window {
        QWidget widget;
        QLineEdit* model = new QLineEdit(&widget);
        ui::FormPlacement* placement;
        Window(const QString& ini, ui::FormPlacement::Keep keep)
            : placement(new ui::FormPlacement(&widget, ini, QStringLiteral("TfDlgMesclaDoc"), keep))
        {
            widget.resize(300, 200);
            placement->follow();
            // The getter and setter let the placement read the text when saving and put it back on
            // a later opening, as the first test below checks after show().
            placement->addText(QStringLiteral("fneArqModelo"), [this] { return model->text(); },
                               [this](const QString& t) { model->setText(t); });
        }
    };
    // Every opening within a test uses this one ini path, so what one opening writes, the next one
    // reads.
    QString iniPath() const { return dir.filePath(QStringLiteral("Korvane.ini")); }
    QTemporaryDir dir;
};

// With Keep::Position no Width is written under the form's section. The second window still has
// the 300x200 set in its constructor, and gets back both the position and the text.
TEST_F(PlacementTest, PositionAndTextsComeBackAtTheNextOpening)
{
    {
        Window first(iniPath(), ui::FormPlacement::Keep::Position);
        first.widget.show();
        first.widget.move(140, 90);
        first.model->setText(QStringLiteral("/modelos/carta.rtf"));
        first.widget.close();
    }
    ini::IniFile ini(iniPath());
    EXPECT_FALSE(ini.valueExists(QStringLiteral("TfDlgMesclaDoc"), QStringLiteral("Width")));  // position only
    Window second(iniPath(), ui::FormPlacement::Keep::Position);
    second.widget.show();
    EXPECT_EQ(second.widget.pos(), QPoint(140, 90));
    EXPECT_EQ(second.widget.size(), QSize(300, 200));
    EXPECT_EQ(second.model->text(), QStringLiteral("/modelos/carta.rtf"));
}

// Opened and closed again and again without being moved, a window stays where it was: its
// place is kept as it is given back, whatever frame the desktop puts around it.
TEST_F(PlacementTest, ReopeningNeverMovesTheWindow)
{
    // Runs once per keep mode, each time starting with no ini file, so that only the first
    // opening's explicit move is on record.
    for (const auto keep : {ui::FormPlacement::Keep::Position, ui::FormPlacement::Keep::PositionAndSize}) {
        QFile::remove(iniPath());
        QList<QPoint> places;
        for (int opening = 0; opening < 4; ++opening) {
            Window w(iniPath(), keep);
            // Only the first opening is moved; each later one must come back to the place that was
            // saved.
            if (opening == 0)
                w.widget.move(160, 151);
            w.widget.show();
            // pos() is read only once the window is exposed and a short wait has passed, so it
            // reflects where the desktop actually put the window.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.widget));
            QTest::qWait(50);
            places << w.widget.pos();
            w.widget.close();
        }
        // All four places must equal the first; any drift between openings, however small, fails
        // here.
        EXPECT_EQ(places, QList<QPoint>(4, places.first()));
    }
}

TEST_F(PlacementTest, SwitchedOffForOneOpeningItNeitherRestoresNorKeeps)
{
    {
        Window first(iniPath(), ui::FormPlacement::Keep::PositionAndSize);
        first.model->setText(QStringLiteral("/modelos/carta.rtf"));
        first.widget.show();
        first.widget.close();
    }
    Window test(iniPath(), ui::FormPlacement::Keep::PositionAndSize);
    // Switched off before show(), so this opening neither restores the saved text when shown nor
    // writes its own when closed; the ini keeps the first opening's text.
    test.placement->setActive(false);
    test.model->setText(QStringLiteral("/testes/portugues.rtf"));
    test.widget.show();
    EXPECT_EQ(test.model->text(), QStringLiteral("/testes/portugues.rtf"));
    test.widget.close();
    EXPECT_EQ(ini::IniFile(iniPath()).readString(QStringLiteral("TfDlgMesclaDoc"), QStringLiteral("fneArqModelo"), QString()),
              QStringLiteral("/modelos/carta.rtf"));
}

// ---------------------------------------------------------------------------------------------
// Qt's and the platform's own texts in the interface language

// A question whose Yes cannot be undone (an erasure) answers No to Enter; the others keep the
// desktop's default, Yes.
TEST(DesktopServicesTest, AnIrreversibleQuestionAnswersNoToEnter)
{
    // Each pass starts a 10 ms timer that looks for the modal message box ask() opens and presses
    // Return in it. The timer stops itself once the box is found, so Return is pressed only once
    // per question.
    ui::DesktopServices services;
    // Return must give No for YesNoNoDefault and Yes for YesNo.
    for (const auto& [buttons, expected] : {std::pair{ui::Buttons::YesNoNoDefault, ui::Answer::No}, std::pair{ui::Buttons::YesNo, ui::Answer::Yes}}) {
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&press] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                press.stop();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        press.start(10);
        EXPECT_EQ(services.ask(QStringLiteral("Apagar?"), buttons), expected);
    }
}

TEST(ApplicationTranslationsTest, QtAndPlatformTextsFollowTheLanguage)
{
    QTemporaryDir dir;
    // The language file declares Id=1034 and translates only the Platform text. The table passed
    // to ApplicationTranslations holds that text for the starting language, 1046.
    writeFile(dir.filePath(QStringLiteral("English.lng")),
              "[Language]\nId=1034\n[Platform]\nUnexpected error.=Error inesperado.\n");
    i18n::LanguageManager languages(1046, {});
    languages.registerFolder(dir.path());
    // Keys take the form section|text, matching the [Platform] section of the language file.
    i18n::ApplicationTranslations translations(languages, {{QStringLiteral("Platform|Unexpected error."), QStringLiteral("Erro inesperado.")}});
    testing_support::FakeServices services;
    // A fresh box is built on each call, so the Yes text is read under whatever language is
    // current.
    const auto yesText = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    // guarded catches the thrown int and reports it through services.errors, so each call records
    // the error text in the language current at that moment.
    const auto fail = [&] { ui::guarded(services, [] { throw 42; }); };

    EXPECT_EQ(yesText(), QStringLiteral("&Sim"));
    fail();
    languages.setCurrentLanguage(1034);
    EXPECT_EQ(yesText(), QStringLiteral("&Sí"));
    fail();
    languages.setCurrentLanguage(1046);
    // Switching back to 1046 brings back the first Yes text.
    EXPECT_EQ(yesText(), QStringLiteral("&Sim"));
    // One error per fail(), in the order of the languages that were current at each call.
    EXPECT_EQ(services.errors, (QStringList{QStringLiteral("Erro inesperado."), QStringLiteral("Error inesperado.")}));
}

// ---------------------------------------------------------------------------------------------
// The detail page: a master's code and name over the grid of its sub-records

class DetailPageTest : public ::testing::Test {
protected:
    // Opens one candidate as the master and its functions as the detail, both in one transaction,
    // then wires them into the page. The page is shown so the grid has geometry to click.
    DetailPageTest()
    {
        // A candidate with several desired functions.
        candidate = database.scalar(QStringLiteral("select first 1 DWCANDIDATO from TCANDIDATOFUNCAO group by DWCANDIDATO "
                                                   "having count(*) > 1 order by DWCANDIDATO")).toInt();
        master.setConnection(&database.connection());
        master.setTransaction(&transaction);
        master.setSelectSql(QStringLiteral("select * from TCANDIDATO where DWCANDIDATO = %1").arg(candidate));
        master.open();
        detail.setConnection(&database.connection());
        detail.setTransaction(&transaction);
        detail.setSelectSql(QStringLiteral("select * from TCANDIDATOFUNCAO where DWCANDIDATO = %1 order by WFUNCAO").arg(candidate));
        detail.open();
        // Every detail row is fetched before the page shows the grid, so recordCount() below
        // counts them all.
        detail.fetchAll();
        page.setMaster(&masterSource, QStringLiteral("DWCANDIDATO"), QStringLiteral("SNOME"));
        page.setDetail(&detailSource);
        // The fourth name goes to the button tied to the add action, as the tool-tip check in the
        // test shows.
        page.setNames({QStringLiteral("DBText5"), QStringLiteral("DBText6"), QStringLiteral("DBNavigator4"), QStringLiteral("SpeedButton7"),
                       QStringLiteral("SpeedButton8"), QStringLiteral("SpeedButton9"), QStringLiteral("DBGrid3")});
        add.setToolTip(QStringLiteral("Inserir Novo Registro"));
        page.setActions(&add, &edit, &remove);
        // Each run of the edit action records the WFUNCAO of the current detail row, so the test
        // can see which row was current when it fired.
        QObject::connect(&edit, &QAction::triggered, [this] { edited << detail.fieldByName(QStringLiteral("WFUNCAO")).asInteger(); });
        page.resize(600, 300);
        page.show();
    }
    // Members are destroyed in reverse order: the page goes first, before the sources, data sets,
    // transaction and database it relies on.
    testing_support::TestDatabase database{30};
    int candidate = 0;
    db::Transaction transaction{&database.connection()};
    db::DataSet master, detail;
    ui::DataSource masterSource{&master, nullptr}, detailSource{&detail, nullptr};
    QAction add{QStringLiteral("Adicionar")}, edit{QStringLiteral("Alterar")}, remove{QStringLiteral("Apagar")};
    ui::DetailPage page;
    QList<int> edited;
};

// A click makes the second row current. The double click must then run edit with that row (recNo
// 1, counted from zero), and must not run it once edit is disabled.
TEST_F(DetailPageTest, TheHeaderNamesTheMasterAndADoubleClickEditsTheRowClicked)
{
    ASSERT_GT(candidate, 0);
    EXPECT_EQ(page.codeText()->text(), QString::number(candidate));
    EXPECT_EQ(page.nameText()->text(), master.fieldByName(QStringLiteral("SNOME")).asString());
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("SpeedButton7"))->toolTip(), QStringLiteral("Inserir Novo Registro"));
    ASSERT_GE(detail.recordCount(), 2);
    ui::DBGrid* grid = page.grid();
    // The centre of the first cell in row 1, which is the grid's second row.
    const QPoint second = grid->visualRect(grid->model()->index(1, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(detail.recNo(), 1);
    const int secondFunction = detail.fieldByName(QStringLiteral("WFUNCAO")).asInteger();
    EXPECT_EQ(edited, QList<int>{secondFunction});
    edit.setEnabled(false);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(edited.size(), 1);  // a disabled action is not run by the grid either
}

TEST(BakedStyleIconTest, TheBuiltInPicturesAreTheStylesOwn)
{
    // The tool bar's icons are decoded at build time; they must draw what the style's own icon
    // draws the first time it is drawn at that size (Qt's icons choose their picture differently
    // once other sizes have been read). A button whose window is not there yet is drawn disabled.
    const QStyle::StandardPixmap baked[] = {QStyle::SP_FileDialogDetailedView, QStyle::SP_DriveNetIcon,
                                            QStyle::SP_DirHomeIcon, QStyle::SP_BrowserReload, QStyle::SP_DialogApplyButton};
    // Every baked icon is compared with the style's, in both modes, at 16, 24 and 32 pixels and
    // device pixel ratio 1.
    for (const QStyle::StandardPixmap which : baked)
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            for (const int size : {16, 24, 32}) {
                const auto picture = [&](const QIcon& icon) {
                    // Both images are brought to one pixel format before they are compared.
                    return icon.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                };
                const QImage mine = picture(ui::bakedStyleIcon(which));
                EXPECT_FALSE(mine.isNull()) << which;
                EXPECT_EQ(mine, picture(QApplication::style()->standardIcon(which)))
                    << "icon " << which << " at " << size << " pixels, mode " << mode;
            }
    // Sizes not built in (a high-density screen's 48, say) are the style's too.
    EXPECT_EQ(ui::bakedStyleIcon(QStyle::SP_DirHomeIcon).pixmap(QSize(48, 48), 1.0).toImage(),
              QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(QSize(48, 48), 1.0).toImage());
    // An icon not built in is the style's.
    const QImage other = ui::bakedStyleIcon(QStyle::SP_TrashIcon).pixmap(16).toImage();
    EXPECT_EQ(other, QApplication::style()->standardIcon(QStyle::SP_TrashIcon).pixmap(16).toImage());
    // The not-null check makes sure the equality above is not between two empty images.
    EXPECT_FALSE(other.isNull());
}

TEST(BakedStyleIconTest, UnderADesktopIconThemeTheThemesIconsAreShown)
{
    // The style takes these icons from a desktop icon theme when there is one; so must the tool bar.
    const QImage builtIn = ui::bakedStyleIcon(QStyle::SP_DirHomeIcon).pixmap(16).toImage();
    const QString themeBefore = QIcon::themeName();
    const QStringList pathsBefore = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(pathsBefore + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // The theme name and search paths are global to the application, so the guard restores them on
    // every way out, including the skip below.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeName(themeBefore);
        QIcon::setThemeSearchPaths(pathsBefore);
    });
    // Without the theme's home icon the comparison would prove nothing, so the test is skipped.
    if (!QIcon::hasThemeIcon(QStringLiteral("user-home")))
        GTEST_SKIP() << "no Adwaita icon theme on this machine";
    const QImage themed = QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(16).toImage();
    // The themed picture must differ from the built-in one, or the last check could pass without
    // the theme being used at all.
    ASSERT_NE(themed, builtIn);
    EXPECT_EQ(ui::bakedStyleIcon(QStyle::SP_DirHomeIcon).pixmap(16).toImage(), themed);
}
