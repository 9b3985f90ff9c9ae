/*
 * Drives the candidate window with keys and mouse and checks what reaches the database and what
 * the operator is shown. The fixture makes the window either empty, as the main window opens it,
 * or already loaded with one candidate. Its helpers press shortcuts, type into named edits, click
 * tabs and read committed values. Questions, messages, file choices and modal dialogs pass through
 * the fixture's services object: a test sets answers, paths or an onModal handler before acting,
 * then reads what was recorded. Parameterised suites reuse the fixture for the CPF check and the
 * neighbourhood list setting.
 */
#include "candidate/CandidateCardReport.h"
#include "candidate/CandidateWindow.h"
#include "duplicates/DuplicateSearchWindow.h"
#include "dynamicinfo/CandidateDynamicInfoWindow.h"
#include "maintenance/CandidateSearchDialog.h"
#include "maintenance/CodeListEditor.h"
#include "merge/DocumentMergeDialog.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/PathControls.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QDate>
#include <QScreen>
#include <QTableView>
#include <QScrollBar>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using ui::Answer;
using State = db::DataSet::State;

namespace {
// Reads a UTF-8 literal; used wherever an expected or typed text has accented letters.
QString str(const char* s) { return QString::fromUtf8(s); }
} // namespace

/// The candidate window on a demo base of 30 candidates, driven by keys and mouse.
class CandidateWindowTest : public MaintenanceFixture {
protected:
    /// Opened as the main window opens it: no candidate loaded.
    CandidateWindow& show()
    {
        // Each call replaces any earlier window, and the unique_ptr destroys the old one, so every
        // test starts from a freshly made window.
        window = std::make_unique<CandidateWindow>(context());
        window->show();
        window->activateWindow();
        // EXPECT rather than ASSERT, because a gtest fatal assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    /// Opened as another window opens it on one candidate.
    CandidateWindow& showCandidate(int key)
    {
        window = std::make_unique<CandidateWindow>(context());
        // The key is set and the candidate opened before show, so the window appears already
        // loaded, as another window would open it.
        window->SetCandidateKey(key);
        window->OpenCandidate();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // The candidate data set of the current window; only valid after show or showCandidate has
    // made one.
    db::DataSet& ds() { return window->dataSet(); }
    template <typename T = QWidget>
    T* ctl(const char* name) { return window->control<T>(name); }
    // Keys go to the window with Control held unless told otherwise, so press(Qt::Key_F5) sends
    // Ctrl+F5; Escape is sent with NoModifier.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) { QTest::keyClick(window.get(), key, mods); }
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(w, button, {}, w->rect().center()); }
    // Selects everything and then types, so the typed text replaces the old one through real key
    // events. An empty text types nothing and leaves the old text selected, which is why a test
    // that wants an empty edit presses Backspace afterwards.
    void type(const char* edit, const QString& text)
    {
        auto* e = ctl<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Clicks the page's tab at the centre of its rectangle, as the operator would, instead of
    // setting the index directly.
    void clickTab(int page)
    {
        QTabBar* bar = window->pageControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }
    // The next candidate number as committed in TCONTREG, read through the fixture rather than the
    // window's data set.
    int counter() { return committed(QStringLiteral("select WPROX_TCANDIDATO from TCONTREG")).toInt(); }
    QString committedName(int key) { return committed(QStringLiteral("select SNOME from TCANDIDATO where DWCANDIDATO = %1").arg(key)).toString(); }
    /// Answers the candidate search by typing `text` and choosing the first row found.
    void chooseInSearch(const QString& text, QString* filterField = nullptr)
    {
        // The handler stays installed for every later modal until it is replaced, so repeated
        // searches in one test are answered the same way. The dynamic_cast to a reference throws
        // std::bad_cast if some other dialog comes up. Return runs the search, and the
        // close-on-selected button closes with the first row found; the dialog's result is handed
        // back to the window.
        services.onModal = [this, text, filterField](QDialog& d) {
            auto& search = dynamic_cast<CandidateSearchDialog&>(d);
            // FilterField is captured before typing, so the test sees which column the window
            // asked the search to filter on.
            if (filterField)
                *filterField = search.FilterField;
            d.show();
            QTest::keyClicks(search.searchEdit(), text);
            QTest::keyClick(search.searchEdit(), Qt::Key_Return);
            QTest::mouseClick(search.findChild<QPushButton*>(QStringLiteral("closeOnSelectedButton")), Qt::LeftButton);
            return d.result();
        };
    }
    // Writes into AP001.INI in the program folder; the tests call it before the window is made, so
    // the window starts with that setting.
    void setIni(const char* section, const char* key, const QString& value)
    {
        ini::IniFile(appDir + QStringLiteral("AP001.INI")).writeString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }

    std::unique_ptr<CandidateWindow> window;
};

// The expected five rows include field 5, which is shown although its group is hidden, and leave
// out field 6, which is not shown.
TEST_F(CandidateWindowTest, AddTypeAndConfirmCommitsTheCandidateWithItsDynamicRowsOnce)
{
    // A hidden group whose field is shown still gets its row; a field not shown gets none.
    database.exec(QStringLiteral("insert into TGRUPOINFDIN (WGRUPO, SNOMEGRUPO, SEXIBIR) values (3, 'Oculto', 'N')"));
    database.exec(QStringLiteral("insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, SEXIBIR) values (5, 3, 'Interno', 1, 'S')"));
    database.exec(QStringLiteral("insert into TCONFIGINFDIN (DWCAMPOINFDIN, BYGRUPOINFDIN, SNOMECAMPO, BYTIPOCAMPO, SEXIBIR) values (6, 1, 'Antigo', 1, 'N')"));
    CandidateWindow& w = show();
    EXPECT_FALSE(ds().isActive());
    // Add takes the number at once: the committed counter has already moved on at F5, before
    // anything is saved.
    const int next = counter() + 1;

    press(Qt::Key_F5);  // Adicionar
    ASSERT_EQ(ds().state(), State::Insert);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), next);
    EXPECT_EQ(counter(), next);
    // With automatic numbering the code edit is read-only, so the focus starts on the name.
    EXPECT_EQ(QApplication::focusWidget(), ctl("EdtDescricao"));
    EXPECT_TRUE(ctl<QLineEdit>("EdtCodigo")->isReadOnly());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ana Teste"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter moves on like Tab
    EXPECT_EQ(QApplication::focusWidget(), ctl("EdEndereco"));

