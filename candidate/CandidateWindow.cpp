/*
 * Keeps one candidate row of TCANDIDATO on screen and lets the operator add, edit, save, cancel
 * and search it. Four detail tables follow that row as their master, while lookup queries and
 * in-memory code lists feed the boxes. The constructor builds the statements, the datasets and
 * their sources, the bound controls, the tool bar, the detail pages and then the lookups, in that
 * order. Saving or discarding handles the candidate row first and then each detail that is
 * editing. The record source's recordChanged signal drives the last-change label and re-reads the
 * selection processes when the candidate changes. Other windows load a candidate with
 * SetCandidateKey followed by OpenCandidate.
 */
#include "candidate/CandidateWindow.h"

#include "core/ChangeLog.h"

#include "ui_CandidateWindow.h"

#include "candidate/CandidateCardReport.h"
#include "candidate/CandidateDetailPages.h"
#include "core/ChangeLog.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "core/ProgramFiles.h"
#include "core/TextRoutines.h"
#include "duplicates/DuplicateSearchWindow.h"
#include "dynamicinfo/CandidateDynamicInfoWindow.h"
#include "dynamicinfo/CreateDynamicInfoRows.h"
#include "maintenance/CandidateSearchDialog.h"
#include "maintenance/CodeListEditor.h"
#include "merge/DocumentMergeDialog.h"
#include "persondata/PersonDataWindow.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DocumentOpening.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/FormPlacement.h"
#include "platform/ui/GridRows.h"
#include "platform/ui/PathControls.h"
#include "platform/ui/Services.h"

#include "vacancies/SelectionProcessDialog.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Reads the literal as UTF-8, so the accented code-list texts below keep their characters.
QString str(const char* s) { return QString::fromUtf8(s); }

/// The candidate columns this window writes, in the order of its insert and update statements.
const QStringList& candidateColumns()
{
    // Built once, on the first call. The insert statement uses the list twice, once as column
    // names and once as placeholders, so the two lists line up pair by pair; 34 names in all, with
    // the key DWCANDIDATO first.
    static const QStringList columns = {
        QStringLiteral("DWCANDIDATO"),    QStringLiteral("SNOME"),         QStringLiteral("DTDATANASC"),
        QStringLiteral("BYESTCIVIL"),     QStringLiteral("SENDERECO"),     QStringLiteral("SCIDADE"),
        QStringLiteral("SUF"),            QStringLiteral("SCEP"),          QStringLiteral("SCPF"),
        QStringLiteral("SRG"),            QStringLiteral("BYCATEGHABILIT"), QStringLiteral("SCARTPROF"),
        QStringLiteral("DTDATACADASTRO"), QStringLiteral("WFORMARECEB"),   QStringLiteral("BYSEXO"),
        QStringLiteral("SINDICADOPOR"),   QStringLiteral("SINFCOMPL"),     QStringLiteral("SPESSOARECADO"),
        QStringLiteral("SBAIRRO"),        QStringLiteral("BTRABALHANDO"),  QStringLiteral("SAREAPRETEND"),
        QStringLiteral("SDDD1"),          QStringLiteral("SDDD2"),         QStringLiteral("SFONE1"),
        QStringLiteral("SFONE2"),         QStringLiteral("SEMAIL"),        QStringLiteral("SPATHFOTO"),
        QStringLiteral("SCORPELE"),       QStringLiteral("SPATHCV"),       QStringLiteral("MCOMPETENCIA"),
        QStringLiteral("SRGORGEMISSOR"),  QStringLiteral("SGOSTACRIANCA"), QStringLiteral("SGOSTAANIMAIS"),
        QStringLiteral("SFUMANTE"),
    };
    return columns;
}

// Puts the prefix before each name and joins them with commas. For example {"SNOME", "SCPF"} with
// ":" gives ":SNOME, :SCPF", and an empty list gives an empty text.
QString prefixed(const QStringList& names, const QString& prefix)
{
    QStringList out;
    for (const QString& n : names)
        out << prefix + n;
    return out.join(QStringLiteral(", "));
}

// Posts only while the dataset is in an editing state, so it can be called on every detail set
// whatever its state.
void postIfEditing(db::DataSet& d)
{
    if (d.isEditing())
        d.post();
}

void cancelIfEditing(db::DataSet& d)
{
    if (d.isEditing())
        d.cancel();
}

// Leaves an open dataset alone, so its current row and any pending edit stay as they are.
void openIfClosed(db::DataSet& d)
{
    if (!d.isActive())
        d.open();
}

// Closing and then opening runs the select again, which picks up rows changed in another window.
void reopen(db::DataSet& d)
{
    d.close();
    d.open();
}

/// Every picture format the picture loader reads, as a chooser filter.
QString pictureFilter()
{
    // Each format the reader lists becomes one pattern. For example, with png and jpg the result
    // is the picture kind's text, then " (*.png *.jpg);;", then the all-files kind's text and "
    // (*)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return fileKindText("Imagens") + QStringLiteral(" (%1);;").arg(patterns.join(QLatin1Char(' '))) + fileKindText("Todos os Arquivos") +
           QStringLiteral(" (*)");
}

} // namespace

CandidateWindow::CandidateWindow(AppContext context, QWidget* parent)
    : RecordWindow(context, parent), m_ui(std::make_unique<Ui::CandidateWindow>())
{
    setObjectName(QStringLiteral("TFrmAP001_010"));
    setWindowTitle(QStringLiteral("Cadastro de Candidatos"));
    auto* content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget(contentArea());
    m_ui->setupUi(form);
    content->addWidget(form);
    // updateOwnActions does nothing until this is set. The currentChanged signal connected in
    // setUpControls comes from this same tab widget.
    m_pages = m_ui->pages;

    // The order matters: setUpDetailDataSets makes the data sources that setUpControls binds, and
    // the detail pages are built before openLookups opens the first detail table, as the pages'
    // constructor requires.
    setUpStatements();
    setUpDetailDataSets();
    setUpControls();
    setUpToolBar();
    keepPlacement(true)->setObjectName(QStringLiteral("FormStorage1"));
    setSizeable(true);
    resize(715, 405);
    // The pages object is a QObject parented nowhere here; it takes the window and a copy of the
    // context.
    m_detailPages = new CandidateDetailPages(*this, m_context);
    openLookups();
}

