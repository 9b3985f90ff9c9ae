// The document merge dialog on a demo database, driven with the mouse and the keyboard.

#include "core/Localization.h"
#include "core/ProgressWindow.h"
#include "merge/DocumentMergeDialog.h"
#include "platform/db/DataSet.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/rtf/RtfTokens.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Joins the characters of the visible tokens, skipping zero characters, to give the text a reader
// would see.
QString visibleText(const QByteArray& rtf)
{
    QString s;
    for (const rtf::Token& t : rtf::tokenize(rtf))
        if (t.visible && t.ch != 0)
            s += QString::fromUcs4(&t.ch, 1);
    return s;
}

// Wraps a body in a minimal RTF header with one Arial font and a closing paragraph. In the cp1252
// code page, \'ab and \'bb are the « and » that mark merge fields.
QByteArray document(const QByteArray& body) { return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\pard\\f0 " + body + "\\par}"; }

// The merged document as LibreOffice reads it, converted to plain text.
QString readByLibreOffice(const QString& rtfPath, const QString& work)
{
    // A profile inside the work folder keeps this conversion apart from any other office instance.
    // The wait is up to 540000 ms, which is nine minutes.
    QProcess p;
    p.setWorkingDirectory(work);
    p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + work + QStringLiteral("/profile"),
                                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                        QStringLiteral("--outdir"), work, rtfPath});
    // If the process times out, the marker text makes every later contains check fail instead of
    // reading a stale file.
    if (!p.waitForFinished(540000))
        return QStringLiteral("<soffice did not finish>");
    // The converter names its output after the input's base name, so "X.rtf" in work gives
    // "X.txt".
    const QString txt = work + QLatin1Char('/') + QFileInfo(rtfPath).completeBaseName() + QStringLiteral(".txt");
    return QString::fromUtf8(readFile(txt));
}

class MergeDialog : public MaintenanceFixture {
protected:
    // The merge reports progress through the global g_progressWindow, so the fixture points it at
    // gauge and the destructor resets it before gauge is destroyed. Candidates are read in key
    // order on the data module's connection and transaction. With that order, in the demo data
    // grid row n holds key n+1, which is why rows 2, 5 and 8 later merge as 3;6;9.
    MergeDialog()
    {
        g_progressWindow = &gauge;
        candidates.setConnection(&dataModule->connection);
        candidates.setTransaction(&dataModule->transaction);
        candidates.setSelectSql(QStringLiteral("select DWCANDIDATO, SNOME from TCANDIDATO order by DWCANDIDATO"));
        candidates.open();
        QDir(appDir).mkpath(QStringLiteral("out"));
    }
    ~MergeDialog() override { g_progressWindow = nullptr; }