    // Changing page while inserting saves and commits the candidate, and its dynamic rows are
    // created at that moment with null values.
    clickTab(1);  // the page change saves and commits
    EXPECT_EQ(w.pageControl()->currentIndex(), 1);
    EXPECT_EQ(committedName(next), QStringLiteral("Ana Teste"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATOINFDIN where DWCANDIDATO = %1").arg(next)).toInt(), 5);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATOINFDIN where DWCANDIDATO = %1 and SVALORCAMPO is not null").arg(next)).toInt(), 0);

    auto* competences = ctl<QPlainTextEdit>("competencesMemo");
    competences->setFocus();
    QTest::keyClicks(competences, str("Java, SQL, ÁGIL"));
    // The competences are stored in lower case; the dynamic row count stays at five, so confirming
    // writes no second set of rows.
    press(Qt::Key_F6);  // Confirmar
    EXPECT_EQ(ds().state(), State::Browse);
    EXPECT_EQ(committed(QStringLiteral("select MCOMPETENCIA from TCANDIDATO where DWCANDIDATO = %1").arg(next)).toString(), str("java, sql, ágil"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATOINFDIN where DWCANDIDATO = %1").arg(next)).toInt(), 5);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
}

// The window tells who changed the candidate last and when, from the change log its triggers
// write; a change confirmed here is the newest.
TEST_F(CandidateWindowTest, TheLastChangeOfTheCandidateIsShownWithItsOperator)
{
    // The log is emptied first so that the inserted entry is the only one, and therefore the
    // newest.
    database.exec(QStringLiteral("delete from TLOGALTERACAO"));
    database.exec(QStringLiteral("insert into TLOGALTERACAO (DWLOG, DTMOMENTO, SOPERADOR, STABELA, SOPERACAO, DWCANDIDATO) "
                                 "values (-1, '2026-12-01 10:42:00', 'ANA', 'TCANDIDATO', 'U', 3)"));
    showCandidate(3);
    auto* label = ctl<QLabel>("lastChangeLabel");
    EXPECT_EQ(label->text(), str("Última alteração: ANA em 01/12/2026 10:42"));
    type("EdCidade", QStringLiteral("Pelotas"));
    press(Qt::Key_F6);  // Confirmar
    EXPECT_EQ(ds().state(), State::Browse);
    // After the confirm, the label shows the operator of the new log row and today's date in
    // dd/MM/yyyy form.
    EXPECT_TRUE(label->text().startsWith(str("Última alteração: SYSDBA em ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << label->text().toStdString();
    // A new window for another candidate must not keep the text shown for the previous one.
    showCandidate(4);  // a window of its own
    EXPECT_FALSE(ctl<QLabel>("lastChangeLabel")->text().contains(QStringLiteral("ANA")));
}

// Cancelling an insert closes the candidate data set and its schooling detail, and rolls back the
// row but not the counter.
TEST_F(CandidateWindowTest, CancelAfterAddLeavesNoCandidateAndTheNumberTaken)
{
    show();
    const int before = counter();
    press(Qt::Key_F5);
    type("EdtDescricao", QStringLiteral("Descartado"));
    click(window->toolButton(QStringLiteral("actCancelar")));
    EXPECT_FALSE(ds().isActive());
    EXPECT_FALSE(window->m_schooling.isActive());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO where SNOME = 'Descartado'")).toInt(), 0);
    EXPECT_EQ(counter(), before + 1);  // a gap: the number is not given back

    press(Qt::Key_F5);  // the next candidate takes the next number
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), before + 2);
}

// Answering Cancel to the save question keeps the edit in progress and takes no new number.
TEST_F(CandidateWindowTest, AddWhileEditingAnsweredCancelKeepsTheEditAndTakesNoNumber)
{
    showCandidate(3);
    type("EdtDescricao", QStringLiteral("Nome Novo"));
    const int before = counter();
    services.answers = {Answer::Cancel};
    press(Qt::Key_F5);
    EXPECT_EQ(services.questions, QStringList{str("Confirma a gravação dos dados?")});
    EXPECT_EQ(ds().state(), State::Edit);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 3);
    EXPECT_EQ(ctl<QLineEdit>("EdtDescricao")->text(), QStringLiteral("Nome Novo"));
    EXPECT_EQ(counter(), before);
}

// GerarCodigoAuto set to 0 turns numbering off: the code starts null, editable and focused, and
// the operator's code is saved as typed, with the counter left alone.
TEST_F(CandidateWindowTest, NumberingOffLeavesTheCodeToTheOperator)
{
    setIni("CadastroDeCandidatos", "GerarCodigoAuto", QStringLiteral("0"));
    show();
    const int before = counter();
    press(Qt::Key_F5);
    EXPECT_FALSE(window->autoNumbering);
    EXPECT_TRUE(ds().fieldByName(QStringLiteral("DWCANDIDATO")).isNull());
    EXPECT_EQ(QApplication::focusWidget(), ctl("EdtCodigo"));
    EXPECT_FALSE(ctl<QLineEdit>("EdtCodigo")->isReadOnly());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5000"));
    type("EdtDescricao", QStringLiteral("Codigo Manual"));
    press(Qt::Key_F6);
    EXPECT_EQ(committedName(5000), QStringLiteral("Codigo Manual"));
    EXPECT_EQ(counter(), before);
}

// The database refuses a row with no name. The one error is shown, the page change is undone and
// the insert stays pending, so nothing typed is lost.
TEST_F(CandidateWindowTest, AFailedSaveOnAPageChangeStaysOnThePageWithTheRecordPending)
{
    CandidateWindow& w = show();
    press(Qt::Key_F5);
    const int key = ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
    type("EdCidade", QStringLiteral("Campinas"));  // no name: the database refuses the row
    clickTab(2);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_EQ(w.pageControl()->currentIndex(), 0);
    EXPECT_EQ(ds().state(), State::Insert);
    EXPECT_TRUE(w.action(QStringLiteral("actConfirmar"))->isEnabled());
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO where DWCANDIDATO = %1").arg(key)).toInt(), 0);

    // Once a name is given, the same page change commits the row, including the city typed before
    // the failure.
    type("EdtDescricao", QStringLiteral("Agora Com Nome"));
    clickTab(2);
    EXPECT_EQ(w.pageControl()->currentIndex(), 2);
    EXPECT_EQ(committedName(key), QStringLiteral("Agora Com Nome"));
    EXPECT_EQ(committed(QStringLiteral("select SCIDADE from TCANDIDATO where DWCANDIDATO = %1").arg(key)).toString(), QStringLiteral("Campinas"));
    // The record actions belong to the first two pages.
    for (const char* a : {"actAdicionar", "actApagar", "actCancelar", "actConfirmar"})
        EXPECT_FALSE(w.action(QString::fromLatin1(a))->isEnabled()) << a;
    EXPECT_TRUE(w.action(QStringLiteral("ActLocalizar"))->isEnabled());
    press(Qt::Key_F5);  // disabled: nothing happens
    EXPECT_EQ(ds().state(), State::Browse);
}

// One CPF typed into the edit, with the messages expected after leaving it, joined by "|"; an
// empty message means none.
struct CpfCase {
    const char* cpf;
    bool checkDuplicates;
    const char* message;  // empty: none
};

class CandidateCpfTest : public CandidateWindowTest, public ::testing::WithParamInterface<CpfCase> {};

// Tabbing out of the CPF edit checks it. The focus still lands on the RG edit, and the typed value
// is kept in SCPF, whether or not a message was shown.
TEST_P(CandidateCpfTest, LeavingTheCpfEditChecksIt)
{
    const CpfCase& c = GetParam();
    showCandidate(3);
    auto* cpf = ctl<QLineEdit>("EdCPF");
    cpf->setFocus();
    cpf->selectAll();
    QTest::keyClick(cpf, Qt::Key_Delete);
    QTest::keyClicks(cpf, QString::fromLatin1(c.cpf));
    QTest::keyClick(cpf, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), ctl("EdRg"));  // the focus went where it was sent
    EXPECT_EQ(services.messages.join(QLatin1Char('|')), str(c.message));
    EXPECT_EQ(ds().fieldByName(QStringLiteral("SCPF")).asString(), QString::fromLatin1(c.cpf));  // kept, even when wrong
}

