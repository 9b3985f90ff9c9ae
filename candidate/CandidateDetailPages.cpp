/*
 * Builds and drives the five detail tabs of the candidate window: schooling, employment, desired
 * functions, tests and selection processes. Each tab gets a DetailPage linked to the window's
 * candidate source, a grid with fixed columns, and three actions whose handlers run through
 * guarded, so an exception becomes an operator message. Add and edit run a modal dialog for the
 * stored candidate, and a Finally guard then always rereads the detail table and moves back to the
 * saved or original key. Deletes ask for confirmation and commit at once. The class works directly
 * on CandidateWindow's tables and sources, and the lookup fields must exist before the pages are
 * built.
 */
#include "candidate/CandidateDetailPages.h"
#include "maintenance/ReadOnlyControls.h"

#include "candidate/CandidateWindow.h"
#include "candidatedetails/DesiredFunctionDialog.h"
#include "candidatedetails/EmploymentDialog.h"
#include "candidatedetails/EvaluationDialog.h"
#include "candidatedetails/SchoolingDialog.h"
#include "core/DataModule.h"
#include "merge/DocumentMergeDialog.h"
#include "platform/db/Field.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DetailPage.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"
#include "vacancies/SelectionProcessDialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace {

// UTF-8 is used for the accented texts; fromLatin1 is used for the plain ASCII object and column
// names.
QString str(const char* utf8) { return QString::fromUtf8(utf8); }

/// Runs the clean-up when the scope ends, also when an error leaves it.
template <typename F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
// This deduction guide lets Finally refresh{[&] {...}} take the lambda's own type. Because refresh
// is declared before the dialog, the dialog is destroyed first and the refresh runs last, also
// when runModal throws.
template <typename F>
Finally(F) -> Finally<F>;

/// A detail dialog begins its row with its own Adicionar, which sets the dialog's defaults; the
/// row belongs to the candidate of the window.
void beginNewRow(RecordWindow& dialog, const QVariant& candidate)
{
    // The table is opened first so that the dialog's Adicionar can append a row. DWCANDIDATO is
    // written only if that action actually left the set in Insert; otherwise nothing is touched.
    dialog.dataSet().open();
    dialog.action(QStringLiteral("actAdicionar"))->trigger();
    if (dialog.dataSet().state() == db::DataSet::State::Insert)
        dialog.dataSet().fieldByName(QStringLiteral("DWCANDIDATO")).setValue(candidate);
}

// Edit and delete need a current row; an inactive or empty table has none.
bool hasCurrentRow(const db::DataSet& table) { return table.isActive() && !table.isEmpty(); }

// The values come in the order of keyFields, so the returned list lines up with the field list
// that refreshAt joins for locate.
QVariantList currentKey(db::DataSet& table, const QStringList& keyFields)
{
    QVariantList key;
    for (const QString& field : keyFields)
        key << table.fieldByName(field).value();
    return key;
}

// These are the composite keys used to find a row again: company name then entry date, and
// evaluation type then date. The edit handlers read key[0] and key[1] in this order.
const QStringList kEmploymentKey{QStringLiteral("SNOMEEMPRESA"), QStringLiteral("DTENTRADA")};
const QStringList kEvaluationKey{QStringLiteral("BYTIPO"), QStringLiteral("DTAVALIACAO")};

} // namespace

// Lookup fields are added before the pages, so grid columns such as DescrGrau and NomeCurso name
// fields that already exist when the columns are set.
CandidateDetailPages::CandidateDetailPages(CandidateWindow& window, AppContext context)
    : QObject(&window), m_window(window), m_context(context)
{
    setObjectName(QStringLiteral("CandidateDetailPages"));
    addLookupFields();
    buildPages();
}

// Tab indexes 2 to 6 map to m_pages[0] to m_pages[4]; for example, page(5) is the tests page
// m_pages[3]. Any other index gives nullptr.
ui::DetailPage* CandidateDetailPages::page(int index) const { return index >= 2 && index <= 6 ? m_pages[index - 2] : nullptr; }

void CandidateDetailPages::guarded(const std::function<void()>& handler)
{
    ui::DataSource* source = m_window.dataSource();
    // The data source is taken when the call is made, and its operatorMessage turns the caught
    // exception into the text shown to the operator.
    ui::guarded(m_context.services, handler, [source](const std::exception& e) { return source->operatorMessage(e); });
}