    // The caller owns the dialog, so it is destroyed when the pointer leaves scope. The test that
    // keeps paths between dialogs relies on this.
    std::unique_ptr<DocumentMergeDialog> openDialog()
    {
        auto d = std::make_unique<DocumentMergeDialog>(context());
        d->candidatesSource()->setDataSet(&candidates);
        d->show();
        return d;
    }
    // Finds a button by object name. A wrong name yields null.
    static QPushButton* button(DocumentMergeDialog& d, const char* name) { return d.findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Types real key clicks into a focused editor, so the dialog sees the same edits a user would
    // make. The text is appended to whatever the editor already holds.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void fillPaths(DocumentMergeDialog& d, const QString& templatePath)
    {
        // Both editors must be empty first, since typing appends.
        type(d.fneArqModelo(), templatePath);
        type(d.deGravarArq(), outDir());
    }
    QString outDir() const { return appDir + QStringLiteral("out"); }
    // Writes the template to modelo.rtf in appDir and returns the path that writeFile gives back.
    QString templateFile(const QByteArray& body) { return writeFile(appDir + QStringLiteral("modelo.rtf"), document(body)); }
    // A failed ASSERT here returns only from this helper, not from the calling test.
    void goToCandidate(int key) { ASSERT_TRUE(candidates.locate(QStringLiteral("DWCANDIDATO"), {key})); }
    // Changes in the window's own transaction, which the merge reads.
    void exec(const QString& sql, const QString& text = {})
    {
        db::Query q(&dataModule->connection, &dataModule->transaction);
        q.setSql(sql);
        // Binds :t only when text is given. The default null string means the SQL has no
        // parameter.
        if (!text.isNull())
            q.paramByName(QStringLiteral("t")).setAsString(text);
        q.execSql();
    }

    ProgressWindow gauge{languages};
    db::DataSet candidates;
};

TEST_F(MergeDialog, OpensWithItsTextsAndEmptyPaths)
{
    auto d = openDialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Currículo - Impressão mesclada"));
    EXPECT_EQ(d->lbArqModelo()->text(), QStringLiteral("Arquivo Modelo do Currículo:"));
    EXPECT_TRUE(d->fneArqModelo()->text().isEmpty());
    EXPECT_TRUE(d->deGravarArq()->text().isEmpty());
    EXPECT_EQ(button(*d, "mergeButton")->text(), QStringLiteral("Mesclar Dados"));
    EXPECT_FALSE(d->candidateGrid()->isVisible());
    // Every merge dataset after the first stays closed until a candidate's details are needed.
    for (db::DataSet* q : d->mergeDataSets().mid(1))
        EXPECT_FALSE(q->isActive());
}

TEST_F(MergeDialog, TheDialogFollowsTheLanguage)
{
    // Registers the English language file, and 1033 switches to it. Switching back to 1046
    // restores the Portuguese texts, as the last check shows.
    QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/lang/Korvane_English.lng"), appDir + QStringLiteral("Korvane_English.lng"));
    languages.registerFolder(appDir);
    auto d = openDialog();
    languages.setCurrentLanguage(1033);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("CV - Merged printing"));
    EXPECT_EQ(d->lbArqModelo()->text(), QStringLiteral("CV template file:"));
    EXPECT_EQ(button(*d, "viewTemplateButton")->text(), QStringLiteral("View Template"));
    EXPECT_EQ(button(*d, "mergeButton")->text(), QStringLiteral("Merge Data"));
    EXPECT_EQ(button(*d, "closeButton")->text(), QStringLiteral("Close"));
    // Its messages come from the same language manager (the program's default stays Portuguese).
    QTest::mouseClick(button(*d, "viewTemplateButton"), Qt::LeftButton);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("File not found!")});
    languages.setCurrentLanguage(1046);
    EXPECT_EQ(button(*d, "mergeButton")->text(), QStringLiteral("Mesclar Dados"));
}

TEST_F(MergeDialog, ViewTemplateOpensTheFileOrSaysItIsMissing)
{
    auto d = openDialog();
    // A missing file gives a message and opens nothing. An existing file is handed to the desktop
    // to open.
    type(d->fneArqModelo(), appDir + QStringLiteral("nao-existe.rtf"));
    QTest::mouseClick(button(*d, "viewTemplateButton"), Qt::LeftButton);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Arquivo não encontrado!")});
    EXPECT_TRUE(services.opened.isEmpty());

    // Cleared first because typing appends to the old path.
    d->fneArqModelo()->clear();
    const QString path = templateFile("x");
    type(d->fneArqModelo(), path);
    QTest::mouseClick(button(*d, "viewTemplateButton"), Qt::LeftButton);
    EXPECT_EQ(services.opened, QStringList{path});
}

TEST_F(MergeDialog, BrowseButtonsChooseThroughTheDesktop)
{
    auto d = openDialog();
    // The fake desktop answers the two browse dialogs in this order: template first, then folder.
    services.paths = {appDir + QStringLiteral("modelo.rtf"), outDir()};
    QTest::mouseClick(d->findChild<QToolButton*>(QStringLiteral("fneArqModeloButton")), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QToolButton*>(QStringLiteral("deGravarArqButton")), Qt::LeftButton);
    EXPECT_EQ(d->fneArqModelo()->text(), appDir + QStringLiteral("modelo.rtf"));
    EXPECT_EQ(d->deGravarArq()->text(), outDir());
}