// A valid CPF, the same number with its last check digit changed, an empty CPF that is not
// checked, and a text too short to be one.
INSTANTIATE_TEST_SUITE_P(Cases, CandidateCpfTest,
                         ::testing::Values(CpfCase{"529.982.247-25", false, ""}, CpfCase{"529.982.247-26", false, "CPF informado não é valido!"},
                                           CpfCase{"", false, ""}, CpfCase{"123", false, "CPF informado não é valido!"}));

// The language code 1033 is chosen from the program's lang folder. The neighbourhood list is
// forced in the INI to show that English hides it even then.
TEST_F(CandidateWindowTest, OutsidePortugueseTheBrazilianFieldsAreHiddenAndTheCpfIsNotChecked)
{
    languages.registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
    languages.setCurrentLanguage(1033);
    setIni("CampoBairro", "ForcarTabela", QStringLiteral("S"));
    showCandidate(3);
    for (const char* name : {"lbUF", "dbcbUF", "lbOrgaoEmissor", "dbeOrgaoEmissor", "lbHablitacao", "CbHabilitacao", "lbCartProf",
                             "dbeCartProf", "dbcbRelocado", "lbCor", "sbCor", "dbcbCor", "dbcbGostaCrianca", "dbcbGostaAnimal", "dbcbFumante"})
        EXPECT_TRUE(ctl(name)->isHidden()) << name;
    EXPECT_FALSE(ctl("dbeBairro")->isHidden());  // free text whatever the setting
    EXPECT_TRUE(ctl("dbcbBairro")->isHidden());
    EXPECT_EQ(ctl<QComboBox>("dbcbCor")->count(), 0);
    // The fields after a hidden one close up: no hole is left in a line.
    QCoreApplication::processEvents();
    const auto left = [&](const char* name) { return ctl(name)->mapTo(window.get(), QPoint()).x(); };
    // With the Brazilian fields hidden, the marital status line starts at the same x as the
    // address line.
    EXPECT_EQ(left("maritalStatusLabel"), left("addressLabel"));
    EXPECT_EQ(left("CBEstCivil"), left("EdEndereco"));
    // The post code label must start within 20 pixels after the end of the city edit.
    EXPECT_LT(left("postCodeLabel"), left("EdCidade") + ctl("EdCidade")->width() + 20);
    // Every column of the pages' grids is in sight at the window's size, in the longer English titles too.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOTS");
    for (int page = 0; page < window->pageControl()->count(); ++page) {
        window->pageControl()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        // A horizontal scroll bar with a maximum of 0 means every column of the grid fits in the
        // visible width.
        for (QTableView* grid : window->pageControl()->currentWidget()->findChildren<QTableView*>())
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "page " << page << ": " << grid->objectName().toStdString();
        if (!folder.isEmpty())
            window->grab().save(QStringLiteral("%1/candidate_en_%2.png").arg(folder).arg(page));
    }
    window->pageControl()->setCurrentIndex(0);
    // A short CPF that would give a message in Portuguese gives none here, because the check is
    // off.
    type("EdCPF", QStringLiteral("111"));
    QTest::keyClick(ctl("EdCPF"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(services.messages.isEmpty());
}

// The value written to CampoBairro/ForcarTabela, and whether the list combo is expected instead of
// the free text edit.
struct NeighbourhoodCase {
    const char* setting;
    bool list;
};

class CandidateNeighbourhoodTest : public CandidateWindowTest, public ::testing::WithParamInterface<NeighbourhoodCase> {};

// Only an upper-case S forces the list; "s" and "N" both leave the free edit. When the list is
// shown, it holds every TBAIRRO row and shows the candidate's SBAIRRO without putting the record
// into edit.
TEST_P(CandidateNeighbourhoodTest, TheListIsForcedOnlyByACapitalS)
{
    setIni("CampoBairro", "ForcarTabela", QString::fromLatin1(GetParam().setting));
    showCandidate(3);
    EXPECT_EQ(ctl("dbcbBairro")->isVisible(), GetParam().list);
    EXPECT_EQ(ctl("sbBairro")->isVisible(), GetParam().list);
    EXPECT_EQ(ctl("dbeBairro")->isVisible(), !GetParam().list);
    if (GetParam().list) {
        auto* combo = ctl<ui::DBComboBox>("dbcbBairro");
        EXPECT_EQ(combo->count(), committed(QStringLiteral("select count(*) from TBAIRRO")).toInt());
        EXPECT_EQ(combo->currentText(), ds().fieldByName(QStringLiteral("SBAIRRO")).asString());  // shown, not changed
        EXPECT_EQ(ds().state(), State::Browse);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, CandidateNeighbourhoodTest,
                         ::testing::Values(NeighbourhoodCase{"S", true}, NeighbourhoodCase{"s", false}, NeighbourhoodCase{"N", false}));

// F10 with a pending edit asks whether to save. Cancel keeps candidate 3 in edit. Yes commits the
// edit and then loads the chosen candidate. A search closed without a choice keeps the loaded one.
TEST_F(CandidateWindowTest, LocalizarWithPendingChangesAsksAndAChosenCandidateReplacesTheLoadedOne)
{
    database.exec(QStringLiteral("update TCANDIDATO set SNOME = 'Paulo Procurado' where DWCANDIDATO = 7"));
    const QString target = committedName(7);
    showCandidate(3);
    type("EdtDescricao", QStringLiteral("Pendente"));

    chooseInSearch(target);
    services.answers = {Answer::Cancel};
    press(Qt::Key_F10);
    EXPECT_EQ(services.questions, QStringList{str("Deseja salvar as alterações")});
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 3);  // Cancel: nothing replaced, nothing lost
    EXPECT_EQ(ds().state(), State::Edit);

    services.answers = {Answer::Yes};
    press(Qt::Key_F10);
    EXPECT_EQ(committedName(3), QStringLiteral("Pendente"));
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 7);
    EXPECT_EQ(ctl<QLineEdit>("EdtDescricao")->text(), target);

    services.onModal = [](QDialog&) { return int(QDialog::Rejected); };  // closed without a choice
    press(Qt::Key_F10);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 7);
    // Each of the three presses opened the search, the one answered Cancel included.
    EXPECT_EQ(services.modalWindows.count(QStringLiteral("TFrmProcurarCandidato")), 3);
}

