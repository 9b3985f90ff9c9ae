/*
 * Fills an RTF template with candidate data through an rtf::RtfMerge scanner. The scanner is fed
 * nine datasets: the caller's candidates (A) and eight detail queries (B to I), each keyed by the
 * candidate through :pCandidato. The scanner's callbacks do the work for each candidate. Before
 * the first block over A, they limit A to the grid's selected rows or to the current row and size
 * the progress bar. For each row of A, they reopen the details for that candidate, and at the end
 * they close the progress window. mergeCandidates sets the files, runs the scanner with the
 * buttons disabled, and then records which candidates went into the written document.
 */
#include "merge/DocumentMergeDialog.h"

#include "core/DataModule.h"
#include "core/ProgressWindow.h"
#include "persondata/MergedDocuments.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/rtf/ResultFile.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormPlacement.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include "ui_DocumentMergeDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

namespace {


// Schooling and courses keep rows whose course is not in the catalogue.
QStringList schoolingSql(const QString& typeCondition, const QString& order)
{
    // The type condition sits between the candidate filter and the order. For schooling, the where
    // clause reads "DWCANDIDATO = :pCandidato and TGRAUINSTRUCAO.BYTIPO = 1" followed by its order
    // by; courses pass BYTIPO > 1 instead.
    return {QStringLiteral("select TCANDIDATOCURSO.*, TCURSOS.*, TGRAUINSTRUCAO.* from TCANDIDATOCURSO"),
            QStringLiteral("left join TCURSOS on TCANDIDATOCURSO.DWCURSO = TCURSOS.DWCURSOS"),
            QStringLiteral("join TGRAUINSTRUCAO on TCANDIDATOCURSO.BYGRAUINSTRUCAO = TGRAUINSTRUCAO.BYGRAUINSTRUCAO"),
            QStringLiteral("where"),
            QStringLiteral("TCANDIDATOCURSO.DWCANDIDATO = :pCandidato and"),
            typeCondition,
            order};
}

} // namespace