CandidateWindow::~CandidateWindow()
{
    // The window's own datasets die before the base window closes m_record: nothing of
    // this window may hear of that closing, and no detail re-opens on a closing master.
    disconnect(m_recordSource, nullptr, this, nullptr);
    // Any exception from closing is swallowed, so none leaves the destructor.
    try {
        // Each detail is closed and detached from m_record before the master closes, so closing
        // m_record reaches none of them.
        for (db::DataSet* d : std::initializer_list<db::DataSet*>{&m_schooling, &m_employment, &m_desiredFunctions, &m_evaluations}) {
            d->close();
            d->setMaster(nullptr);
        }
        m_record.close();
    } catch (...) {
    }
}

void CandidateWindow::setUpStatements()
{
    const QStringList& columns = candidateColumns();
    // Codigo is the parameter that SetCandidateKey fills before the record is opened.
    m_record.setSelectSql(QStringLiteral("select * from TCANDIDATO WHERE DWCANDIDATO = :Codigo"));
    m_record.setInsertSql(QStringLiteral("insert into TCANDIDATO (%1) values (%2)")
                                 .arg(columns.join(QStringLiteral(", ")), prefixed(columns, QStringLiteral(":"))));
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = :") + c;
    // Every written column is set again, the key included. The row is found through the
    // OLD_DWCANDIDATO parameter, not through the new key value.
    m_record.setModifySql(QStringLiteral("update TCANDIDATO set %1 where DWCANDIDATO = :OLD_DWCANDIDATO").arg(sets.join(QStringLiteral(", "))));
    m_record.setDeleteSql(QStringLiteral("delete from TCANDIDATO where DWCANDIDATO = :OLD_DWCANDIDATO"));
    QStringList read = columns;
    // The refresh reads SCTPS as well, placed right after SEMAIL (index 25), so it lands at index
    // 26 before SPATHFOTO; 35 columns are read back while only 34 are written.
    read.insert(read.indexOf(QStringLiteral("SEMAIL")) + 1, QStringLiteral("SCTPS"));
    m_record.setRefreshSql(QStringLiteral("Select %1 from TCANDIDATO where DWCANDIDATO = :DWCANDIDATO").arg(read.join(QStringLiteral(", "))));
    m_record.setKeyFields({QStringLiteral("DWCANDIDATO")});
    // Competences are lowercased before the row is written; the extra-field rows are created once
    // the candidate row exists.
    m_record.beforePost = [this](db::DataSet&) { lowerCaseCompetences(); };
    m_record.afterPost = [this](db::DataSet&) { createExtraFieldRows(); };
}