// A right click on the city or CPF edit opens the search filtered on SCIDADE or SCPF; candidate 9
// is found by its unique city. A middle click opens nothing, so only two modals are counted.
TEST_F(CandidateWindowTest, TheRightButtonOnCityAndCpfSearchesByThatColumn)
{
    database.exec(QStringLiteral("update TCANDIDATO set SCIDADE = 'Vila Unica' where DWCANDIDATO = 9"));
    const QString city = QStringLiteral("Vila Unica");
    showCandidate(3);
    QString filter;
    chooseInSearch(city, &filter);
    click(ctl("EdCidade"), Qt::RightButton);
    EXPECT_EQ(filter, QStringLiteral("SCIDADE"));
    EXPECT_EQ(ds().fieldByName(QStringLiteral("SCIDADE")).asString(), city);

    services.onModal = [&filter](QDialog& d) {
        filter = dynamic_cast<CandidateSearchDialog&>(d).FilterField;
        return int(QDialog::Rejected);
    };
    click(ctl("EdCPF"), Qt::RightButton);
    EXPECT_EQ(filter, QStringLiteral("SCPF"));
    click(ctl("EdCPF"), Qt::MiddleButton);
    EXPECT_EQ(services.modalWindows.size(), 2);
}

// With no candidate loaded, Ctrl+F9, merge, both file choosers and delete do nothing. The prepared
// path is left unused because no chooser asked for it.
TEST_F(CandidateWindowTest, WithoutACandidateCardMergeChoosersAndDeleteDoNothing)
{
    show();
    services.paths = {QStringLiteral("/tmp/foto.png")};
    press(Qt::Key_F9);
    click(ctl("mergeButton"));
    window->pageControl()->setCurrentIndex(1);
    click(ctl("photoButton"));
    click(ctl("cvFileButton"));
    click(window->toolButton(QStringLiteral("actApagar")));
    EXPECT_TRUE(services.modalWindows.isEmpty());
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_EQ(services.paths.size(), 1u);  // no chooser asked
    EXPECT_FALSE(ds().isActive());
}