DocumentMergeDialog::DocumentMergeDialog(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::DocumentMergeDialog>())
{
    m_ui->setupUi(this);
    m_candidatesSource = new ui::DataSource(this);
    m_candidatesSource->setObjectName(QStringLiteral("dsqConsulta"));
    m_candidateGrid = m_ui->candidateGrid;
    m_candidateGrid->setDataSource(m_candidatesSource);
    // The dialog's own grid stays hidden. A caller that wants the rows chosen on screen hands in
    // its own grid through setCandidateGrid.
    m_candidateGrid->setVisible(false);

    personalData.setObjectName(QStringLiteral("qDadosPessoais"));
    // Every detail query has the parameter pCandidato, which openCandidateDetails sets before each
    // opening.
    personalData.setSelectSql(QStringLiteral("Select * from TCandidato where dwCandidato = :pCandidato"));
    jobs.setObjectName(QStringLiteral("qDadosProfissionais"));
    jobs.setSelectSql(QStringLiteral("select * from TCANDIDATOEMPREGO where DWCANDIDATO = :pCandidato"));
    schooling.setObjectName(QStringLiteral("qDadosEscolar"));
    schooling.setSelectSql(schoolingSql(QStringLiteral("TGRAUINSTRUCAO.BYTIPO = 1"),
                                            QStringLiteral("order by TCANDIDATOCURSO.BYGRAUINSTRUCAO desc, TCANDIDATOCURSO.dwcontador")));
    courses.setObjectName(QStringLiteral("qDadosCursos"));
    courses.setSelectSql(schoolingSql(
        QStringLiteral("TGRAUINSTRUCAO.BYTIPO > 1"),
        QStringLiteral("order by TGRAUINSTRUCAO.BYTIPO, TCANDIDATOCURSO.BYGRAUINSTRUCAO desc, TCANDIDATOCURSO.dwcontador")));
    desiredFunctions.setObjectName(QStringLiteral("qFuncaoPretendidas"));
    // The functions are joined in the where clause, so a candidate function whose code is not in
    // TFUNCAO yields no row.
    desiredFunctions.setSelectSql(QStringList{QStringLiteral("select  TFUNCAO.* "), QStringLiteral("from  TCANDIDATOFUNCAO, TFUNCAO "),
                                                QStringLiteral("where "), QStringLiteral("TCANDIDATOFUNCAO.DWCANDIDATO = :pCandidato and "),
                                                QStringLiteral("TCANDIDATOFUNCAO.WFUNCAO = TFUNCAO.WFUNCAO")});
    // An entry keeps its row when it has no status, and its vacancy when that has no company.
    selectionProcesses.setObjectName(QStringLiteral("qDadosProcessoSeletivo"));
    selectionProcesses.setSelectSql(
        QStringList{QStringLiteral("select "), QStringLiteral("TVAGACANDIDATO.*, TVAGACANDSTATUS.*, TVAGA.*, TEMPRESA.SNOMEFANTASIA"),
                    QStringLiteral(" from TVAGACANDIDATO"),
                    QStringLiteral("left join TVAGACANDSTATUS on TVAGACANDIDATO.BYSTATUS = TVAGACANDSTATUS.BYSTATUS"),
                    QStringLiteral("join TVAGA on TVAGACANDIDATO.DWVAGA = TVAGA.DWVAGA"),
                    QStringLiteral("left join TEMPRESA on TVAGA.DWEMPRESA = TEMPRESA.DWEMPRESA"), QStringLiteral("where "),
                    QStringLiteral("TVAGACANDIDATO.DWCANDIDATO = :pCandidato"),
                    QStringLiteral("order by TEMPRESA.SNOMEFANTASIA, TVAGACANDIDATO.DTSELECAO")});
    evaluations.setObjectName(QStringLiteral("qDadosAvaliacao"));
    evaluations.setSelectSql(QStringList{QStringLiteral("select "), QStringLiteral("TCANDIDATOAVALIACAO.* "), QStringLiteral("from "),
                                             QStringLiteral("TCANDIDATOAVALIACAO"), QStringLiteral("where "),
                                             QStringLiteral("DWCANDIDATO = :pCandidato ")});
    dynamicInfo.setObjectName(QStringLiteral("qDadosInfDin"));
    // Fields with an empty value are left out, and the rest come grouped by BYGRUPOINFDIN and then
    // by field name.
    dynamicInfo.setSelectSql(QStringList{
        QStringLiteral("select tcandidato.dwcandidato, tconfiginfdin.snomecampo, tcandidatoinfdin.svalorcampo"),
        QStringLiteral("from tcandidatoinfdin, tcandidato, tconfiginfdin"), QStringLiteral("where"),
        QStringLiteral("tcandidato.dwcandidato = tcandidatoinfdin.dwcandidato"), QStringLiteral("and tcandidato.dwcandidato = :pCandidato"),
        QStringLiteral("and tcandidatoinfdin.SValorCampo <> ''"),
        QStringLiteral("and tcandidatoinfdin.dwcampoinfdin = tconfiginfdin.dwcampoinfdin"), QStringLiteral("order by BYGRUPOINFDIN, SNOMECAMPO")});

    // These run inside m_scanner.run, each with the block being scanned. Each one checks
    // isFirstBlockOverA itself.
    m_scanner.onScanBefore = [this](rtf::ScanBlock& b) { restrictToSelection(b); };
    m_scanner.onScanRecord = [this](rtf::ScanBlock& b) { loadRowDetails(b); };
    m_scanner.onScanEof = [this](rtf::ScanBlock& b) { finishRows(b); };
    // The scanner opens the written document through the services' associated-program call, the
    // same call viewTemplate uses.
    m_scanner.openResult = [this](const QString& path) { return m_context.services.openWithAssociatedProgram(path); };

    // The section is the form key, as in the language files.
    m_formStorage = new ui::FormPlacement(this, m_context.formStorageIni(), i18n::languageKey(this));
    // The edits themselves, not through m_ui: the dialog also hides (and keeps them) while it is
    // destroyed, after its own members are gone. The keys are the names the INI file has always
    // used, whatever the edits are called.
    const std::pair<const char*, QLineEdit*> kept[] = {{"fneArqModelo", m_ui->fneArqModelo}, {"deGravarArq", m_ui->deGravarArq}};
    for (const auto& k : kept) {
        QLineEdit* edit = k.second;
        // The lambdas capture the edit pointers, so reading and writing the text does not go
        // through m_ui.
        m_formStorage->addText(QString::fromLatin1(k.first), [edit] { return edit->text(); }, [edit](const QString& text) { edit->setText(text); });
    }
    m_formStorage->follow();

    // Wraps a member handler so that a button click runs it through ui::guarded with the context's
    // services.
    const auto guard = [this](void (DocumentMergeDialog::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_ui->viewTemplateButton, &QPushButton::clicked, this, guard(&DocumentMergeDialog::viewTemplate));
    connect(m_ui->mergeButton, &QPushButton::clicked, this, guard(&DocumentMergeDialog::mergeCandidates));
    connect(m_ui->closeButton, &QPushButton::clicked, this, guard(&DocumentMergeDialog::closeWindow));
    connect(m_ui->fneArqModeloButton, &QToolButton::clicked, this, guard(&DocumentMergeDialog::chooseTemplate));
    connect(m_ui->deGravarArqButton, &QToolButton::clicked, this, guard(&DocumentMergeDialog::chooseFolder));

    new i18n::Translator(this, m_context.languages);
    // The eight detail queries are put on the data module's connection and transaction here, once,
    // before any merge can run.
    attachDetails();
}

DocumentMergeDialog::~DocumentMergeDialog() { closeDetails(); }

void DocumentMergeDialog::setFormStorageActive(bool on) { m_formStorage->setActive(on); }

QLabel* DocumentMergeDialog::lbArqModelo() const { return m_ui->lbArqModelo; }
QLineEdit* DocumentMergeDialog::fneArqModelo() const { return m_ui->fneArqModelo; }
QLineEdit* DocumentMergeDialog::deGravarArq() const { return m_ui->deGravarArq; }

void DocumentMergeDialog::attachDetails()
{
    for (db::DataSet* q : details()) {
        // Each query is closed before its connection and transaction are changed.
        q->close();
        q->setConnection(&m_context.dataModule.connection);
        q->setTransaction(&m_context.dataModule.transaction);
    }
}

QList<db::DataSet*> DocumentMergeDialog::details()
{
    return {&personalData, &jobs, &schooling, &courses,
            &desiredFunctions, &selectionProcesses, &evaluations, &dynamicInfo};
}

QList<db::DataSet*> DocumentMergeDialog::mergeDataSets()
{
    QList<db::DataSet*> sets{m_candidatesSource->dataSet()};
    sets += details();
    return sets;
}

void DocumentMergeDialog::closeDetails()
{
    for (db::DataSet* q : details())
        q->close();
}

void DocumentMergeDialog::openCandidateDetails(int key)
{
    // Closed first: a missing key or a failed query must never leave the previous candidate's
    // details to be printed under another name.
    closeDetails();
    // No query is opened for a key of 0 or below, so all eight stay closed.
    if (key <= 0)
        return;
    for (db::DataSet* q : details()) {
        try {
            q->close();
            q->paramByName(QStringLiteral("pCandidato")).setAsInteger(key);
            q->open();
        } catch (const std::exception& e) {
            q->close();
            // The query that failed is closed and the error is shown. The queries after it stay
            // closed too, because closeDetails ran first.
            m_context.services.showError(m_context.languages.constant(QStringLiteral("ERRCONSDADO")) + QStringLiteral(": ") + ui::errorText(e));
            return;
        }
    }
}

void DocumentMergeDialog::viewTemplate()
{
    const QString path = m_ui->fneArqModelo->text();
    // An empty path, or a path that is not a regular file, only shows MSGARQNLOCA; nothing is
    // opened.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_context.services.showMessage(m_context.languages.constant(QStringLiteral("MSGARQNLOCA")));
        return;
    }
    m_context.services.openWithAssociatedProgram(path);
}