void CandidateDetailPages::addLookupFields()
{
    // Each call gives a detail table a display field that finds its text in one of the window's
    // reference tables through a key column. The pre-test table is used twice on WPRETESTE, once
    // for its description and once for the file path that mergeTestTemplate reads as PathArqTeste.
    CandidateWindow& w = m_window;
    w.m_schooling.addLookupField(QStringLiteral("DescrGrau"), QStringLiteral("BYGRAUINSTRUCAO"), &w.m_grades,
                                QStringLiteral("DWGrauInstrucao"), QStringLiteral("SDescrGrau"), 15);
    w.m_schooling.addLookupField(QStringLiteral("DescrSituacao"), QStringLiteral("BYSITUACAO"), &w.m_schoolingStatuses,
                                QStringLiteral("DWSituacao"), QStringLiteral("SDescrSituacao"), 15);
    w.m_schooling.addLookupField(QStringLiteral("NomeCurso"), QStringLiteral("DWCURSO"), &w.m_courses, QStringLiteral("DWCURSOS"),
                                QStringLiteral("SNOMECURSO"), 30);
    w.m_employment.addLookupField(QStringLiteral("DescrMotivSaida"), QStringLiteral("BYMOTIVOSAIDA"), &w.m_leavingReasons,
                                     QStringLiteral("DWMotivoSaida"), QStringLiteral("SDescrMotivo"), 25);
    w.m_desiredFunctions.addLookupField(QStringLiteral("DESCRFUNCAO"), QStringLiteral("WFUNCAO"), &w.m_functions, QStringLiteral("WFUNCAO"),
                                   QStringLiteral("SDESCRFUNCAO"), 50);
    w.m_evaluations.addLookupField(QStringLiteral("DescrTipoAvaliac"), QStringLiteral("BYTIPO"), &w.m_evaluationTypes,
                                  QStringLiteral("BYTIPO"), QStringLiteral("SDESCRTIPO"), 15);
    w.m_evaluations.addLookupField(QStringLiteral("DescrResultado"), QStringLiteral("BYRESULTADO"), &w.m_evaluationResults,
                                  QStringLiteral("BYRESULTADO"), QStringLiteral("DescrResultado"), 15);
    w.m_evaluations.addLookupField(QStringLiteral("DescrPreTeste"), QStringLiteral("WPRETESTE"), &w.m_preTests, QStringLiteral("WPRETESTE"),
                                  QStringLiteral("SDESCRPRETESE"), 50);
    w.m_evaluations.addLookupField(QStringLiteral("PathArqTeste"), QStringLiteral("WPRETESTE"), &w.m_preTests, QStringLiteral("WPRETESTE"),
                                  QStringLiteral("SPATHARQUIVO"), 40);
}