void CandidateWindow::setUpDetailDataSets()
{
    DataModule& dataModule = m_context.dataModule;
    // Every dataset of this window runs on the data module's one connection and transaction, so a
    // rollback there covers them all.
    const auto onDefaultTransaction = [&dataModule](db::DataSet& d, const char* name) {
        d.setObjectName(QString::fromLatin1(name));
        d.setConnection(&dataModule.connection);
        d.setTransaction(&dataModule.transaction);
    };
    // Each detail is indexed on and linked to m_record through DWCANDIDATO, so it shows only the
    // loaded candidate's rows.
    const auto detailTable = [&](db::Table& t, const char* name, const char* table) {
        onDefaultTransaction(t, name);
        t.setTableName(QString::fromLatin1(table));
        t.setIndexFieldNames({QStringLiteral("DWCANDIDATO")});
        t.setMasterFields({QStringLiteral("DWCANDIDATO")});
        t.setMaster(&m_record);
    };
    detailTable(m_schooling, "TblEscolar", "TCANDIDATOCURSO");
    detailTable(m_employment, "TblProfissional", "TCANDIDATOEMPREGO");
    detailTable(m_desiredFunctions, "TblCandFuncao", "TCANDIDATOFUNCAO");
    detailTable(m_evaluations, "TblAvaliacao", "TCANDIDATOAVALIACAO");

    onDefaultTransaction(m_preTests, "QryPreTeste");
    m_preTests.setSelectSql(QStringLiteral("select * from TPRETESTE"));
    onDefaultTransaction(m_functions, "QryFuncao");
    m_functions.setSelectSql(QStringLiteral("select * from TFUNCAO"));
    onDefaultTransaction(m_courses, "qConsCurso");
    m_courses.setSelectSql(QStringLiteral("select * from  TCURSOS"));
    onDefaultTransaction(m_paymentForms, "QryFormaReceb");
    m_paymentForms.setSelectSql(QStringLiteral("select * from TFORMARECEB"));
    // This query is not linked to m_record as a master: candidateChanged sets its DWCANDIDATO
    // parameter and opens it again for each new candidate.
    onDefaultTransaction(m_selectionProcesses, "qConsVagaCand");
    // Entries without a status (the filter window links candidates without one) are listed too.
    m_selectionProcesses.setSelectSql(SelectionProcessDialog::CandidateEntriesSql());

    // Each source is parented to the window, so Qt deletes it with the window.
    const auto source = [this](db::DataSet& d, const char* name) {
        auto* s = new ui::DataSource(&d, this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    m_schoolingSource = source(m_schooling, "DsEscolar");
    m_employmentSource = source(m_employment, "DsProfissional");
    m_desiredFunctionsSource = source(m_desiredFunctions, "DSCandFuncao");
    m_evaluationsSource = source(m_evaluations, "DsAvaliacao");
    m_preTestsSource = source(m_preTests, "DsPreTeste");
    m_selectionProcessesSource = source(m_selectionProcesses, "dsqConsVagaCand");
    m_paymentFormsSource = source(m_paymentForms, "DSFormaReceb");
}

void CandidateWindow::setUpControls()
{
    // Only the controls under pnlCandidato are bound, to the record, the four details and the
    // selection processes. The pre-test and payment-form sources are not in this list.
    ui::bindForm(contentArea()->findChild<QWidget*>(QStringLiteral("pnlCandidato")),
                 {m_recordSource, m_schoolingSource, m_employmentSource, m_desiredFunctionsSource, m_evaluationsSource, m_selectionProcessesSource},
                 &m_context.services);
    m_codeEdit = m_ui->EdtCodigo;
    m_nameEdit = m_ui->EdtDescricao;
    m_cityEdit = m_ui->EdCidade;
    m_cpfEdit = m_ui->EdCPF;
    m_cvFileEdit = m_ui->EdtArquivo;
    m_districtCombo = m_ui->dbcbBairro;
    m_referrerCombo = m_ui->dbcbIndicadoPor;
    m_wantedAreaCombo = m_ui->dbcbAreaPretend;
    m_colourCombo = m_ui->dbcbCor;
    m_paymentFormCombo = m_ui->CbFormaReceb;
    m_photo = m_ui->imgFoto;
    // The photo and the district list button start hidden; firstShown shows the button when the
    // ini file forces the district table.
    m_photo->hide();
    m_ui->sbBairro->hide();

    // The texts come from the form and the codes are positional: the i-th item stores code i+1, so
    // the first stores 1 and the nineteenth stores 19.
    m_ui->CbHabilitacao->setItems(m_ui->CbHabilitacao->itemTexts(),
                                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    // Marital statuses are stored as 1 to 6, in the order of the form's items.
    m_ui->CBEstCivil->setItems(m_ui->CBEstCivil->itemTexts(), {1, 2, 3, 4, 5, 6});
    // Two columns: M beside F.
    delete m_ui->sexRadio->layout();
    auto* sexes = new QHBoxLayout(m_ui->sexRadio);
    sexes->setContentsMargins(6, 0, 6, 0);
    // M is stored as 1 and F as 2.
    m_ui->sexRadio->setItems({QStringLiteral("M"), QStringLiteral("F")}, {1, 2});
    // The boxes take the width of their column, not of their longest item.
    for (QComboBox* box : contentArea()->findChildren<QComboBox*>()) {
        // With a minimum of 3 characters, a long item no longer widens its box.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(3);
    }
    // This box lists m_paymentForms, storing WFORMARECEB and showing SDESCRFORMARECEB; its items
    // are read in openLookups once that table is open.
    m_paymentFormCombo->setList(&m_paymentForms, QStringLiteral("WFORMARECEB"), QStringLiteral("SDESCRFORMARECEB"));
    m_ui->EdDtNasc->setCalendarTitle(QStringLiteral("Selecione uma Data"));
    m_ui->EdCadastro->setCalendarTitle(QStringLiteral("Selecione uma Data"));

    // PopupMenu1: its one item, Localizar1, runs Localizar. On the CPF edit the right mouse button
    // searches by CPF, so there the menu comes from the keyboard only.
    QAction* localizar = action(QStringLiteral("ActLocalizar"));
    // The static_cast gives the initializer list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(m_nameEdit), static_cast<QWidget*>(m_cpfEdit)}) {
        w->setContextMenuPolicy(Qt::ActionsContextMenu);
        w->addAction(localizar);
    }
    // eventFilter turns a right click on the city or CPF edit into a search, and checks the CPF
    // when its edit loses focus.
    m_cityEdit->installEventFilter(this);
    m_cpfEdit->installEventFilter(this);

    // A tab change saves pending edits first; saveOnPageChange switches back to the old tab if the
    // save fails.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { saveOnPageChange(page); });
    connect(m_recordSource, &ui::DataSource::recordChanged, this, [this] { guarded([this] { candidateChanged(); }); });

    // Each handler runs inside guarded, so an exception reaches the window's error handling
    // instead of leaving the slot.
    const auto onClick = [this](QToolButton* b, void (CandidateWindow::*handler)()) {
        connect(b, &QToolButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    onClick(m_ui->photoButton, &CandidateWindow::choosePhoto);
    onClick(m_ui->cvFileButton, &CandidateWindow::chooseCvFile);
    onClick(m_ui->viewCvButton, &CandidateWindow::viewCv);
    m_ui->extraFieldsButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    onClick(m_ui->extraFieldsButton, &CandidateWindow::editExtraFields);
    // The char pointers are captured by value; they point to string literals, which live for the
    // whole program. The caption is a text key that openList passes to text().
    const auto onList = [this](QToolButton* b, const char* caption, const char* table, const char* key, const char* text) {
        connect(b, &QToolButton::clicked, this, [=, this] { guarded([=, this] { openList(caption, table, key, text); }); });
    };
    onList(m_ui->referrerListButton, "TXTLSTINDIC", "TINDICADOPOR", "WINDICADOPOR", "SINDICADOPOR");
    onList(m_ui->wantedAreaListButton, "TXTLSTARPRE", "TAREAPRETEND", "WAREAPRETEND", "SAREAPRETEND");
    onList(m_ui->paymentFormListButton, "TXTLSTFRECB", "TFORMARECEB", "WFORMARECEB", "SDESCRFORMARECEB");
    onList(m_ui->sbBairro, "TXTLSTBAIRO", "TBAIRRO", "WBAIRRO", "SBAIRRO");
    onList(m_ui->sbCor, "TXTLSTCORES", "TCOR", "WCOR", "SCOR");
}

void CandidateWindow::setUpToolBar()
{
    navigator()->hide();
    // A tool button shows its action's hint: the three hints of this window go on the actions.
    action(QStringLiteral("actAdicionar"))->setToolTip(QStringLiteral("Adicionar um novo registro"));
    action(QStringLiteral("actConfirmar"))->setToolTip(QStringLiteral("Grava o Registro corrente"));
    action(QStringLiteral("ActLocalizar"))->setToolTip(QStringLiteral("Localizar Registro"));

    // The duplicates action has no shortcut. The print and person-data shortcuts use
    // WindowShortcut, so they fire only while this window is active.
    m_duplicatesAction = new QAction(QStringLiteral("Duplicidade"), this);
    m_duplicatesAction->setObjectName(QStringLiteral("actDuplicidade"));
    m_duplicatesAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_printCardAction = new QAction(QStringLiteral("Imprimir"), this);
    m_printCardAction->setObjectName(QStringLiteral("ActImprimir"));
    m_printCardAction->setToolTip(QStringLiteral("Imprimir ficha do candidato\nCtrl+F9"));
    m_printCardAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F9")));
    m_printCardAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_printCardAction);
    // Everything held about the person, his copy of it and its erasure (LGPD).
    m_personDataAction = new QAction(QStringLiteral("Titular"), this);
    m_personDataAction->setObjectName(QStringLiteral("actDadosTitular"));
    m_personDataAction->setToolTip(QStringLiteral("Dados do titular: tudo o que se guarda deste candidato, exportar, excluir\nCtrl+Shift+D"));
    m_personDataAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    m_personDataAction->setShortcutContext(Qt::WindowShortcut);
    m_personDataAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    addAction(m_personDataAction);
    connect(m_personDataAction, &QAction::triggered, this, [this] { guarded([this] { showPersonData(); }); });
    connect(m_duplicatesAction, &QAction::triggered, this, [this] { guarded([this] { searchDuplicates(); }); });
    connect(m_printCardAction, &QAction::triggered, this, [this] { guarded([this] { printRecordCard(); }); });

    QToolButton* sair = toolButton(QStringLiteral("actSair"));
    // The bar's layout must be a QHBoxLayout: static_cast does no check.
    auto* bar = static_cast<QHBoxLayout*>(sair->parentWidget()->layout());
    m_duplicatesButton = new QToolButton(sair->parentWidget());
    m_duplicatesButton->setObjectName(QStringLiteral("duplicatesButton"));
    m_duplicatesButton->setDefaultAction(m_duplicatesAction);
    m_mergeButton = new QToolButton(sair->parentWidget());
    m_mergeButton->setObjectName(QStringLiteral("mergeButton"));
    m_mergeButton->setProperty("languageKey", QStringLiteral("ToolButton7"));
    m_mergeButton->setText(QStringLiteral("Imprimir"));
    m_mergeButton->setToolTip(QStringLiteral("Imprime o curriculo atual\nCtrl+F9"));
    m_mergeButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    connect(m_mergeButton, &QToolButton::clicked, this, [this] { guarded([this] { mergeDocument(); }); });
    m_personDataButton = new QToolButton(sair->parentWidget());
    m_personDataButton->setObjectName(QStringLiteral("personDataButton"));
    m_personDataButton->setDefaultAction(m_personDataAction);
    for (QToolButton* b : {m_duplicatesButton, m_mergeButton, m_personDataButton}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        bar->addWidget(b);
    }
    // Every direct child tool button of the bar, the three added above among them, gets the same
    // minimum width of 83.
    for (QToolButton* b : sair->parentWidget()->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->setMinimumWidth(83);
    // Who changed the candidate last, and when (the change log): a line of its own under the
    // pages, so that it never crowds the buttons.
    m_lastChangeLabel = new QLabel(contentArea());
    m_lastChangeLabel->setObjectName(QStringLiteral("lastChangeLabel"));
    m_lastChangeLabel->setStyleSheet(QStringLiteral("color: palette(dark);"));
    // The constructor gave the content area a QVBoxLayout, so the label goes on its own line below
    // the form, aligned right.
    if (auto* column = qobject_cast<QBoxLayout*>(contentArea()->layout()))
        column->addWidget(m_lastChangeLabel, 0, Qt::AlignRight);
}

void CandidateWindow::openLookups()
{
    // The in-memory code lists are built before the lookups open. The payment-form box reloads
    // only after its table is open, so it reads the rows.
    BuildCodeLists();
    m_functions.open();
    m_desiredFunctions.open();
    m_paymentForms.open();
    m_paymentFormCombo->reloadList();
    m_courses.open();
}

void CandidateWindow::BuildCodeLists()
{
    // One entry for each in-memory table: its code and text fields, the text width, and its texts
    // in code order.
    struct CodeList {
        db::MemTable* table;
        const char* name;
        const char* codeField;
        db::FieldType codeType;
        const char* textField;
        int width;
        QStringList texts;
    };
    const CodeList lists[] = {
        {&m_leavingReasons, "TblMemMotivoSaida", "DWMotivoSaida", db::FieldType::Integer, "SDescrMotivo", 25,
         {str("Demissão sem justa causa"), str("Demissão por justa causa"), str("Pedido de demissão"), str("Temporário")}},
        {&m_grades, "TblMemGrau", "DWGrauInstrucao", db::FieldType::Integer, "SDescrGrau", 15,
         {str("Primeiro Grau"), str("Segundo Grau"), str("Curso Técnico"), str("Graduação"), str("Pós-Graduação"),
          str("Certificação"), str("Cursos")}},
        {&m_schoolingStatuses, "TblMemSituacao", "DWSituacao", db::FieldType::Integer, "SDescrSituacao", 15,
         {str("Concluído"), str("Não Concluído"), str("Cursando")}},
        {&m_evaluationTypes, "TblMemTipoAvaliac", "BYTIPO", db::FieldType::SmallInt, "SDESCRTIPO", 15,
         {str("Entrevista"), str("Teste")}},
        {&m_evaluationResults, "TblMemResultadoAvaliac", "BYRESULTADO", db::FieldType::SmallInt, "DescrResultado", 15,
         {str("Aprovado"), str("Reprovado"), str("Reanalisar")}},
    };
    // Each table is closed, cleared of fields and rebuilt, so a second call rebuilds the lists
    // instead of adding rows. Codes count from 1; for example "Cursando", the third text, gets
    // code 3 in TblMemSituacao.
    for (const CodeList& l : lists) {
        l.table->setObjectName(QString::fromLatin1(l.name));
        l.table->close();
        l.table->clearFields();
        l.table->addField(QString::fromLatin1(l.codeField), l.codeType);
        l.table->addField(QString::fromLatin1(l.textField), db::FieldType::String, l.width);
        l.table->createDataSet();
        for (int i = 0; i < l.texts.size(); ++i)
            l.table->appendRecord({i + 1, i18n::codeText(l.texts[i])});
    }
}

// ---------------------------------------------------------------- showing and closing

bool CandidateWindow::isPortuguese() const { return m_context.languages.currentLanguage() == kBaseLanguage; }

// appDir is joined as it is, so it must end with a path separator.
QString CandidateWindow::iniPath() const { return m_context.appDir + QStringLiteral("AP001.INI"); }

void CandidateWindow::firstShown()
{
    // These names are set before the base firstShown runs, for its use.
    keyField = QStringLiteral("DWCANDIDATO");
    counterName = QStringLiteral("TCANDIDATO");
    numberingSection = QStringLiteral("CadastroDeCandidatos");
    numberingKey = QStringLiteral("GerarCodigoAuto");
    RecordWindow::firstShown();
    // With automatic numbering the code edit is read-only, painted in the button colour and takes
    // focus only by click, so Tab passes over it; otherwise it behaves like any other edit.
    m_codeEdit->setAlwaysReadOnly(autoNumbering);
    QPalette p = m_codeEdit->palette();
    p.setColor(QPalette::Base, palette().color(autoNumbering ? QPalette::Button : QPalette::Base));
    m_codeEdit->setPalette(p);
    m_codeEdit->setFocusPolicy(autoNumbering ? Qt::ClickFocus : Qt::StrongFocus);

    LoadList(QStringLiteral("TINDICADOPOR"), QStringLiteral("SINDICADOPOR"));
    LoadList(QStringLiteral("TAREAPRETEND"), QStringLiteral("SAREAPRETEND"));
    // In Portuguese the district comes from TBAIRRO only when CampoBairro/ForcarTabela reads "S".
    // An ini file that can't be opened leaves the default "N", and the free-text district edit
    // stays.
    if (isPortuguese()) {
        QString forced = QStringLiteral("N");
        if (std::unique_ptr<ini::IniFile> ini = OpenIniFile(iniPath(), false, &m_context.services))
            forced = ini->readString(QStringLiteral("CampoBairro"), QStringLiteral("ForcarTabela"), QStringLiteral("N"));
        if (forced == QStringLiteral("S")) {
            m_districtCombo->setVisible(true);
            m_ui->sbBairro->show();
            m_ui->dbeBairro->hide();
            m_ui->districtLabel->setBuddy(m_districtCombo);
            LoadList(QStringLiteral("TBAIRRO"), QStringLiteral("SBAIRRO"));
        }
        LoadList(QStringLiteral("TCOR"), QStringLiteral("SCOR"));
    } else {
        // In other languages the CPF is not checked on leaving its edit, and the listed fields are
        // hidden.
        m_checksCpf = false;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 m_ui->lbUF, m_ui->dbcbUF, m_ui->lbOrgaoEmissor, m_ui->dbeOrgaoEmissor, m_ui->lbHablitacao, m_ui->CbHabilitacao,
                 m_ui->lbCartProf, m_ui->dbeCartProf, m_ui->dbcbRelocado, m_ui->lbCor, m_ui->sbCor, m_ui->dbcbCor,
                 m_ui->dbcbGostaCrianca, m_ui->dbcbGostaAnimal, m_ui->dbcbFumante})
            w->hide();
        // The fields after a hidden one close up: the state after the city, the marital
        // status, birth date and sex at the start of their line.
        for (int row : {2, 3, 8, 9})
            ui::closeHiddenCells(*m_ui->gridPessoais, row);
    }
}

void CandidateWindow::windowClosed()
{
    // Closes the record, the schooling and employment tables, the in-memory code lists and two
    // lookups when the window closes.
    m_record.close();
    m_schooling.close();
    m_employment.close();
    m_leavingReasons.close();
    m_grades.close();
    m_evaluationTypes.close();
    m_evaluationResults.close();
    m_paymentForms.close();
    m_courses.close();
}

void CandidateWindow::LoadList(const QString& tableName, const QString& columnName)
{
    // Names are uppercased, so a caller's case doesn't matter for either map or for the query.
    const QString table = tableName.toUpper();
    const QString column = columnName.toUpper();
    const QHash<QString, ui::DBComboBox*> byColumn = {{QStringLiteral("SAREAPRETEND"), m_wantedAreaCombo},
                                                      {QStringLiteral("SBAIRRO"), m_districtCombo},
                                                      {QStringLiteral("SINDICADOPOR"), m_referrerCombo},
                                                      {QStringLiteral("SCOR"), m_colourCombo}};
    const QHash<QString, ui::DBComboBox*> byTable = {{QStringLiteral("TINDICADOPOR"), m_referrerCombo},
                                                     {QStringLiteral("TAREAPRETEND"), m_wantedAreaCombo},
                                                     {QStringLiteral("TBAIRRO"), m_districtCombo},
                                                     {QStringLiteral("TCOR"), m_colourCombo}};
    // One map picks the box to clear by column, the other the box to fill by table; both normally
    // give the same box. For example, LoadList("TCOR", "SCOR") clears and refills m_colourCombo.
    // An unknown name gives null, and that step is skipped.
    ui::DBComboBox* cleared = byColumn.value(column);
    ui::DBComboBox* filled = byTable.value(table);
    bool wasCleared = false;
    QStringList items;
    try {
        // Table and column are this window's own names, never the operator's text.
        db::Query query(m_record.connection(), m_record.transaction());
        // Ordering by the column gives the box its items sorted.
        query.setSql(QStringLiteral("SELECT * from ") + table + QStringLiteral(" order by ") + column);
        query.open();
        if (cleared)
            cleared->setItems({});
        // This is set only after the query has opened, so a failed open leaves the box's items as
        // they were, with nothing added.
        wasCleared = true;
        for (; !query.eof(); query.next()) {
            const db::Field& value = query.fieldByName(column);
            // Null values are skipped, so the box has no empty items from them.
            if (!value.isNull())
                items << value.asString();
        }
        query.close();
    } catch (const std::exception&) {
        m_context.services.showError(text("ERRCARCAMPO") + QStringLiteral(" : ") + table);
    }
    // The items read before an error stay; the bound box then shows the candidate's value
    // among them without touching the record.
    if (filled && wasCleared) {
        // When the same box was cleared above, itemTexts() is empty here and the result is just
        // the rows read.
        filled->setItems(filled->itemTexts() + items);
        filled->setProperty(i18n::kItemsAreDataProperty, true);
    }
}

// ---------------------------------------------------------------- other windows' calls

void CandidateWindow::SetCandidateKey(int key)
{
    // The record is closed first, so the new key takes effect on the next open; OpenCandidate does
    // that.
    m_record.close();
    m_record.paramByName(QStringLiteral("Codigo")).setAsInteger(key);
}

void CandidateWindow::OpenCandidate()
{
    // Only closed sets are opened, so a call without SetCandidateKey before it leaves an open
    // record on its current row.
    openIfClosed(m_record);
    openIfClosed(m_schooling);
    openIfClosed(m_employment);
    openIfClosed(m_desiredFunctions);
    openIfClosed(m_evaluations);
    openIfClosed(m_preTests);
}

// A record opened for a key with no row counts as no candidate.
bool CandidateWindow::hasCandidate() const { return m_record.isActive() && !m_record.isEmpty(); }

// ---------------------------------------------------------------- the record

bool CandidateWindow::hasPendingEdit() const
{
    // Pre-tests count as pending, but the selection processes don't.
    return m_record.isEditing() || m_schooling.isEditing() || m_employment.isEditing() || m_desiredFunctions.isEditing()
           || m_evaluations.isEditing() || m_preTests.isEditing();
}

void CandidateWindow::saveRecord()
{
    // Read before the save, which ends editing: the last-change label is refreshed only when the
    // candidate row itself was written. The candidate row is saved before its detail rows.
    const bool candidateRowWritten = m_record.isEditing();
    RecordWindow::saveRecord();
    if (candidateRowWritten)
        showLastChange();
    postIfEditing(m_schooling);
    postIfEditing(m_employment);
    postIfEditing(m_desiredFunctions);
    postIfEditing(m_evaluations);
    postIfEditing(m_preTests);
}

void CandidateWindow::discardRecord()
{
    // The candidate is discarded first, then each editing detail is cancelled.
    RecordWindow::discardRecord();
    cancelIfEditing(m_schooling);
    cancelIfEditing(m_employment);
    cancelIfEditing(m_desiredFunctions);
    cancelIfEditing(m_evaluations);
    cancelIfEditing(m_preTests);
}

void CandidateWindow::lowerCaseCompetences()
{
    db::Field& competences = m_record.fieldByName(QStringLiteral("MCOMPETENCIA"));
    // A null stays null. For example "Excel, SQL" is stored as "excel, sql".
    if (!competences.isNull())
        competences.setValue(competences.asString().toLower());
}

void CandidateWindow::createExtraFieldRows()
{
    // Runs after the post, when the new or changed candidate row and its key exist.
    try {
        ::CreateDynamicInfoRows(*m_record.connection(), *m_record.transaction(),
                                m_record.fieldByName(QStringLiteral("DWCANDIDATO")).value().toInt());
    } catch (const std::exception&) {
        // The candidate row stays saved; the rows inserted so far stay in the transaction.
        m_context.services.showError(text("ERRGRAVINFD"));
    }
}

void CandidateWindow::addNewRecord()
{
    // Choosing the page from here is no page change of the operator's: nothing is saved by it,
    // the question of the add below decides.
    m_changingPage = true;
    m_pages->setCurrentIndex(0);
    m_pageShown = 0;
    m_changingPage = false;
    updateActions();
    // A closed record is opened together with its details, so the new row has its detail tables
    // ready.
    if (!m_record.isActive()) {
        m_record.open();
        openIfClosed(m_schooling);
        openIfClosed(m_employment);
        openIfClosed(m_desiredFunctions);
        openIfClosed(m_evaluations);
    }
    // addRecord returning false stops the add, leaving focus and key untouched.
    if (!addRecord())
        return;
    // With automatic numbering the key is filled in and the operator starts on the name; without
    // it the operator types the code first.
    if (autoNumbering) {
        m_record.fieldByName(keyField).setValue(nextNumber());
        m_nameEdit->setFocus();
    } else {
        m_codeEdit->setFocus();
    }
}

void CandidateWindow::saveChanges()
{
    // The candidate is saved by the base first, then the desired functions, schooling and
    // employment in that order.
    RecordWindow::saveChanges();
    postIfEditing(m_desiredFunctions);
    postIfEditing(m_schooling);
    postIfEditing(m_employment);
}

void CandidateWindow::cancelChanges()
{
    // A row that was already stored is cancelled by the base window.
    if (m_record.state() != db::DataSet::State::Insert) {
        RecordWindow::cancelChanges();
        return;
    }
    // A new candidate is cancelled, and the shared transaction rolls back its uncommitted work
    // while staying active, so detail rows posted for that candidate go too. The sets are then
    // closed and the window shows no candidate.
    m_record.cancel();
    if (m_context.dataModule.transaction.isActive())
        m_context.dataModule.transaction.rollbackRetaining();
    m_record.close();
    m_schooling.close();
    m_employment.close();
    m_desiredFunctions.close();
    m_evaluations.close();
}

bool CandidateWindow::settlePendingChanges()
{
    if (!hasPendingEdit())
        return true;
    // Yes saves and No cancels; Cancel, or any other answer, keeps the edits and returns false.
    switch (m_context.services.ask(text("MSGRAVALTER"), ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        saveChanges();
        break;
    case ui::Answer::No:
        cancelChanges();
        break;
    default:
        return false;
    }
    // True only when nothing is left pending, so a save that left an edit open still returns
    // false.
    return !hasPendingEdit();
}

void CandidateWindow::findRecord() { searchCandidate(QStringLiteral("SNOME")); }

void CandidateWindow::searchCandidate(const QString& filterField)
{
    CandidateSearchDialog dialog(m_context, this);
    // The field the search filters on; for example a right click on the CPF edit passes SCPF.
    dialog.FilterField = filterField;
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int key = dialog.selectedKey();
    // Closed without a candidate chosen: the loaded one stays; pending changes are never
    // dropped without the operator's word.
    if (key == 0 || !settlePendingChanges())
        return;
    SetCandidateKey(key);
    OpenCandidate();
}

// ---------------------------------------------------------------- pages and actions

bool CandidateWindow::saveBeforeLeaving()
{
    if (!hasPendingEdit())
        return true;
    // A false from guarded, or an edit still pending after it, means the save didn't go through.
    return guarded([this] { saveChanges(); }) && !hasPendingEdit();
}

void CandidateWindow::saveOnPageChange(int page)
{
    // setCurrentIndex below emits currentChanged again; the flag makes that nested call return at
    // once, with no second save.
    if (m_changingPage)
        return;
    if (!saveBeforeLeaving()) {
        // The save was refused (the error box said why): back to the page left, with the
        // record still pending, rather than posting it without a commit.
        m_changingPage = true;
        m_pages->setCurrentIndex(m_pageShown);
        m_changingPage = false;
        return;
    }
    m_pageShown = page;
    updateActions();
}

void CandidateWindow::updateOwnActions()
{
    if (!m_pages)
        return;  // still being built
    // The record actions work only on pages 0 and 1; pages 2 to 6 are the detail pages with their
    // own actions.
    const bool onRecordPages = m_pages->currentIndex() < 2;
    for (const char* name : {"actAdicionar", "actApagar", "actCancelar", "actConfirmar"})
        action(QString::fromLatin1(name))->setEnabled(onRecordPages);
}

QString CandidateWindow::changedMeanwhileText() const
{
    // The %1 placeholder is left for the caller to fill.
    return QCoreApplication::translate("operators", "Este candidato foi alterado %1, depois que você o abriu.");
}

QString CandidateWindow::deletedMeanwhileText() const
{
    return QCoreApplication::translate("operators", "Este candidato foi excluído %1, depois que você o abriu.");
}

void CandidateWindow::showLastChange()
{
    // While the record is edited the label keeps telling who changed it last before.
    if (m_record.isActive() && m_record.state() != db::DataSet::State::Browse)
        return;
    // With the record closed the candidate is null.
    const QVariant candidate = m_record.isActive() ? m_record.fieldByName(QStringLiteral("DWCANDIDATO")).value() : QVariant();
    const std::optional<changelog::Entry> last = changelog::lastOfCandidate(m_context.dataModule, candidate);
    // With no entry found the label is emptied; otherwise it shows the operator and the time in
    // dd/MM/yyyy hh:mm format.
    m_lastChangeLabel->setText(last ? QCoreApplication::translate("operators", "Última alteração: %1 em %2")
                                          .arg(last->operatorName, last->when.toString(QStringLiteral("dd/MM/yyyy hh:mm")))
                                    : QString());
}

void CandidateWindow::candidateChanged()
{
    // The last change is read when a candidate is shown and after a save, not each time the
    // data source tells of the row (entering edit, too). A new candidate has none.
    if (m_record.state() == db::DataSet::State::Insert) {
        m_changesShownFor = QVariant();
        m_lastChangeLabel->clear();
    } else if (m_record.state() == db::DataSet::State::Browse) {
        const QVariant shown = m_record.isActive() ? m_record.fieldByName(QStringLiteral("DWCANDIDATO")).value() : QVariant();
        // The change log is read once per shown key. After a new candidate is posted the state
        // returns to Browse with a key that differs from the null stored on insert, so the label
        // is read then.
        if (shown != m_changesShownFor) {
            m_changesShownFor = shown;
            showLastChange();
        }
    }
    // The data source tells of every re-shown row (entering edit state, a post, a re-read):
    // the selection processes are read again only for another candidate.
    const QVariant key = m_record.isActive() ? m_record.fieldByName(QStringLiteral("DWCANDIDATO")).value() : QVariant();
    // Nothing is done when both sets agree on being open and the key is the same. For example,
    // entering edit on candidate 12 returns here, while loading candidate 13 closes the query,
    // sets 13 and opens it again.
    if (m_record.isActive() == m_selectionProcesses.isActive() && key == m_selectionCandidate)
        return;
    m_selectionCandidate = key;
    m_selectionProcesses.close();
    // A closed record leaves the selection processes closed, with the null key stored.
    if (!m_record.isActive())
        return;
    m_selectionProcesses.paramByName(QStringLiteral("DWCANDIDATO")).setValue(key);
    m_selectionProcesses.open();
}

bool CandidateWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cityEdit || watched == m_cpfEdit) {
        // The press is consumed, so the edit never sees the right click; the city searches on
        // SCIDADE and the CPF on SCPF.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const QString field = watched == m_cityEdit ? QStringLiteral("SCIDADE") : QStringLiteral("SCPF");
            guarded([this, field] { searchCandidate(field); });
            return true;
        }
        // A context menu opened from the keyboard still shows the Localizar action on the CPF
        // edit.
        if (event->type() == QEvent::ContextMenu && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse)
            return true;  // the press above searched already
    }
    if (watched == m_cpfEdit && event->type() == QEvent::FocusOut && m_checksCpf) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window coming to the front, or a menu, is no leaving of the edit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // After the focus has moved where the operator sent it.
            QTimer::singleShot(0, this, [self = QPointer<CandidateWindow>(this)] {
                // The QPointer goes null if the window is destroyed before the timer fires, so a
                // late timer does nothing; a hidden window is not checked either.
                if (self && self->isVisible())
                    self->guarded([&] { self->checkCpf(); });
            });
        }
    }
    // Every event not consumed above goes on to the base window's filter.
    return RecordWindow::eventFilter(watched, event);
}