void DocumentMergeDialog::mergeCandidates()
{
    // A call made while a merge runs returns at once. The buttons are disabled as well, but this
    // flag also stops calls from code.
    if (m_merging)
        return;
    const QString templatePath = m_ui->fneArqModelo->text();
    const QString folder = m_ui->deGravarArq->text();
    // With a bad template or folder, the ERRARQMODEL question is asked. Yes goes on with the paths
    // as typed; any other answer stops the merge.
    if (templatePath.isEmpty() || !QFileInfo(templatePath).isFile() || folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (m_context.services.ask(m_context.languages.constant(QStringLiteral("ERRARQMODEL")), ui::Buttons::YesNo) != ui::Answer::Yes)
            return;
    }
    db::DataSet* a = m_candidatesSource->dataSet();
    QString name;
    // The current candidate's SNOME goes into the result file's name. The name is empty when A is
    // inactive, has no current row, or has no SNOME field.
    if (a && a->isActive() && (a->isEditing() || a->recNo() >= 0))
        if (db::Field* f = a->findField(QStringLiteral("SNOME")))
            name = f->asString();

    // The selection is taken before the scanner starts moving A. restrictToSelection reads this
    // copy.
    m_selection = selectedRows();
    setMerging(true);
    try {
        m_scanner.setTemplateFile(templatePath);
        m_scanner.setResultFile(rtf::resultFilePath(folder, name, QStringLiteral("curriculo"), QStringLiteral(".rtf")));
        m_scanner.clearVariables();
        // The list is emptied so that only this run's candidates are recorded with its document.
        m_mergedCandidates.clear();
        m_scanner.run(mergeDataSets());
    } catch (const std::exception& e) {
        // On failure, the progress window is closed, the buttons are enabled again and the error
        // is shown. recordDocument is not reached, so nothing is recorded.
        closeProgress();
        setMerging(false);
        m_context.services.showError(ui::errorText(e));
        return;
    }
    closeProgress();
    setMerging(false);
    // Recording happens only after the scanner finished without an exception.
    recordDocument();
}