// Four choices: a real PNG, a missing file, a FIFO and a directory. Each path is stored in
// SPATHFOTO, but the picture is shown only for the PNG, and no message is shown for the others.
TEST_F(CandidateWindowTest, ThePhotoShowsOnlyARealPictureAndHidesSilentlyOtherwise)
{
    const QString picture = dir.filePath(QStringLiteral("foto.png"));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    // A POSIX named pipe; opening it for reading blocks until a writer appears, so the test also
    // requires the window not to hang on it.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    showCandidate(3);
    window->pageControl()->setCurrentIndex(1);
    auto* photo = ctl<ui::PictureBox>("imgFoto");
    for (const QString& path : {picture, dir.filePath(QStringLiteral("falta.png")), fifo, dir.path()}) {
        services.paths = {path};
        click(ctl("photoButton"));
        EXPECT_EQ(ds().fieldByName(QStringLiteral("SPATHFOTO")).asString(), path);
        EXPECT_EQ(!photo->isHidden(), path == picture) << path.toStdString();
    }
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(services.errors.isEmpty());
    // The chosen paths were written into the record and not saved, so it stays in edit.
    EXPECT_EQ(ds().state(), State::Edit);
}

// Three documents are chosen and then viewed in turn: an existing text file is opened, a missing
// one gives the not-found message, and a file named .doc that holds a shell script is refused with
// a warning. The last path chosen stays in SPATHCV.
TEST_F(CandidateWindowTest, VisualizarOpensOnlyADocumentThatExists)
{
    const QString cv = dir.filePath(QStringLiteral("cv.txt"));
    testing_support::writeFile(cv, "Curriculo");
    const QString script = dir.filePath(QStringLiteral("cv.doc"));
    testing_support::writeFile(script, "#!/bin/sh\nrm -rf ~\n");
    showCandidate(3);
    window->pageControl()->setCurrentIndex(1);
    for (const QString& path : {cv, dir.filePath(QStringLiteral("nada.doc")), script}) {
        services.paths = {path};
        click(ctl("cvFileButton"));
        click(ctl("viewCvButton"));
    }
    EXPECT_EQ(services.opened, QStringList{cv});
    EXPECT_EQ(services.messages, QStringList{str("Arquivo não encontrado!")});
    EXPECT_EQ(services.warnings.size(), 1);  // the script is refused, not run
    EXPECT_EQ(ds().fieldByName(QStringLiteral("SPATHCV")).asString(), script);
}