TEST_F(MergeDialog, MissingTemplateAsksAndFailsWithoutAResult)
{
    auto d = openDialog();
    fillPaths(*d, appDir + QStringLiteral("nao-existe.rtf"));
    // The first click answers No to the question and stops quietly. The second answers Yes and
    // goes on, so the unreadable template becomes one error. No file is written, the dialog stays
    // open and its button is enabled again.
    services.answers = {ui::Answer::No, ui::Answer::Yes};
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    EXPECT_EQ(services.questions, QStringList{QStringLiteral("Arquivo Modelo não encontrado ou Diretório destino não existe! Verifique! ")});
    EXPECT_TRUE(services.errors.isEmpty());

    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors.first().contains(QStringLiteral("cannot be read"))) << services.errors.first().toStdString();
    EXPECT_TRUE(QDir(outDir()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(services.opened.isEmpty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(button(*d, "mergeButton")->isEnabled());
}

TEST_F(MergeDialog, WithoutSelectionMergesTheCurrentCandidateWithItsDetails)
{
    // With no grid selection, only the current candidate is merged, into a file named after his
    // SNOME.
    goToCandidate(7);
    const QString name = candidates.fieldByName(QStringLiteral("SNOME")).asString();
    const QString firstEmployer = database.scalar(QStringLiteral("select first 1 SNOMEEMPRESA from TCANDIDATOEMPREGO where DWCANDIDATO = 7")).toString();
    const int functions = database.scalar(QStringLiteral("select count(*) from TCANDIDATOFUNCAO where DWCANDIDATO = 7")).toInt();
    auto d = openDialog();
    // The outer SCAN A prints the name and a bar, then SCAN F prints one star per function, then
    // another bar. A nested SCAN C prints each employer followed by ';'. With three functions the
    // text starts "Name|***|".
    fillPaths(*d, templateFile("\\'abSCAN A\\'bb\\'abB:SNOME\\'bb|\\'abSCAN F\\'bb*\\'abENDSCAN\\'bb|"
                               "\\'abSCAN C\\'bb\\'abC:SNOMEEMPRESA\\'bb;\\'abENDSCAN\\'bb\\'abENDSCAN\\'bb"));
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);

    ASSERT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    const QString result = QDir::cleanPath(outDir() + QLatin1Char('/') + name + QStringLiteral(".rtf"));
    EXPECT_EQ(services.opened, QStringList{result});
    const QString text = visibleText(readFile(result));
    EXPECT_TRUE(text.startsWith(name + QLatin1Char('|') + QString(functions, u'*') + QLatin1Char('|'))) << text.toStdString();
    // Only checked when candidate 7 has an employer.
    if (!firstEmployer.isEmpty())
        EXPECT_TRUE(text.contains(firstEmployer + QLatin1Char(';')));
    // One candidate gives a gauge maximum and value of 1, and the gauge is hidden once the merge
    // ends.
    EXPECT_EQ(gauge.Bar()->maximum(), 1);
    EXPECT_EQ(gauge.Bar()->value(), 1);
    EXPECT_FALSE(gauge.isVisible());
    EXPECT_EQ(candidates.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 7);
    // Between merges the details keep the last candidate.
    EXPECT_EQ(d->personalData.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 7);
}

// The operator picks candidates with Ctrl+click in a window's grid: exactly those are merged, in
// the grid's order, and the grid still shows them selected afterwards.
TEST_F(MergeDialog, TheRowsSelectedInTheGridAreMergedInItsOrder)
{
    // A separate window holds a multi-select DBGrid over the same candidates dataset, as the
    // operator would use it.
    QWidget window;
    window.resize(500, 400);
    auto* grid = new ui::DBGrid(&window);
    grid->resize(480, 380);
    ui::DataSource source(&candidates, &window);
    grid->setDataSource(&source);
    grid->setMultiSelect(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();  // the grid reads the rows it shows
    // Row 5 is a plain click and rows 2 and 8 are Ctrl+clicks. The selection is reported in grid
    // order, not click order.
    for (const int row : {5, 2, 8}) {
        const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, row == 5 ? Qt::KeyboardModifiers{} : Qt::ControlModifier, at);
    }
    ASSERT_EQ(grid->selectedRowNumbers(), (QList<int>{2, 5, 8}));
    auto d = openDialog();
    d->setCandidateGrid(grid);
    // All selected candidates go into one document, each printing its key followed by ';'.
    fillPaths(*d, templateFile("\\'abSCAN A\\'bb\\'abA:DWCANDIDATO\\'bb;\\'abENDSCAN\\'bb"));
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);

    ASSERT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(services.opened.size(), 1);
    EXPECT_EQ(visibleText(readFile(services.opened.first())), QStringLiteral("3;6;9;\n"));
    // Where each candidate's letter went is kept, for his data to be shown and erased with it.
    EXPECT_EQ(committed(QStringLiteral("select list(dc.DWCANDIDATO, ';') from (select DWCANDIDATO from TDOCUMENTOCANDIDATO "
                                       "order by DWCANDIDATO) dc")).toString(),
              QStringLiteral("3;6;9"));
    // The stored document path is the absolute path of the file that was opened.
    EXPECT_EQ(committed(QStringLiteral("select SCAMINHO from TDOCUMENTO")).toString(), QFileInfo(services.opened.first()).absoluteFilePath());
    EXPECT_EQ(gauge.Bar()->maximum(), 3);
    // The dataset ends on row 8, the last merged row, and the selection survives the merge.
    EXPECT_EQ(candidates.recNo(), 8);
    EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{2, 5, 8}));
}