void CandidateWindow::checkCpf()
{
    const QString cpf = m_cpfEdit->text();
    // An invalid CPF shows a message and stops there, with no duplicate search.
    if (!IsValidCPF(cpf)) {
        m_context.services.showMessage(text("MSGCPFINVAL"));
        return;
    }
    // Runs the duplicate search only when the box is ticked and the CPF is not empty.
    if (control<QCheckBox>("ckbChecaDuplic")->isChecked() && !cpf.isEmpty())
        searchDuplicates();
}

void CandidateWindow::searchDuplicates()
{
    DuplicateSearchWindow search(m_context, this);
    // The texts as shown: a birth date left empty goes as an empty text.
    search.setCriteria({m_nameEdit->text(), m_ui->EdEndereco->text(), m_cityEdit->text(), m_ui->EdCep->text(), m_cpfEdit->text(),
                        m_ui->EdRg->text(), m_ui->EdDtNasc->text()});
    // A filled CPF compares by CPF, and an empty one by name.
    search.checkComparison(m_cpfEdit->text().isEmpty() ? DuplicateSearchWindow::Comparison::Name : DuplicateSearchWindow::Comparison::Cpf);
    search.runSearch(1);
    m_context.services.runModal(search);
    // The candidate on screen may be one whose data was erased from there.
    if (hasCandidate() && !hasPendingEdit() &&
        search.erasedCandidates().contains(m_record.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger()))
        showCandidateAgain(m_record.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger());
}