// The referrer list button opens the code list editor with its own caption. The handler adds and
// saves a row, and after the editor closes the combo has been refilled with it, while the
// candidate stays in browse.
TEST_F(CandidateWindowTest, AListButtonEditsTheListAndRefillsItsBox)
{
    showCandidate(3);
    QString caption;
    services.onModal = [&caption](QDialog& d) {
        auto& editor = dynamic_cast<CodeListEditor&>(d);
        caption = d.windowTitle();
        editor.addRow();
        editor.table().fieldByName(QStringLiteral("SINDICADOPOR")).setValue(QStringLiteral("Zeca Novo"));
        editor.saveRow();
        editor.closeEditor();
        return int(QDialog::Accepted);
    };
    click(ctl("referrerListButton"));
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfcdDiversos")});
    EXPECT_EQ(caption, QStringLiteral("Lista de Indicadores de Candidatos"));
    EXPECT_TRUE(ctl<ui::DBComboBox>("dbcbIndicadoPor")->itemTexts().contains(QStringLiteral("Zeca Novo")));
    EXPECT_EQ(ds().state(), State::Browse);
}

// The merge dialog is given the window's own data set as its candidate source, which is compared
// by pointer; Ctrl+F9 then opens the card's report preview.
TEST_F(CandidateWindowTest, ImprimirMergesTheLoadedCandidateAndCtrlF9PreviewsItsCard)
{
    showCandidate(3);
    db::DataSet* merged = nullptr;
    services.onModal = [&merged](QDialog& d) {
        if (auto* merge = qobject_cast<DocumentMergeDialog*>(&d))
            merged = merge->candidatesSource()->dataSet();
        return int(QDialog::Rejected);
    };
    click(ctl("mergeButton"));
    EXPECT_EQ(merged, &ds());
    press(Qt::Key_F9);
    EXPECT_EQ(services.modalWindows, (QStringList{QStringLiteral("TfDlgMesclaDoc"), QStringLiteral("ReportPreview")}));
    EXPECT_TRUE(services.errors.isEmpty());
}

// A query against a table the base lacks fails while the merge dialog is up. The window shows the
// server's error naming that table and keeps working: the dialog and preview open again, and a
// save still commits.
TEST_F(CandidateWindowTest, AnErrorWhileTheMergeDialogComesUpIsShownAndTheWindowGoesOn)
{
    showCandidate(3);
    // The server refuses a statement while the dialog is being brought up.
    services.onModal = [this](QDialog&) -> int {
        db::Query lost(&dataModule->connection, &dataModule->transaction);
        lost.setSql(QStringLiteral("select * from TMODELO_PERDIDO"));
        lost.open();
        return int(QDialog::Rejected);
    };
    click(ctl("mergeButton"));
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].contains(QStringLiteral("TMODELO_PERDIDO"))) << services.errors[0].toStdString();
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfDlgMesclaDoc")});

    // Nothing of the candidate was touched, and the window works on.
    EXPECT_EQ(ds().state(), State::Browse);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 3);
    // With the handler removed, the dialogs come up again; the error count staying at one shows
    // they raise no new error.
    services.onModal = nullptr;
    click(ctl("mergeButton"));
    press(Qt::Key_F9);
    EXPECT_EQ(services.modalWindows,
              (QStringList{QStringLiteral("TfDlgMesclaDoc"), QStringLiteral("TfDlgMesclaDoc"), QStringLiteral("ReportPreview")}));
    type("EdtDescricao", QStringLiteral("Depois do Erro"));
    press(Qt::Key_F6);
    EXPECT_EQ(committedName(3), QStringLiteral("Depois do Erro"));
    EXPECT_EQ(services.errors.size(), 1);
}