void DocumentMergeDialog::recordDocument()
{
    // Where each candidate's letter went, so that his data can be shown and erased with it.
    if (m_mergedCandidates.empty() || !QFileInfo(m_scanner.resultFile()).isFile())
        return;
    // The document is already on disk by now. A failure to record it is reported together with its
    // path, and the file is left in place.
    try {
        persondata::recordMergedDocument(m_context.dataModule.connection, m_scanner.resultFile(), m_mergedCandidates,
                                         m_context.services.now());
    } catch (const std::exception& e) {
        m_context.services.showError(QCoreApplication::translate("persondata", "O documento foi gravado em %1, mas não foi registrado "
                                                                               "entre os dados dos candidatos: %2")
                                         .arg(m_scanner.resultFile(), ui::errorText(e)));
    }
}

void DocumentMergeDialog::closeWindow() { close(); }

bool DocumentMergeDialog::isFirstBlockOverA(const rtf::ScanBlock& block) const
{
    // The selection is a list of rows of A: it means nothing to a first block over another dataset.
    return block.ordinal() == 1 && block.datasetIndex() == 0 && block.dataSet();
}

QList<db::DataSet::Bookmark> DocumentMergeDialog::selectedRows() const
{
    const db::DataSet* a = m_candidatesSource->dataSet();
    const ui::DataSource* shown = m_candidateGrid ? m_candidateGrid->dataSource() : nullptr;
    // No selection is returned when any of these holds: A is missing or inactive, the grid selects
    // one row at a time, or the grid shows no dataset or a dataset other than A.
    if (!a || !a->isActive() || !m_candidateGrid->multiSelect() || !shown || shown->dataSet() != a)
        return {};
    return m_candidateGrid->selectedBookmarks();
}