// The action is parented to the window and added to it. Its icon depends on the name prefix,
// compared case-insensitively: ActAdd gives a new-folder icon (actAddProcSelet matches too),
// ActEdit gives a contents icon, and anything else, such as ActDel, gives the trash icon. A null
// hint leaves the action without a tooltip.
QAction* CandidateDetailPages::newAction(const char* name, const char* category, const char* hint, void (CandidateDetailPages::*handler)())
{
    auto* a = new QAction(&m_window);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("category", QString::fromLatin1(category));
    if (hint)
        a->setToolTip(str(hint));
    const QString n = QString::fromLatin1(name);
    const QStyle::StandardPixmap icon = n.startsWith(QStringLiteral("ActAdd"), Qt::CaseInsensitive) ? QStyle::SP_FileDialogNewFolder
                                        : n.startsWith(QStringLiteral("ActEdit"), Qt::CaseInsensitive) ? QStyle::SP_FileDialogContentsView
                                                                                                       : QStyle::SP_TrashIcon;
    a->setIcon(m_window.style()->standardIcon(icon));
    m_window.addAction(a);
    // The member-function pointer is called inside guarded, so every page action reports its
    // errors the same way.
    connect(a, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    return a;
}

void CandidateDetailPages::buildPages()
{
    using Column = ui::DataSetModel::Column;
    CandidateWindow& w = m_window;
    struct DetailPageDefinition {
        const char* tab;
        ui::DataSource* source;
        ui::DetailPage::Names names;
        QList<Column> columns;
        const char* actions[3];
        const char* category;
        void (CandidateDetailPages::*handlers[3])();
    };
    const auto names = [](const char* code, const char* name, const char* nav, const char* a, const char* e, const char* d, const char* grid) {
        return ui::DetailPage::Names{QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(nav), QString::fromLatin1(a),
                                     QString::fromLatin1(e), QString::fromLatin1(d), QString::fromLatin1(grid)};
    };
    // The columns' widths add up to what the window shows at its designed size: every column,
    // the last one too, is in sight without scrolling.
    const DetailPageDefinition definitions[] = {
        {"schoolingPage", w.m_schoolingSource,
         names("schoolingCandidateCode", "schoolingCandidateName", "schoolingNavigator",
               "addSchoolingButton", "editSchoolingButton", "deleteSchoolingButton", "schoolingGrid"),
         {{QStringLiteral("SENTIDADE"), QStringLiteral("Entidade"), 36},
          {QStringLiteral("DTINICIO"), QStringLiteral("Data Inicio"), 11},
          {QStringLiteral("DTTERMINO"), QStringLiteral("Data Fim"), 11},
          {QStringLiteral("SCARGAHORARIA"), QStringLiteral("Carga Horaria"), 13},
          {QStringLiteral("DescrGrau"), QStringLiteral("Grau"), 15},
          {QStringLiteral("DescrSituacao"), QStringLiteral("Situacao"), 15},
          {QStringLiteral("NomeCurso"), QStringLiteral("Nome Curso"), 30}},
         {"ActAddFormacaoEscolar", "ActEditFormacaoEscolar", "ActDelFormacaoEscolar"},
         "Escolar",
         {&CandidateDetailPages::addSchooling, &CandidateDetailPages::editSchooling,
          &CandidateDetailPages::deleteSchooling}},
        {"employmentPage", w.m_employmentSource,
         names("employmentCandidateCode", "employmentCandidateName", "employmentNavigator",
               "addEmploymentButton", "editEmploymentButton", "deleteEmploymentButton", "employmentGrid"),
         {{QStringLiteral("SNOMEEMPRESA"), QStringLiteral("Empresa"), 50},
          {QStringLiteral("DTENTRADA"), QStringLiteral("Data Inicio"), 11},
          {QStringLiteral("DTSAIDA"), QStringLiteral("Data Saida"), 11},
          {QStringLiteral("SCARGO"), QStringLiteral("Cargo"), 30},
          {QStringLiteral("DescrMotivSaida"), QStringLiteral("Motivo Saida"), 25}},
         {"ActAddEspProfissional", "ActEditEspProfissional", "ActDelEspProfissional"},
         "Profissional",
         {&CandidateDetailPages::addEmployment, &CandidateDetailPages::editEmployment,
          &CandidateDetailPages::deleteEmployment}},
        {"functionsPage", w.m_desiredFunctionsSource,
         names("functionsCandidateCode", "functionsCandidateName", "functionsNavigator",
               "addFunctionButton", "editFunctionButton", "deleteFunctionButton", "functionsGrid"),
         {{QStringLiteral("DESCRFUNCAO"), QStringLiteral("Funcao"), 50}},
         {"ActAddFuncaoPretendida", "ActEditFuncaoPretendida", "ActDelFuncaoPretendida"},
         "Funcao",
         {&CandidateDetailPages::addDesiredFunction, &CandidateDetailPages::editDesiredFunction,
          &CandidateDetailPages::deleteDesiredFunction}},
        {"evaluationsPage", w.m_evaluationsSource,
         names("evaluationsCandidateCode", "evaluationsCandidateName", "evaluationsNavigator",
               "addEvaluationButton", "editEvaluationButton", "deleteEvaluationButton", "evaluationsGrid"),
         {{QStringLiteral("DTAVALIACAO"), QStringLiteral("Data Avaliacao"), 14},
          {QStringLiteral("MAVALIACAO"), QStringLiteral("Avaliacao"), 30},
          {QStringLiteral("DescrTipoAvaliac"), QStringLiteral("Tipo Avaliac"), 15},
          {QStringLiteral("DescrResultado"), QStringLiteral("Resultado"), 12},
          {QStringLiteral("DescrPreTeste"), QStringLiteral("PreTeste"), 27},
          {QStringLiteral("PathArqTeste"), QStringLiteral("Arq Teste"), 27}},
         {"ActAddTeste", "ActEditTeste", "ActDelTeste"},
         "Teste",
         {&CandidateDetailPages::addEvaluation, &CandidateDetailPages::editEvaluation, &CandidateDetailPages::deleteEvaluation}},
        {"selectionPage", w.m_selectionProcessesSource,
         names("selectionCandidateCode", "selectionCandidateName", "selectionNavigator",
               "addSelectionButton", "editSelectionButton", "deleteSelectionButton", "selectionGrid"),
         {{QStringLiteral("VAGA"), QStringLiteral("Vaga")},
          {QStringLiteral("TITULO"), QStringLiteral("Titulo"), 50},
          {QStringLiteral("DATA_SELECAO"), str("Data Seleção"), 12},
          {QStringLiteral("STATUS"), QStringLiteral("Status")}},
         {"actAddProcSelet", "actEditProcSelet", "actDelProcSelet"},
         "",
         {&CandidateDetailPages::addSelectionProcess, &CandidateDetailPages::editSelectionProcess,
          &CandidateDetailPages::deleteSelectionProcess}},
    };
    // The language files key the grids by their earlier names.
    const char* gridLanguageKeys[5] = {"DBGrid1", "DBGrid2", "DBGrid3", "DBGrid4", "DBGrid5"};
    const char* hints[3] = {"Inserir Novo Registro", "Alterar Registro Selecionado", "Apagar Registro Selecionado"};
    // Index 4 is the selection-process page. It gets no hints and no edit on double click. Every
    // tab is found by object name and must already have a layout, because both are used without a
    // check.
    for (int i = 0; i < 5; ++i) {
        const DetailPageDefinition& s = definitions[i];
        const bool selection = i == 4;
        auto* tab = w.findChild<QWidget*>(QString::fromLatin1(s.tab));
        auto* page = new ui::DetailPage(tab);
        tab->layout()->setContentsMargins(0, 0, 0, 0);
        tab->layout()->addWidget(page);
        page->setNames(s.names);
        // Every page follows the window's candidate through DWCANDIDATO and shows SNOME beside the
        // code.
        page->setMaster(w.dataSource(), QStringLiteral("DWCANDIDATO"), QStringLiteral("SNOME"));
        page->setDetail(s.source);
        page->grid()->setColumns(s.columns);
        page->grid()->setProperty("languageKey", QString::fromLatin1(gridLanguageKeys[i]));
        QAction* pageActions[3];
        for (int a = 0; a < 3; ++a)
            pageActions[a] = newAction(s.actions[a], s.category, selection ? nullptr : hints[a], s.handlers[a]);
        page->setActions(pageActions[0], pageActions[1], pageActions[2]);
        keepWritingOff(m_context, &w, {pageActions[0], pageActions[1], pageActions[2]});
        page->setEditOnDoubleClick(!selection);
        ui::DBNavigator* nav = page->navigator();
        nav->firstButton()->setToolTip(QStringLiteral("Primeiro registro"));
        nav->priorButton()->setToolTip(QStringLiteral("Registro anterior"));
        nav->nextButton()->setToolTip(str("Próximo registro"));
        nav->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));
        m_pages[i] = page;
    }
    if (auto* grid = m_pages[4]->grid()) {
        // Page 6 keeps the grid's defaults: cells may be chosen one by one.
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    }

    // Page 5: the merge with a test template beside the actions, the evaluation text under the grid.
    ui::DetailPage* tests = m_pages[3];
    // The merge button is added to the layout that holds the tests page's delete button, so it
    // appears after the three actions.
    auto* merge = new QToolButton(tests);
    merge->setObjectName(QStringLiteral("testMergeButton"));
    merge->setProperty("languageKey", QStringLiteral("SpeedButton13"));
    merge->setAutoRaise(true);
    merge->setIcon(w.style()->standardIcon(QStyle::SP_FileLinkIcon));
    merge->setToolTip(QStringLiteral("Mescla os dados deste candidato\ncom um arquivo de teste"));
    tests->deleteButton()->parentWidget()->layout()->addWidget(merge);
    connect(merge, &QToolButton::clicked, this, [this] { mergeTestTemplate(); });
    // The grid is held at 87 px, and the stretch factor set at the end of this method gives the
    // footer with the evaluation text all the remaining height.
    tests->grid()->setFixedHeight(87);
    auto* label = new QLabel(str("Avaliação"), tests->footer());
    label->setObjectName(QStringLiteral("lbAvaliacao"));
    m_evaluationMemo = new ui::DBMemo(tests->footer());
    m_evaluationMemo->setObjectName(QStringLiteral("evaluationMemo"));
    // The memo only shows MAVALIACAO for the current evaluation row; the text is changed through
    // the evaluation dialog.
    m_evaluationMemo->setReadOnly(true);
    m_evaluationMemo->setDataSource(w.m_evaluationsSource);
    m_evaluationMemo->setDataField(QStringLiteral("MAVALIACAO"));
    tests->footer()->layout()->addWidget(label);
    tests->footer()->layout()->addWidget(m_evaluationMemo);
    tests->footer()->show();
    static_cast<QBoxLayout*>(tests->layout())->setStretchFactor(tests->footer(), 1);
}