// The dynamic rows go into the candidate's transaction after the candidate row: when one is
// refused, the candidate the operator typed is still saved and committed (the value window
// creates the missing rows when a value is first saved for them), and the operator is told.
TEST_F(CandidateWindowTest, DynamicRowsTheDatabaseRefusesShowTheMessageAndTheCandidateIsStillCommitted)
{
    database.exec(QStringLiteral("create exception E_INFDIN_RECUSADA 'campo recusado'"));
    database.exec(QStringLiteral("create trigger TCANDIDATOINFDIN_RECUSA for TCANDIDATOINFDIN before insert as "
                                 "begin if (new.DWCAMPOINFDIN = 3) then exception E_INFDIN_RECUSADA; end"));
    show();
    press(Qt::Key_F5);
    const int key = ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Rita Recusada"));
    press(Qt::Key_F6);  // Confirmar

    // Confirm shows a single error, yet the candidate row is committed. Only the shown fields
    // numbered below 3 got rows, so the writing of dynamic rows stops at the refused one.
    EXPECT_EQ(services.errors, QStringList{QStringLiteral("Erro ao gravar Informacoes Dinamicas para o Candidato. avise o suporte!")});
    EXPECT_EQ(ds().state(), State::Browse);
    EXPECT_EQ(committedName(key), QStringLiteral("Rita Recusada"));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATOINFDIN where DWCANDIDATO = %1 and DWCAMPOINFDIN = 3").arg(key)).toInt(), 0);
    // The rows written before the refused one were committed with the candidate.
    const int rows = committed(QStringLiteral("select count(*) from TCANDIDATOINFDIN where DWCANDIDATO = %1").arg(key)).toInt();
    EXPECT_EQ(rows, committed(QStringLiteral("select count(*) from TCONFIGINFDIN where SEXIBIR = 'S' and DWCAMPOINFDIN < 3")).toInt());
}