TEST_F(MergeDialog, ACandidateBeingEditedIsMergedAsTypedAndNotMoved)
{
    // The candidate is in Edit state with an unsaved name. The merge uses the typed name for both
    // the file name and the text, and leaves the dataset in Edit on the same record.
    goToCandidate(3);
    candidates.edit();
    candidates.fieldByName(QStringLiteral("SNOME")).setAsString(QStringLiteral("Nome Em Edição"));
    auto d = openDialog();
    fillPaths(*d, templateFile("\\'abSCAN A\\'bb\\'abA:SNOME\\'bb/\\'abB:DWCANDIDATO\\'bb\\'abENDSCAN\\'bb"));
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    ASSERT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visibleText(readFile(outDir() + QStringLiteral("/Nome Em Edição.rtf"))), QStringLiteral("Nome Em Edição/3\n"));
    EXPECT_EQ(candidates.state(), db::DataSet::State::Edit);
    EXPECT_EQ(candidates.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 3);
}

TEST_F(MergeDialog, WhileMergingTheButtonsAreOffAndTheDialogStaysOpen)
{
    auto d = openDialog();
    fillPaths(*d, templateFile("\\'abA:SNOME\\'bb"));
    // The scanner calls openResult while the merge is still running. The hook records that the
    // dialog reports merging, that all five buttons are disabled, and that neither close() nor
    // Escape hides it.
    bool merging = false, buttonsOff = true, stillOpen = false;
    d->scanner().openResult = [&](const QString&) {
        merging = d->isMerging();
        for (const char* b : {"viewTemplateButton", "mergeButton", "closeButton"})
            buttonsOff = buttonsOff && !button(*d, b)->isEnabled();
        for (const char* b : {"fneArqModeloButton", "deGravarArqButton"})
            buttonsOff = buttonsOff && !d->findChild<QToolButton*>(QString::fromLatin1(b))->isEnabled();
        d->close();
        QTest::keyClick(d.get(), Qt::Key_Escape);
        stillOpen = d->isVisible();
        return true;
    };
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    EXPECT_TRUE(merging);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(stillOpen);
    // Once the merge returns, the buttons work again and Close hides the dialog.
    EXPECT_FALSE(d->isMerging());
    EXPECT_TRUE(button(*d, "mergeButton")->isEnabled());
    QTest::mouseClick(button(*d, "closeButton"), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(MergeDialog, AResultThatCannotBeWrittenIsReportedNotOpened)
{
    goToCandidate(1);
    const QString name = candidates.fieldByName(QStringLiteral("SNOME")).asString();
    // Writing fails because a folder holds the output file's name. The error is reported, nothing
    // is opened and the gauge is hidden again.
    QDir(outDir()).mkpath(name + QStringLiteral(".rtf"));  // a folder where the file should go
    auto d = openDialog();
    fillPaths(*d, templateFile("\\'abA:SNOME\\'bb"));
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors.first().contains(QStringLiteral("cannot be written")));
    EXPECT_TRUE(services.opened.isEmpty());
    EXPECT_FALSE(gauge.isVisible());
}

// The operator reads the engine's errors in the interface language, Portuguese here.
TEST_F(MergeDialog, MalformedTemplateNamesThePlace)
{
    // Hooks the engine's texts into the language manager, so its error comes out in Portuguese.
    // The unclosed SCAN A sits after \par, which puts it in paragraph 2 of the message.
    i18n::ApplicationTranslations translations(languages, basePlatformTexts());
    auto d = openDialog();
    fillPaths(*d, templateFile("a\\par \\'abSCAN A\\'bb b"));
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    EXPECT_EQ(services.errors, QStringList{QStringLiteral("Erro no modelo em parágrafo 2, «SCAN A»: o bloco nunca é fechado por «ENDSCAN»")});
    EXPECT_TRUE(QDir(outDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(MergeDialog, DetailsCloseBeforeOpeningAndStayClosedWithoutAKey)
{
    auto d = openDialog();
    // A positive key opens every detail dataset, and key 0 closes them all.
    d->openCandidateDetails(5);
    for (db::DataSet* q : d->mergeDataSets().mid(1))
        EXPECT_TRUE(q->isActive()) << q->objectName().toStdString();
    d->openCandidateDetails(0);
    for (db::DataSet* q : d->mergeDataSets().mid(1))
        EXPECT_FALSE(q->isActive()) << q->objectName().toStdString();

    // A failing query is reported; the earlier ones hold the new candidate, none the old one.
    d->openCandidateDetails(5);
    // Swapping in a query on a table that does not exist makes evaluations fail when candidate 6
    // is opened. The error starts with the dialog's prefix. Personal data moves to candidate 6,
    // and dynamicInfo stays closed instead of still showing candidate 5.
    d->evaluations.setSelectSql(QStringLiteral("select * from TABELA_QUE_NAO_EXISTE where DWCANDIDATO = :pCandidato"));
    d->openCandidateDetails(6);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors.first().startsWith(QStringLiteral("Ocorreu erro ao tentar consultar dados. erro:: ")));
    EXPECT_EQ(d->personalData.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger(), 6);
    EXPECT_FALSE(d->evaluations.isActive());
    EXPECT_FALSE(d->dynamicInfo.isActive());
}

TEST_F(MergeDialog, OptionalJoinsKeepTheirRows)
{
    // These inserts use the window's transaction, so the dialog sees them without a commit. A null
    // DWCURSO and a null DWEMPRESA must still produce rows, with the company name null.
    exec(QStringLiteral("insert into TCANDIDATO (DWCANDIDATO, SNOME) values (900, 'Sem Catálogo')"));
    exec(QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DWCURSO) "
                                 "values (90001, 900, 'Escola Sem Curso', 2, 1, null)"));
    exec(QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DWCURSO) "
                                 "values (90002, 900, 'Curso Livre', 7, 1, null)"));
    exec(QStringLiteral("insert into TVAGA (DWVAGA, SDESCRVAGA, DWEMPRESA) values (900, 'Vaga Sem Empresa', null)"));
    exec(QStringLiteral("insert into TVAGACANDIDATO (DWVAGA, DWCANDIDATO, BYSTATUS) values (900, 900, null)"));
    auto d = openDialog();
    d->openCandidateDetails(900);
    ASSERT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    // Grade 2 lands in schooling and grade 7 in courses.
    EXPECT_EQ(d->schooling.fieldByName(QStringLiteral("SENTIDADE")).asString(), QStringLiteral("Escola Sem Curso"));
    EXPECT_EQ(d->courses.fieldByName(QStringLiteral("SENTIDADE")).asString(), QStringLiteral("Curso Livre"));
    EXPECT_EQ(d->selectionProcesses.fieldByName(QStringLiteral("SDESCRVAGA")).asString(), QStringLiteral("Vaga Sem Empresa"));
    EXPECT_TRUE(d->selectionProcesses.fieldByName(QStringLiteral("SNOMEFANTASIA")).isNull());
}