void DocumentMergeDialog::restrictToSelection(rtf::ScanBlock& block)
{
    if (!isFirstBlockOverA(block))
        return;
    const QList<db::DataSet::Bookmark>& rows = m_selection;
    int count = int(rows.size());
    // With no selection, only the current row is merged. The bar's maximum is 1 when A has a
    // current row or is editing, and 0 otherwise, e.g. for an empty dataset.
    if (rows.isEmpty()) {
        // Nothing selected (the candidate window, the filter window): the candidate on screen.
        block.restrictToCurrentRow();
        db::DataSet* a = block.dataSet();
        count = a->isActive() && (a->isEditing() || a->recNo() >= 0) ? 1 : 0;
    } else {
        // With a selection, only those rows are merged: three selected rows give a bar from 0 to
        // 3.
        block.restrictTo(rows);
    }
    // The progress window is optional; without it, the merge runs without progress display.
    if (g_progressWindow) {
        g_progressWindow->Bar()->setMaximum(count);
        g_progressWindow->Bar()->setValue(0);
        g_progressWindow->show();
    }
}

void DocumentMergeDialog::loadRowDetails(rtf::ScanBlock& block)
{
    if (!isFirstBlockOverA(block))
        return;
    if (g_progressWindow)
        g_progressWindow->Bar()->setValue(g_progressWindow->Bar()->value() + 1);
    // Events are processed so the bar repaints, but user input is excluded, so clicks cannot act
    // in the middle of a merge.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The key is read from A's current row. It is added to the merged list before the details
    // open, whether or not they open.
    const int candidate = block.dataSet()->fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
    m_mergedCandidates.push_back(candidate);
    openCandidateDetails(candidate);
}

void DocumentMergeDialog::finishRows(rtf::ScanBlock& block)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The progress window is closed only at the end of the first block over A; other blocks ending
    // leave it alone.
    if (isFirstBlockOverA(block))
        closeProgress();
}

void DocumentMergeDialog::closeProgress()
{
    if (g_progressWindow)
        g_progressWindow->close();
}

void DocumentMergeDialog::setMerging(bool on)
{
    m_merging = on;
    // All five buttons are disabled during a merge, including Close. closeEvent and reject refuse
    // as well, so the dialog cannot leave.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->viewTemplateButton), static_cast<QWidget*>(m_ui->mergeButton), static_cast<QWidget*>(m_ui->closeButton),
                       static_cast<QWidget*>(m_ui->fneArqModeloButton), static_cast<QWidget*>(m_ui->deGravarArqButton)})
        w->setEnabled(!on);
}

void DocumentMergeDialog::chooseTemplate()
{
    // The file dialog starts in the folder of the current template path and offers RTF files or
    // all files.
    const QString path = m_context.services.chooseOpenFile(this, m_ui->lbArqModelo->text(), QFileInfo(m_ui->fneArqModelo->text()).absolutePath(),
                                                           QStringLiteral("RTF (*.rtf);;* (*)"));
    if (!path.isEmpty())
        m_ui->fneArqModelo->setText(path);
}

void DocumentMergeDialog::chooseFolder()
{
    const QString path = m_context.services.chooseFolder(this, m_ui->folderLabel->text(), m_ui->deGravarArq->text());
    // A cancelled folder choice returns an empty path and leaves the edit unchanged.
    if (!path.isEmpty())
        m_ui->deGravarArq->setText(path);
}

void DocumentMergeDialog::closeEvent(QCloseEvent* event)
{
    if (m_merging) {
        // While merging, the close request is ignored and the dialog stays open.
        event->ignore();
        return;
    }
    releaseDetails();
    QDialog::closeEvent(event);
}

void DocumentMergeDialog::reject()
{
    // Esc is ignored during a merge too, for the same reason as closeEvent.
    if (m_merging)
        return;
    releaseDetails();
    QDialog::reject();
}

void DocumentMergeDialog::releaseDetails()
{
    // The place and the two paths are kept by the form storage as the dialog hides.
    closeDetails();
}