// The record card prints marital status and licence category as their stored codes, 4 and 17, not
// as descriptions.
TEST_F(CandidateWindowTest, TheRecordCardPrintsTheCandidateWithItsCodesAsNumbers)
{
    database.exec(str("update TCANDIDATO set SNOME = 'José da Silva', BYESTCIVIL = 4, BYCATEGHABILIT = 17, SUF = 'MG', "
                      "SCPF = '529.982.247-25', SCARTPROF = '12345' where DWCANDIDATO = 3"));
    CandidateCardReport card(context());
    card.setCandidateKey(3);
    const QString pdf = dir.filePath(QStringLiteral("ficha.pdf"));
    ASSERT_TRUE(card.writePdf(pdf));
    QProcess p;
    // pdftotext with -layout writes the page text to standard output; simplified() then collapses
    // the layout's spacing so labels and values compare on one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Ficha Cadastral")));
    EXPECT_TRUE(text.contains(str("Codigo: 3 Nome: José da Silva Estado Civil: 4"))) << text.toStdString();
    EXPECT_TRUE(text.contains(str("UF: MG"))) << text.toStdString();
    EXPECT_TRUE(text.contains(str("CPF: 529.982.247-25"))) << text.toStdString();
    EXPECT_TRUE(text.contains(str("Habilitação: 17 Cart.Profissional: 12345"))) << text.toStdString();
    EXPECT_TRUE(text.contains(str("Página: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("13/12/2026")));
}

// Connects to the opened signal of the selection processes to count how often they are read again.
TEST_F(CandidateWindowTest, SelectionProcessesAreReadAgainWhenTheCandidateChangesNotOnTyping)
{
    database.exec(QStringLiteral("update TCANDIDATO set SNOME = 'Paulo Procurado' where DWCANDIDATO = 7"));
    showCandidate(3);
    int reads = 0;
    QObject::connect(&window->m_selectionProcesses, &db::DataSet::opened, [&reads] { ++reads; });
    type("EdtDescricao", QStringLiteral("Outro Nome"));
    type("EdCidade", QStringLiteral("Outra Cidade"));
    // Typing in the loaded record reads nothing again.
    EXPECT_EQ(reads, 0);
    chooseInSearch(QStringLiteral("Paulo Procurado"));
    // Answering No discards the pending edits, which are never committed. Loading candidate 7
    // reads the processes once, with 7 as the parameter.
    services.answers = {Answer::No};
    press(Qt::Key_F10);
    EXPECT_EQ(ds().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 7);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(window->m_selectionProcesses.params().byName(QStringLiteral("DWCANDIDATO")).value().toInt(), 7);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from TCANDIDATO where SNOME = 'Outro Nome'")).toInt(), 0);
}

// Closing with Escape and opening a new window must restore the position the old one was left at.
TEST_F(CandidateWindowTest, TheWindowOpensWhereItWasLeft)
{
    show();
    // A place where the whole window is on the screen (the window may be wider than the test's
    // screen): one partly off it comes back onto it.
    window->move(std::max(0, std::min(140, window->screen()->availableGeometry().right() + 1 - window->width())), 90);
    const QPoint left = window->pos();
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(window->isVisible());
    show();
    EXPECT_EQ(window->pos(), left);
}

TEST_F(CandidateWindowTest, DuplicidadeSearchesWithTheTextsShownByCpfOrElseByName)
{
    // Candidates 3 and 8 share a CPF, and candidate 3 has no birth date.
    database.exec(QStringLiteral("update TCANDIDATO set DTDATANASC = null, SCPF = '529.982.247-25' where DWCANDIDATO = 3"));
    database.exec(QStringLiteral("update TCANDIDATO set SCPF = '529.982.247-25' where DWCANDIDATO = 8"));
    showCandidate(3);
    struct Seen {
        QString name, cpf, birth;
        bool byCpf, byName;
        int found;
    };
    QList<Seen> seen;
    services.onModal = [&seen](QDialog& d) {
        auto& search = dynamic_cast<DuplicateSearchWindow&>(d);
        // fetchAll first, so recordCount counts every row the search found.
        search.result().fetchAll();
        seen << Seen{search.nameEdit->text(), search.cpfEdit->text(), search.birthDateEdit->text(), search.cpfCheck->isChecked(),
                     search.nameCheck->isChecked(), search.result().recordCount()};
        return int(QDialog::Rejected);
    };
    // With a CPF present, the button searches by CPF only and finds both candidates.
    click(ctl("duplicatesButton"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].cpf, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(seen[0].birth, QString());  // a null date goes as an empty text
    EXPECT_TRUE(seen[0].byCpf);
    EXPECT_FALSE(seen[0].byName);
    EXPECT_EQ(seen[0].found, 2);

    // Leaving a valid CPF with "Checar duplicidade" checked runs the same search.
    ctl<QCheckBox>("ckbChecaDuplic")->setChecked(true);
    // With duplicate checking on, leaving a valid CPF runs the same search by itself.
    type("EdCPF", QStringLiteral("529.982.247-25"));
    QTest::keyClick(ctl("EdCPF"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].byCpf);

    type("EdCPF", QString());
    // type with an empty text only selects, so Backspace is needed to actually clear the CPF.
    QTest::keyClick(ctl("EdCPF"), Qt::Key_Backspace);
    QTest::keyClick(ctl("EdCPF"), Qt::Key_Tab);  // an empty CPF: no search on leaving
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 2);
    // With no CPF, the button falls back to searching by the record's name.
    click(ctl("duplicatesButton"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[2].byName);
    EXPECT_FALSE(seen[2].byCpf);
    EXPECT_EQ(seen[2].name, ds().fieldByName(QStringLiteral("SNOME")).asString());
}

// On a window with no candidate loaded, the extra fields button opens nothing.
TEST_F(CandidateWindowTest, InformAdicionaisSavesAPendingCandidateFirstAndDoesNothingWithoutOne)
{
    show();
    window->pageControl()->setCurrentIndex(1);
    click(ctl("extraFieldsButton"));
    EXPECT_TRUE(services.modalWindows.isEmpty());

    // The first window is destroyed before the one loaded with candidate 3 is made.
    window.reset();
    showCandidate(3);
    window->pageControl()->setCurrentIndex(1);
    auto* notes = ctl<QPlainTextEdit>("notesMemo");
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("Prefere o turno da tarde"));
    int key = 0;
    QString stored;
    // Inside the dialog the committed notes already hold the typed text, so the pending candidate
    // is saved and committed before the dynamic info window opens with its key.
    services.onModal = [&](QDialog& d) {
        key = dynamic_cast<CandidateDynamicInfoWindow&>(d).m_candidateKey;
        stored = committed(QStringLiteral("select SINFCOMPL from TCANDIDATO where DWCANDIDATO = 3")).toString();
        return int(QDialog::Rejected);
    };
    click(ctl("extraFieldsButton"));
    EXPECT_EQ(services.modalWindows, QStringList{QStringLiteral("TfcdCandidatoInfDin")});
    EXPECT_EQ(key, 3);
    EXPECT_EQ(stored, QStringLiteral("Prefere o turno da tarde"));
    EXPECT_EQ(ds().state(), State::Browse);
}