TEST_F(MergeDialog, PlaceAndPathsAreKeptUnlessSwitchedOff)
{
    {
        auto d = openDialog();
        fillPaths(*d, appDir + QStringLiteral("modelo.rtf"));
        QTest::mouseClick(button(*d, "closeButton"), Qt::LeftButton);
    }
    {
        auto d = openDialog();
        EXPECT_EQ(d->fneArqModelo()->text(), appDir + QStringLiteral("modelo.rtf"));
        EXPECT_EQ(d->deGravarArq()->text(), outDir());
        d->close();
    }
    {
        auto d = std::make_unique<DocumentMergeDialog>(context());
        d->setFormStorageActive(false);
        d->candidatesSource()->setDataSet(&candidates);
        d->show();
        EXPECT_TRUE(d->fneArqModelo()->text().isEmpty());
        type(d->deGravarArq(), QStringLiteral("/tmp"));
        d->close();
    }
    auto d = openDialog();
    EXPECT_EQ(d->deGravarArq()->text(), outDir());
}

TEST_F(MergeDialog, TheTestSheetTemplateMergesEveryDataset)
{
    // The test-sheet template must fill every field: its heading is followed by the name and code,
    // and no « marker is left over.
    goToCandidate(9);
    const QString name = candidates.fieldByName(QStringLiteral("SNOME")).asString();
    auto d = openDialog();
    fillPaths(*d, QStringLiteral(KORVANE_SOURCE_DIR "/merge/templates/ficha-teste.rtf"));
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    ASSERT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    const QString text = visibleText(readFile(outDir() + QLatin1Char('/') + name + QStringLiteral(".rtf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ficha de teste\n") + name + QStringLiteral(" (código 9)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("«")));
}

// The shipped CV template, a hostile name and LibreOffice reading the result back.
TEST_F(MergeDialog, LibreOfficeReadsTheMergedCvWithHostileValuesAsText)
{
    // The name carries an RTF field group, a relative path and a CRLF. The CV prints it uppercased
    // as plain text with the line break kept, and the merge still writes exactly one file into
    // outDir.
    const QString hostile = QStringLiteral("{\\field{\\*\\fldinst HYPERLINK \"x\"}}../Zé\r\nNovo");
    exec(QStringLiteral("update TCANDIDATO set SNOME = :t where DWCANDIDATO = 4"), hostile);
    // Braces, backslashes and a long run of 150 letters must also come through as text.
    exec(QStringLiteral("update TCANDIDATO set SINFCOMPL = :t where DWCANDIDATO = 4"),
         QStringLiteral("Linha 1\r\nLinha 2 {\\b negrito?} \\par ç ") + QString(150, u'y'));
    exec(QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DWCURSO, "
                        "SCARGAHORARIA) values (90001, 4, 'Senac', 7, 1, 1, 40)"));
    exec(QStringLiteral("insert into TCANDIDATOCURSO (DWCONTADOR, DWCANDIDATO, SENTIDADE, BYGRAUINSTRUCAO, BYSITUACAO, DWCURSO, "
                        "SCARGAHORARIA) values (90002, 4, 'Microsoft', 6, 1, 2, 80)"));
    // Refreshes so the candidates dataset sees the updated name before the cursor moves to it.
    candidates.refresh();
    goToCandidate(4);
    const QString employer = database.scalar(QStringLiteral("select first 1 SNOMEEMPRESA from TCANDIDATOEMPREGO where DWCANDIDATO = 4")).toString();
    const QString function = database.scalar(QStringLiteral("select first 1 f.SDESCRFUNCAO from TCANDIDATOFUNCAO c join TFUNCAO f on f.WFUNCAO = c.WFUNCAO "
                                                            "where c.DWCANDIDATO = 4")).toString();
    auto d = openDialog();
    fillPaths(*d, QStringLiteral(KORVANE_SOURCE_DIR "/merge/templates/curriculo.rtf"));
    QTest::mouseClick(button(*d, "mergeButton"), Qt::LeftButton);
    ASSERT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();

    const QStringList files = QDir(outDir()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The conversion runs in the fixture's temporary folder.
    const QString text = readByLibreOffice(outDir() + QLatin1Char('/') + files.first(), dir.path());
    EXPECT_TRUE(text.contains(hostile.toUpper().replace(QStringLiteral("\r\n"), QStringLiteral("\n")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Linha 1\nLinha 2 {\\b negrito?} \\par ç "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Curriculum Vitae")));
    EXPECT_TRUE(text.contains(QStringLiteral("Código do candidato: 4")));
    if (!employer.isEmpty())
        EXPECT_TRUE(text.contains(employer));
    // The template puts a bullet before each function.
    EXPECT_TRUE(text.contains(QStringLiteral("• ") + function)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("«")));
    // The course rows, repeated inside the table under its heading row.
    EXPECT_TRUE(text.contains(QStringLiteral("Microsoft")) && text.contains(QStringLiteral("Senac"))) << text.toStdString();
}

} // namespace