// ---------------------------------------------------------------- files

void CandidateWindow::choosePhoto()
{
    // Does nothing without a loaded candidate. An empty path means the chooser was cancelled, and
    // the record is left untouched.
    if (!hasCandidate())
        return;
    const QString path = m_context.services.chooseOpenFile(this, QString(), QString(), pictureFilter());
    if (path.isEmpty())
        return;
    // Puts the record in edit with the new path; it is written only by a later save.
    m_record.edit();
    m_record.fieldByName(QStringLiteral("SPATHFOTO")).setValue(path);
}

void CandidateWindow::chooseCvFile()
{
    if (!hasCandidate())
        return;
    const QString path = m_context.services.chooseOpenFile(
        this, chooseFileTitle(), QString(), documentFilter());
    if (path.isEmpty())
        return;
    // Like the photo, the path waits for a save before it is written.
    m_record.edit();
    m_record.fieldByName(QStringLiteral("SPATHCV")).setValue(path);
}

void CandidateWindow::viewCv()
{
    // Opens the path as the edit shows it, which may not be saved yet.
    ui::openDocument(m_context.services, m_cvFileEdit->text(), ui::DocumentKind::Documents, text("MSGARQNLOCA"));
}


void CandidateWindow::editExtraFields()
{
    // Values are written for a stored candidate only: a new or changed one is saved first, as
    // a page change saves it.
    if (!hasCandidate() || !saveBeforeLeaving())
        return;
    // The window loads the values by the stored candidate's key.
    CandidateDynamicInfoWindow values(m_context, this);
    values.LoadCandidate(m_record.fieldByName(QStringLiteral("DWCANDIDATO")).value().toInt());
    m_context.services.runModal(values);
}