// Returns null when the candidate set is closed, empty or still in Insert. A candidate that has
// not been saved has no stored key for detail rows, and every handler returns early on null.
QVariant CandidateDetailPages::storedCandidate() const
{
    db::DataSet& c = m_window.dataSet();
    if (!c.isActive() || c.isEmpty() || c.state() == db::DataSet::State::Insert)
        return {};
    return c.fieldByName(QStringLiteral("DWCANDIDATO")).value();
}

// Closing and opening rereads the table. The key fields are joined with ';', giving for example
// SNOMEEMPRESA;DTENTRADA with a two-value key. An empty key or a null first value, as after a
// cancelled add, skips locate and leaves the cursor where open put it.
void CandidateDetailPages::refreshAt(db::Table& table, const QStringList& keyFields, const QVariantList& key)
{
    table.close();
    table.open();
    if (!key.isEmpty() && !key.first().isNull())
        table.locate(keyFields.join(QLatin1Char(';')), key);
    m_window.showLastChange();
}

void CandidateDetailPages::deleteCurrentRow(db::Table& table)
{
    // Nothing happens without a saved candidate and a current row, and also when the operator
    // answers anything other than Yes.
    if (storedCandidate().isNull() || !hasCurrentRow(table))
        return;
    if (m_context.services.ask(m_context.languages.constant(QStringLiteral("MSGCONFEXCL")), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // Committed at once: a later Cancelar elsewhere in the window must not bring the row back.
    m_context.dataModule.transaction.ensureStarted();
    // ensureStarted comes before the delete, and commitRetaining commits while keeping the
    // transaction open for the window's other data sets.
    table.deleteRecord();
    m_context.dataModule.transaction.commitRetaining();
    m_window.showLastChange();
}

// ---------------------------------------------------------------- schooling

void CandidateDetailPages::addSchooling()
{
    const QVariant candidate = storedCandidate();
    if (candidate.isNull())
        return;
    // added stays null unless the dialog returns a counter. The lambda captures it by reference,
    // so the value assigned after runModal is the one the refresh locates.
    QVariant added;
    Finally refresh{[&] {
        // The courses table is reread before the schooling table, so the NomeCurso lookup resolves
        // against its current rows.
        m_window.m_courses.close();
        m_window.m_courses.open();
        refreshAt(m_window.m_schooling, {QStringLiteral("DWCONTADOR")}, {added});
    }};
    SchoolingDialog dialog(m_context, candidate.toInt(), &m_window);
    beginNewRow(dialog, candidate);
    m_context.services.runModal(dialog);
    added = dialog.savedCounter();
}

void CandidateDetailPages::editSchooling()
{
    const QVariant candidate = storedCandidate();
    db::Table& t = m_window.m_schooling;
    if (candidate.isNull() || !hasCurrentRow(t))
        return;
    // The original counter is restored unless the dialog reports a saved counter, in which case
    // the cursor moves to that one.
    QVariant counter = t.fieldByName(QStringLiteral("DWCONTADOR")).value();
    Finally refresh{[&] { refreshAt(t, {QStringLiteral("DWCONTADOR")}, {counter}); }};
    SchoolingDialog dialog(m_context, candidate.toInt(), &m_window);
    // The dialog's data set is keyed by candidate and counter before it is opened, so it opens on
    // this row.
    dialog.SetRecordKey(candidate.toInt(), counter.toInt());
    dialog.dataSet().open();
    m_context.services.runModal(dialog);
    if (!dialog.savedCounter().isNull())
        counter = dialog.savedCounter();
}

void CandidateDetailPages::deleteSchooling() { deleteCurrentRow(m_window.m_schooling); }

// ---------------------------------------------------------------- employment

void CandidateDetailPages::addEmployment()
{
    const QVariant candidate = storedCandidate();
    if (candidate.isNull())
        return;
    QVariantList added;
    // A cancelled add leaves added empty, so refreshAt reopens the table without locating.
    Finally refresh{[&] { refreshAt(m_window.m_employment, kEmploymentKey, added); }};
    EmploymentDialog dialog(m_context, candidate.toInt(), &m_window);
    beginNewRow(dialog, candidate);
    m_context.services.runModal(dialog);
    added = dialog.savedKey();
}

void CandidateDetailPages::editEmployment()
{
    const QVariant candidate = storedCandidate();
    db::Table& t = m_window.m_employment;
    if (candidate.isNull() || !hasCurrentRow(t))
        return;
    QVariantList key = currentKey(t, kEmploymentKey);
    Finally refresh{[&] { refreshAt(t, kEmploymentKey, key); }};
    EmploymentDialog dialog(m_context, candidate.toInt(), &m_window);
    // key[0] is the company name and key[1] the entry date, in kEmploymentKey order.
    dialog.SetRecordKey(candidate.toInt(), key[0].toString(), key[1].toDate());
    dialog.dataSet().open();
    m_context.services.runModal(dialog);
    if (!dialog.savedKey().isEmpty())
        key = dialog.savedKey();
}

void CandidateDetailPages::deleteEmployment() { deleteCurrentRow(m_window.m_employment); }

// ---------------------------------------------------------------- desired functions

void CandidateDetailPages::addDesiredFunction()
{
    const QVariant candidate = storedCandidate();
    if (candidate.isNull())
        return;
    QVariant added;
    Finally refresh{[&] {
        // The functions table is reread first, so the DESCRFUNCAO lookup on the desired-functions
        // table sees its current rows.
        m_window.m_functions.close();
        m_window.m_functions.open();
        refreshAt(m_window.m_desiredFunctions, {QStringLiteral("WFUNCAO")}, {added});
    }};
    DesiredFunctionDialog dialog(m_context, candidate.toInt(), &m_window);
    beginNewRow(dialog, candidate);
    m_context.services.runModal(dialog);
    added = dialog.savedFunction();
}

void CandidateDetailPages::editDesiredFunction()
{
    const QVariant candidate = storedCandidate();
    db::Table& t = m_window.m_desiredFunctions;
    if (candidate.isNull() || !hasCurrentRow(t))
        return;
    QVariant function = t.fieldByName(QStringLiteral("WFUNCAO")).value();
    Finally refresh{[&] { refreshAt(t, {QStringLiteral("WFUNCAO")}, {function}); }};
    DesiredFunctionDialog dialog(m_context, candidate.toInt(), &m_window);
    dialog.SetRecordKey(candidate.toInt(), function.toInt());
    dialog.dataSet().open();
    m_context.services.runModal(dialog);
    // The key moves to the saved function only when the dialog reports one; otherwise the row that
    // was edited is found again.
    if (!dialog.savedFunction().isNull())
        function = dialog.savedFunction();
}

void CandidateDetailPages::deleteDesiredFunction() { deleteCurrentRow(m_window.m_desiredFunctions); }

// ---------------------------------------------------------------- tests and interviews

void CandidateDetailPages::addEvaluation()
{
    const QVariant candidate = storedCandidate();
    if (candidate.isNull())
        return;
    QVariantList added;
    Finally refresh{[&] { refreshAt(m_window.m_evaluations, kEvaluationKey, added); }};
    EvaluationDialog dialog(m_context, candidate.toInt(), &m_window);
    beginNewRow(dialog, candidate);
    m_context.services.runModal(dialog);
    added = dialog.savedKey();
}

void CandidateDetailPages::editEvaluation()
{
    const QVariant candidate = storedCandidate();
    db::Table& t = m_window.m_evaluations;
    if (candidate.isNull() || !hasCurrentRow(t))
        return;
    QVariantList key = currentKey(t, kEvaluationKey);
    Finally refresh{[&] { refreshAt(t, kEvaluationKey, key); }};
    EvaluationDialog dialog(m_context, candidate.toInt(), &m_window);
    // key[0] is the evaluation type, read as an integer, and key[1] the evaluation date, in
    // kEvaluationKey order.
    dialog.SetRecordKey(candidate.toInt(), key[0].toInt(), key[1].toDate());
    dialog.dataSet().open();
    m_context.services.runModal(dialog);
    if (!dialog.savedKey().isEmpty())
        key = dialog.savedKey();
}

void CandidateDetailPages::deleteEvaluation() { deleteCurrentRow(m_window.m_evaluations); }

// ---------------------------------------------------------------- selection processes

void CandidateDetailPages::reopenSelectionProcesses()
{
    // The query is always closed but reopened only for a stored candidate, so an unsaved or
    // missing candidate leaves the selection grid empty.
    db::DataSet& q = m_window.m_selectionProcesses;
    q.close();
    if (!storedCandidate().isNull()) {
        q.paramByName(QStringLiteral("DWCANDIDATO")).setValue(storedCandidate());
        q.open();
    }
}

void CandidateDetailPages::addSelectionProcess()
{
    const QVariant candidate = storedCandidate();
    if (candidate.isNull())
        return;
    // No key is kept after an add, so after the reopen the cursor stays where the query opens.
    Finally refresh{[&] { reopenSelectionProcesses(); }};
    SelectionProcessDialog dialog(m_context, &m_window);
    dialog.prepareAdd(candidate.toInt());
    m_context.services.runModal(dialog);
}

void CandidateDetailPages::editSelectionProcess()
{
    const QVariant candidate = storedCandidate();
    db::DataSet& q = m_window.m_selectionProcesses;
    if (candidate.isNull() || !hasCurrentRow(q))
        return;
    // The vacancy is read before the dialog runs, so the refresh can locate the same VAGA row
    // after reopening.
    const int vacancy = q.fieldByName(QStringLiteral("VAGA")).asInteger();
    Finally refresh{[&] {
        reopenSelectionProcesses();
        q.locate(QStringLiteral("VAGA"), {vacancy});
    }};
    SelectionProcessDialog dialog(m_context, &m_window);
    dialog.prepareEdit(candidate.toInt(), vacancy);
    m_context.services.runModal(dialog);
}

void CandidateDetailPages::deleteSelectionProcess()
{
    const QVariant candidate = storedCandidate();
    db::DataSet& q = m_window.m_selectionProcesses;
    if (candidate.isNull() || !hasCurrentRow(q))
        return;
    const int vacancy = q.fieldByName(QStringLiteral("VAGA")).asInteger();
    Finally refresh{[&] { reopenSelectionProcesses(); }};
    // No modal dialog is shown here: deleteEntry is called directly, and the list is reread once
    // the guard runs.
    SelectionProcessDialog dialog(m_context, &m_window);
    dialog.deleteEntry(candidate.toInt(), vacancy);
}

// ---------------------------------------------------------------- merge with a test template

void CandidateDetailPages::mergeTestTemplate()
{
    // A failure here is shown: a merge that silently does not open leaves the operator guessing.
    guarded([this] {
        DocumentMergeDialog dialog(m_context, &m_window);
        // The merge dialog reads its candidate from the window's own data set, so the current
        // candidate is the one merged.
        dialog.candidatesSource()->setDataSet(&m_window.dataSet());
        dialog.setWindowTitle(m_context.languages.constant(QStringLiteral("TXTMESCTEST")));
        dialog.lbArqModelo()->setText(m_context.languages.constant(QStringLiteral("TXTARQMODTE")));
        dialog.setFormStorageActive(false);
        // The template path is prefilled from the current evaluation's PathArqTeste. It is empty
        // when there are no evaluations and left as the dialog set it when the table is closed.
        if (m_window.m_evaluations.isActive())
            dialog.fneArqModelo()->setText(m_window.m_evaluations.isEmpty()
                                               ? QString()
                                               : m_window.m_evaluations.fieldByName(QStringLiteral("PathArqTeste")).asString());
        m_context.services.runModal(dialog);
    });
}
