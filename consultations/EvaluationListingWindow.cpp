/*
 * Holds what the evaluation windows share: the criteria widgets feed buildWhere and
 * buildStatement, whose text, headed by the derived window's baseStatement, is set on m_result and
 * fetched. The grid and navigator read m_result through m_resultSource, and each move updates the
 * status bar. A derived window must call finishSetup from its own constructor, since that calls
 * the pure virtual gridColumns, which the base constructor cannot reach. Changing any criterion
 * closes the result, so rows on screen never outlive a change of criteria.
 */
#include "consultations/EvaluationListingWindow.h"

#include "core/DataModule.h"
#include "platform/i18n/ApplicationTranslations.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"
#include "search/SqlText.h"

#include "ui_EvaluationListingWindow.h"

#include <QStyle>

namespace {

const QString kCR = QStringLiteral("\r");

} // namespace

EvaluationListingWindow::EvaluationListingWindow(AppContext context, CandidateOpeners openers, const QString& formKey, QWidget* parent)
    : QDialog(parent), m_context(context), m_openers(std::move(openers)), m_ui(std::make_unique<Ui::EvaluationListingWindow>()),
      m_resultSource(new ui::DataSource(&m_result, this))
{
    m_ui->setupUi(this);
    setObjectName(formKey);
    // Fixes the criteria panel at its preferred height, so it keeps that height when the window is
    // resized.
    m_ui->criteriaPanel->setFixedHeight(m_ui->criteriaPanel->sizeHint().height());
    m_result.setObjectName(QStringLiteral("CdsConsulta"));
    m_resultSource->setObjectName(QStringLiteral("DsConsulta"));
    m_result.setConnection(&m_context.dataModule.connection);
    m_result.setTransaction(&m_context.dataModule.transaction);
    m_result.setParamCheck(false);  // values are written as literals, never as parameters
    // The type and result shown by their words (the evaluation type and result code tables).
    m_result.addLookupField(QStringLiteral("DescrTipoAvaliacao"), QStringLiteral("BYTIPO"),
                            {{1, i18n::codeText(QStringLiteral("Entrevista"))}, {2, i18n::codeText(QStringLiteral("Teste"))}}, 15);
    m_result.addLookupField(QStringLiteral("DescrResultadoAvaliacao"), QStringLiteral("BYRESULTADO"),
                            {{1, i18n::codeText(QStringLiteral("Aprovado"))}, {2, i18n::codeText(QStringLiteral("Reprovado"))}, {3, i18n::codeText(QStringLiteral("Reanalisar"))}},
                            15);
    // Each scroll of m_result rewrites the "n / total" status, so navigator moves and grid clicks
    // keep it current.
    m_result.afterScroll = [this](db::DataSet&) { showStatus(); };
    m_ui->evaluationGrid->setDataSource(m_resultSource);
    m_ui->evaluationGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->evaluationGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->evaluationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->navigator->setDataSource(m_resultSource);
    m_ui->navigator->firstButton()->setToolTip(QStringLiteral("Primeiro registro"));
    m_ui->navigator->priorButton()->setToolTip(QStringLiteral("Registro anterior"));
    m_ui->navigator->nextButton()->setToolTip(QString::fromUtf8("Próximo registro"));
    m_ui->navigator->lastButton()->setToolTip(QStringLiteral("Ultimo registro"));
    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {m_ui->runButton, QStyle::SP_MediaPlay},  {m_ui->openCandidateButton, QStyle::SP_FileDialogContentsView},
        {m_ui->printButton, QStyle::SP_FileDialogDetailedView}, {m_ui->deleteButton, QStyle::SP_TrashIcon},
        {m_ui->closeButton, QStyle::SP_DialogCloseButton}};
    for (auto [button, pixmap] : icons)
        button->setIcon(style()->standardIcon(pixmap));
    // Without a candidate opener the button stays disabled; openSelectedCandidate checks for the
    // opener again before using it.
    m_ui->openCandidateButton->setEnabled(bool(m_openers.openCandidate));
}

void EvaluationListingWindow::finishSetup()
{
    // Wraps a handler so it runs inside ui::guarded with the window's services; the Close button
    // is connected directly, without it.
    auto guard = [this](auto handler) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { handler(); }); };
    };
    connect(m_ui->runButton, &QToolButton::clicked, this, guard([this] { runConsultation(); }));
    connect(m_ui->openCandidateButton, &QToolButton::clicked, this, guard([this] { openSelectedCandidate(); }));
    connect(m_ui->printButton, &QToolButton::clicked, this, guard([this] { printResult(); }));
    connect(m_ui->closeButton, &QToolButton::clicked, this, &QDialog::reject);
    // Any edit to a date, or a change of type, result or sort, closes the result, so the listing
    // never shows rows for criteria no longer on screen.
    for (ui::DateEdit* e : {m_ui->firstDateEdit, m_ui->lastDateEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { discardResult(); });
    for (QComboBox* box : {m_ui->typeCombo, m_ui->resultCombo, m_ui->sortCombo})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { discardResult(); });
    // The empty listing shows its column titles before the first run, in the window's language.
    m_ui->evaluationGrid->setColumns(gridColumns());
    new i18n::Translator(this, m_context.languages);
}