void CandidateWindow::openList(const char* caption, const char* table, const char* key, const char* textColumn)
{
    CodeListEditor editor(m_context, this);
    editor.setCaption(text(caption));
    editor.OpenList(QString::fromLatin1(table), QString::fromLatin1(key), QString(), QString::fromLatin1(textColumn));
    m_context.services.runModal(editor);
    // The payment-form box lists a dataset, so that table is opened again and the box reloaded.
    // Every other list is read again by LoadList with the edited table and its text column; for
    // example the colour button reloads TCOR by SCOR.
    if (QString::fromLatin1(table) == QStringLiteral("TFORMARECEB")) {
        reopen(m_paymentForms);
        m_paymentFormCombo->reloadList();
    } else {
        LoadList(QString::fromLatin1(table), QString::fromLatin1(textColumn));
    }
}

// ---------------------------------------------------------------- printing

void CandidateWindow::printRecordCard()
{
    // Does nothing without a loaded candidate; the card is built from the candidate's key.
    if (!hasCandidate())
        return;
    CandidateCardReport card(m_context);
    card.setCandidateKey(m_record.fieldByName(QStringLiteral("DWCANDIDATO")).value().toInt());
    card.preview(this, m_context.services);
}

void CandidateWindow::showPersonData()
{
    if (!hasCandidate()) {
        m_context.services.showMessage(QCoreApplication::translate("persondata", "Localize primeiro o candidato cujos dados quer ver."));
        return;
    }
    // Refused while edits are pending, because the window may erase the candidate and read it
    // again.
    if (hasPendingEdit()) {
        m_context.services.showMessage(QCoreApplication::translate("persondata", "Grave ou cancele a alteração antes de ver os dados do titular."));
        return;
    }
    const int key = m_record.fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
    PersonDataWindow window(m_context, key, this);
    m_context.services.runModal(window);
    // After an erasure the candidate is read again, so the screen shows what is left.
    if (window.erased())
        showCandidateAgain(key);
}

void CandidateWindow::showCandidateAgain(int key)
{
    // His rows are gone, or left anonymised for his selection entries: shown as they are now.
    for (db::DataSet* set : std::initializer_list<db::DataSet*>{&m_schooling, &m_employment, &m_desiredFunctions, &m_evaluations, &m_record})
        set->close();
    SetCandidateKey(key);
    OpenCandidate();
}

void CandidateWindow::mergeDocument()
{
    if (!hasCandidate())
        return;
    DocumentMergeDialog dialog(m_context, this);
    // The dialog's candidate source is pointed at m_record, so the merge uses the loaded
    // candidate's row.
    dialog.candidatesSource()->setDataSet(&m_record);
    m_context.services.runModal(dialog);
}