EvaluationListingWindow::~EvaluationListingWindow() { m_result.close(); }

QString EvaluationListingWindow::constant(const char* name) const { return m_context.languages.constant(QString::fromLatin1(name)); }

std::optional<QString> EvaluationListingWindow::buildWhere() const
{
    const ui::DateEdit* first = m_ui->firstDateEdit;
    const ui::DateEdit* last = m_ui->lastDateEdit;
    // A date that is typed but unreadable makes the whole statement fail; a date in any other
    // non-valid state just drops the period.
    if (first->state() == ui::DateEdit::State::Invalid || last->state() == ui::DateEdit::State::Invalid)
        return std::nullopt;
    QStringList conditions;
    // The period applies only when both dates are valid; with one date alone no date condition is
    // written.
    if (first->state() == ui::DateEdit::State::Valid && last->state() == ui::DateEdit::State::Valid)
        conditions << QStringLiteral("b.DtAvaliacao between ") + sqltext::dateLiteral(first->date()) + QStringLiteral(" and ") +
                          sqltext::dateLiteral(last->date());
    // The combo index is written as the code, so index 0 means any type and the items must stay in
    // code order: index 2 gives "b.bytipo = 2", which is listed as Teste.
    if (const int type = m_ui->typeCombo->currentIndex(); type > 0)
        conditions << QStringLiteral("b.bytipo = ") + QString::number(type);
    if (const int result = m_ui->resultCombo->currentIndex(); result > 0)
        conditions << QStringLiteral("b.byresultado = ") + QString::number(result);
    // Conditions are joined by a line-broken "and": two give "A\r and \rB". None gives an empty
    // string, which buildStatement treats as no WHERE clause.
    return conditions.join(kCR + QStringLiteral(" and ") + kCR);
}

std::optional<QString> EvaluationListingWindow::buildStatement() const
{
    const std::optional<QString> where = buildWhere();
    if (!where)
        return std::nullopt;
    QString sql = baseStatement();
    if (!where->isEmpty())
        sql += kCR + QStringLiteral("WHERE") + kCR + *where;
    // Sort index 0 orders by name; every other index orders by evaluation date.
    sql += m_ui->sortCombo->currentIndex() == 0 ? kCR + QStringLiteral("ORDER BY a.sNome") : kCR + QStringLiteral("ORDER BY b.DtAvaliacao");
    return sql;
}

void EvaluationListingWindow::runConsultation()
{
    m_ui->statusBar->clearMessage();
    // The old statement is cleared before the new one is built, so after a date error the dataset
    // is closed and holds nothing from an earlier run.
    m_result.close();
    m_result.setSelectSql(QStringList{});
    const std::optional<QString> sql = buildStatement();
    if (!sql) {
        m_context.services.showError(constant("ERRDTINVALI"));
        return;
    }
    m_result.setSelectSql(*sql);
    m_result.open();
    // All rows are fetched before the status is shown, so its total is the count of the whole
    // result.
    m_result.fetchAll();
    m_ui->evaluationGrid->setColumns(gridColumns());
    // The titles in the interface's language: the grid was given its columns again.
    i18n::Translator::retranslateWindow(this);
    showStatus();
}

void EvaluationListingWindow::showStatus()
{
    if (!m_result.isActive())
        return;
    // recNo is zero-based: on the third of ten rows the status reads "3 / 10".
    m_ui->statusBar->showMessage(QString::number(m_result.recNo() + 1) + QStringLiteral(" / ") +
                                  QString::number(m_result.recordCount()));
}

QString EvaluationListingWindow::statusText() const { return m_ui->statusBar->currentMessage(); }

void EvaluationListingWindow::discardResult()
{
    m_ui->statusBar->clearMessage();
    m_result.close();
}

void EvaluationListingWindow::openSelectedCandidate()
{
    // Does nothing without an open, non-empty result or an opener; otherwise the current row's
    // DWCandidato goes to the opener.
    if (!m_result.isActive() || m_result.isEmpty() || !m_openers.openCandidate)
        return;
    m_openers.openCandidate(this, m_result.fieldByName(QStringLiteral("DWCandidato")).asInteger());
}
