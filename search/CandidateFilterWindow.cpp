/*
 * Runs the advanced candidate filter dialog. The form's combos collect a field, an operator and a
 * value; appendEditedCondition checks them and adds them to a CandidateFilter. BuildSql then turns
 * those conditions, plus the checked items of candidateColumnList, into the statement that
 * m_result opens. The field catalogue and the condition list are only created on first show
 * (showEvent → prepareConditions → LoadFieldCombo), so the handlers that dereference m_conditions
 * expect the window to have been shown. Conditions point at the catalogue's FilterableField
 * objects, so the catalogue must outlive them. Result actions read DWCandidato from m_result's
 * current row, a column BuildSql always selects.
 */
#include "search/CandidateFilterWindow.h"

#include "core/DataModule.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"
#include "search/FilterModel.h"
#include "search/HtmlListing.h"
#include "search/VacancyLink.h"
#include "maintenance/ReadOnlyControls.h"

#include "ui_CandidateFilterWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QCollator>
#include <QLocale>
#include <QStyle>
#include <QValidator>

#include <algorithm>

namespace {

/// Keeps a help text box as tall as its text, in any language and at any width: every line
/// shows. Refitted when the text changes and when the box is resized (wrapping changes).
class FitHeightToText final : public QObject {
public:
    // Parented to the memo, so the helper is deleted together with it. The first fit runs at once
    // so the box starts at its text's height.
    explicit FitHeightToText(QPlainTextEdit* memo) : QObject(memo), m_memo(memo)
    {
        memo->installEventFilter(this);
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

protected:
    // The fit is queued because the document layout has not yet rewrapped when Resize or Show
    // arrives. Returning false lets the memo handle every event as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void fit()
    {
        // For a plain text edit the layout reports its height in lines, not pixels; an empty text
        // still counts as one line.
        const int lines = std::max(1, int(m_memo->document()->documentLayout()->documentSize().height()));
        const int margins = int(2 * m_memo->document()->documentMargin()) + 2 * m_memo->frameWidth();
        // Half a line to spare: the box rounds its visible lines down.
        const int height = lines * m_memo->fontMetrics().lineSpacing() + margins + m_memo->fontMetrics().lineSpacing() / 2;
        // setFixedHeight raises a Resize, which queues another fit. That fit finds the same height
        // and stops here, so there is no endless loop.
        if (m_memo->height() != height)
            m_memo->setFixedHeight(height);
    }
    QPlainTextEdit* m_memo;
};

/// The order a person expects in a list of Portuguese names, whatever the machine's locale: "Área"
/// among the A's, case ignored (the C locale would put accented letters after Z).
QCollator textOrder()
{
    // Built on every call; the callers build one collator per sort and reuse it in the comparator.
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

/// The candidate columns the operator may show: caption constant, column, checked at start.
struct ShownColumn {
    const char* caption;
    const char* column;
    bool checked;
};
// The list order here is the order of the column list in the window and of the select list
// BuildSql writes.
constexpr ShownColumn kColumns[] = {
    {"TXTNOME____", "SNOME", true},          {"TXTDTNASCIM", "DTDATANASC", false},
    {"TXTSEXO____", "BYSEXO", false},        {"TXTESTCIVIL", "BYESTCIVIL", false},
    {"TXTENDERECO", "SENDERECO", false},     {"TXTBAIRRO__", "SBAIRRO", false},
    {"TXTCIDADE__", "SCIDADE", true},        {"TXTESTADO__", "SUF", true},
    {"TXTCEP_____", "SCEP", false},          {"TXTDDD1____", "SDDD1", true},
    {"TXTFONE1___", "SFONE1", true},         {"TXTDDD2____", "SDDD2", true},
    {"TXTFONE2___", "SFONE2", true},         {"TXTRECADO__", "SPESSOARECADO", true},
    {"TXTEMAIL___", "SEMAIL", true},         {"TXTINFCOMPL", "SINFCOMPL", false},
    {"TXTCOMPETEN", "MCOMPETENCIA", false},  {"TXTCPF_____", "SCPF", false},
    {"TXTCATEGCNH", "BYCATEGHABILIT", false},
};

// The role that holds the language-independent code of a combo or list item.
// QComboBox::addItem(text, data) stores its data in this same role, so currentData() reads it as
// well.
constexpr int kCodeRole = Qt::UserRole;

/// Turns what is typed into upper case, as the value edit of a text field does.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Every input is accepted. The text is only rewritten in upper case, so a typed value never
    // gets stuck as invalid.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

CandidateFilterWindow::CandidateFilterWindow(AppContext context, CandidateOpeners openers, QWidget* parent)
    : QDialog(parent), m_context(context), m_openers(std::move(openers)), m_ui(std::make_unique<Ui::CandidateFilterWindow>()),
      m_resultSource(new ui::DataSource(&m_result, this))
{
    // The help memos, the grids and the combos used below all come from the generated form, so
    // setupUi must run first.
    m_ui->setupUi(this);
    for (QPlainTextEdit* help : {m_ui->fieldsHelpMemo, m_ui->conditionsHelpMemo, m_ui->resultHelpMemo})
        new FitHeightToText(help);
    m_result.setObjectName(QStringLiteral("qResultado"));
    m_resultSource->setObjectName(QStringLiteral("dsqResultado"));
    m_result.setConnection(&m_context.dataModule.connection);
    m_result.setTransaction(&m_context.dataModule.transaction);
    // BuildSql writes every value into the statement text, so the dataset must not look for
    // parameters in it.
    m_result.setParamCheck(false);  // the statement has no parameters; values are literals
    m_ui->resultGrid->setDataSource(m_resultSource);
    m_ui->pages->tabBar()->setMinimumHeight(40);
    m_ui->pages->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; height: 40px; }"));

    // Codes stay behind the texts the operator sees: the statement never depends on a language.
    const char* ops[] = {"=", ">", "<", ">=", "<=", "Como"};
    // Codes are attached by position: the form's six operator items must follow this order, which
    // is also the order of CandidateFilter::Operators.
    for (int i = 0; i < 6; ++i)
        m_ui->operatorCombo->setItemData(i, QString::fromLatin1(ops[i]), kCodeRole);
    // No operator is preselected; appendEditedCondition refuses a condition while the operator
    // code is empty.
    m_ui->operatorCombo->setCurrentIndex(-1);
    m_ui->connectorCombo->setItemData(0, CandidateFilter::ConnectorAnd, kCodeRole);
    m_ui->connectorCombo->setItemData(1, CandidateFilter::ConnectorOr, kCodeRole);
    m_ui->textValueEdit->setValidator(new UpperCaseValidator(m_ui->textValueEdit));
    // As wide as the widest column a text condition meets (a dynamic value).
    m_ui->textValueEdit->setMaxLength(1000);
    m_ui->listValueCombo->hide();
    m_ui->numberValueSpin->hide();
    m_ui->conditionGrid->setColumnWidth(0, 64);
    m_ui->conditionGrid->setColumnWidth(1, 247);
    m_ui->conditionGrid->setColumnWidth(2, 64);
    m_ui->conditionGrid->setColumnWidth(3, 167);

    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {m_ui->runButton, QStyle::SP_MediaPlay},        {m_ui->viewCvButton, QStyle::SP_FileDialogContentsView},
        {m_ui->linkVacancyButton, QStyle::SP_DialogApplyButton}, {m_ui->printButton, QStyle::SP_FileIcon},
        {m_ui->printCvButton, QStyle::SP_FileDialogDetailedView}, {m_ui->exitButton, QStyle::SP_DialogCloseButton}};
    for (auto [button, pixmap] : icons)
        button->setIcon(style()->standardIcon(pixmap));
    // A button whose opener is empty stays disabled. The handlers check the opener again before
    // calling it.
    m_ui->viewCvButton->setEnabled(bool(m_openers.openCandidate));
    m_ui->printCvButton->setEnabled(bool(m_openers.openMerge));

    // Builds a slot that calls the given member handler through ui::guarded with the window's
    // services. Exit goes straight to reject, without this wrapper.
    auto guard = [this](void (CandidateFilterWindow::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_ui->checkAllBox, &QCheckBox::clicked, this, guard(&CandidateFilterWindow::checkAllColumns));
    connect(m_ui->fieldCombo, &QComboBox::currentIndexChanged, this, guard(&CandidateFilterWindow::showValueEditorOfField));
    connect(m_ui->addConditionButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::addCondition));
    connect(m_ui->deleteConditionButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::deleteSelectedCondition));
    connect(m_ui->statementButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::toggleStatement));
    connect(m_ui->runButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::runFilter));
    connect(m_ui->viewCvButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::openSelectedCandidate));
    connect(m_ui->linkVacancyButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::linkResultToVacancy));
    connect(m_ui->printButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::printListing));
    connect(m_ui->printCvButton, &QToolButton::clicked, this, guard(&CandidateFilterWindow::printCv));
    connect(m_ui->exitButton, &QToolButton::clicked, this, &QDialog::reject);
    keepWritingOff(m_context, this, {m_ui->linkVacancyButton});
}

CandidateFilterWindow::~CandidateFilterWindow()
{
    // On closing: the result closes with the window; the conditions go before the catalogue.
    m_result.close();
    // The explicit resets destroy the conditions, which point into the catalogue, before the
    // catalogue itself.
    m_conditions.reset();
    m_catalogue.reset();
}

void CandidateFilterWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs only once: later shows, for example after the window was hidden, keep the conditions
    // already built.
    if (m_shown)
        return;
    m_shown = true;
    new i18n::Translator(this, m_context.languages);
    // The catalogue is loaded here rather than in the constructor, so opening the dialog is the
    // moment the database is read for the field list.
    ui::guarded(m_context.services, [this] { prepareConditions(); });
}

void CandidateFilterWindow::prepareConditions()
{
    LoadFieldCombo();
    m_ui->conditionGrid->setHorizontalHeaderLabels({constant("TXTCONDIC_E") + QLatin1Char('/') + constant("TXTCONDICOU"),
                                               constant("TXTNOMCAMPO"), constant("TXTCONDICAO"), constant("TXTVALCAMPO")});
    RefreshConditionGrid();
    // A height of 0 hides the statement box; toggleStatement switches it between 0 and 50.
    m_ui->statementMemo->setFixedHeight(0);
    m_ui->connectorCombo->setCurrentIndex(m_ui->connectorCombo->findData(CandidateFilter::ConnectorAnd, kCodeRole));
}

void CandidateFilterWindow::FillColumnList()
{
    m_ui->candidateColumnList->clear();
    for (const ShownColumn& c : kColumns) {
        // The caption is the translated text; the column code in kCodeRole is what BuildColumns
        // writes into the statement.
        auto* item = new QListWidgetItem(constant(c.caption), m_ui->candidateColumnList);
        item->setData(kCodeRole, QString::fromLatin1(c.column));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
    }
    // Two columns of items.
    m_ui->candidateColumnList->setGridSize(QSize(260, 20));
}

void CandidateFilterWindow::LoadFieldCombo()
{
    FillColumnList();
    // A fresh condition list is made before the catalogue is replaced, so no condition is left
    // pointing at a field of the old catalogue.
    m_conditions = std::make_unique<CandidateFilter>();
    // Connector and Like texts are taken from the combos' shown items, so the filter's description
    // uses the operator's language, not the codes.
    m_conditions->setDescriptionTexts({{CandidateFilter::ConnectorAnd, connectorText(CandidateFilter::ConnectorAnd)},
                                       {CandidateFilter::ConnectorOr, connectorText(CandidateFilter::ConnectorOr)},
                                       {CandidateFilter::OperatorLike, operatorText(CandidateFilter::OperatorLike)}});
    m_catalogue = std::make_unique<FieldCatalogue>();
    const auto errors = m_catalogue->Load(m_context.dataModule.connection, m_context.dataModule.transaction);
    // An error from a table field's auxiliary table shows only the generic text; any other error
    // adds the field name read when the load failed.
    for (const CatalogueError& e : errors)
        m_context.services.showError(e.auxiliaryTable ? constant("ERRCARCAMPO")
                                                      : constant("ERRCARCAMPO") + QStringLiteral(": ") + e.fieldName);

    // The combo shows the fields in alphabetical order of "group.name".
    std::vector<std::pair<QString, int>> entries;
    for (int i = 0; i < m_catalogue->Count(); ++i) {
        const FilterableField* d = m_catalogue->Item(i);
        entries.emplace_back(d->Group + QLatin1Char('.') + d->Name, d->Id);
    }
    QCollator collator = textOrder();
    // stable_sort keeps the catalogue's own order for entries that the collator finds equal.
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    // Without the blocker, clear and addItem would fire currentIndexChanged and run
    // showValueEditorOfField on a half-filled combo.
    const QSignalBlocker block(m_ui->fieldCombo);
    m_ui->fieldCombo->clear();
    for (const auto& [text, id] : entries)
        m_ui->fieldCombo->addItem(text, id);
    m_ui->fieldCombo->setCurrentIndex(-1);
}

void CandidateFilterWindow::checkAllColumns()
{
    const Qt::CheckState state = m_ui->checkAllBox->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_ui->candidateColumnList->count(); ++i)
        m_ui->candidateColumnList->item(i)->setCheckState(state);
}

FilterableField* CandidateFilterWindow::chosenField() const
{
    // Returns nullptr before the catalogue exists and while no field is selected (index -1).
    // Otherwise the combo's data is the field Id, looked up in the catalogue.
    if (!m_catalogue || m_ui->fieldCombo->currentIndex() < 0)
        return nullptr;
    return m_catalogue->FindById(m_ui->fieldCombo->currentData().toInt());
}

void CandidateFilterWindow::showValueEditorOfField()
{
    FilterableField* field = chosenField();
    if (!field)
        return;
    // All three editors are hidden first; the chosen field's kind shows exactly one. An unknown
    // kind leaves none shown, and appendEditedCondition then refuses the condition.
    m_ui->textValueEdit->hide();
    m_ui->listValueCombo->hide();
    m_ui->listValueCombo->clear();
    m_ui->numberValueSpin->hide();
    switch (field->Kind) {
    case KindText:
        m_ui->textValueEdit->show();
        break;
    case KindNumber:
        m_ui->numberValueSpin->show();
        break;
    case KindList:
    case KindTable: {
        std::vector<std::pair<QString, int>> values;
        for (int i = 0; i < field->Values.Count(); ++i)
            values.emplace_back(field->Values.at(i)->Text, field->Values.at(i)->Code);
        QCollator collator = textOrder();
        std::stable_sort(values.begin(), values.end(),
                         [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
        for (const auto& [text, code] : values)
            m_ui->listValueCombo->addItem(text, code);
        // No value is preselected, so the operator has to pick one; an index of -1 is refused when
        // adding.
        m_ui->listValueCombo->setCurrentIndex(-1);
        m_ui->listValueCombo->show();
        break;
    }
    default:
        break;
    }
}

void CandidateFilterWindow::addCondition()
{
    // The columns are rebuilt first so that the statement ShowSql displays matches the columns
    // checked right now.
    BuildColumns();
    appendEditedCondition();
    ShowSql();
}

void CandidateFilterWindow::appendEditedCondition()
{
    if (FilterableField* field = chosenField()) {
        const bool numberShown = !m_ui->numberValueSpin->isHidden();
        const bool textShown = !m_ui->textValueEdit->isHidden();
        const bool listShown = !m_ui->listValueCombo->isHidden();
        // Refused when the number is 0 or below, the text is blank after trimming, no list value
        // is picked, or no editor is visible at all. The text is only trimmed for this test; the
        // stored value keeps its spaces.
        if ((numberShown && m_ui->numberValueSpin->value() <= 0) || (textShown && m_ui->textValueEdit->text().trimmed().isEmpty()) ||
            (listShown && m_ui->listValueCombo->currentIndex() < 0) || (!numberShown && !textShown && !listShown)) {
            m_context.services.showMessage(constant("MSGCMPCONDI"));
            return;
        }
        // For a list or table field the value is the text shown in the combo; its code is stored
        // separately in ValueCode below.
        const QString value = numberShown ? QString::number(m_ui->numberValueSpin->value())
                              : textShown ? m_ui->textValueEdit->text()
                                          : m_ui->listValueCombo->currentText();
        const QString op = m_ui->operatorCombo->currentData(kCodeRole).toString();
        if (op.isEmpty()) {
            m_context.services.showMessage(constant("MSGCMPOPERA"));
            return;
        }
        // A condition the statement could not hold is refused here, so Executar never meets it.
        if (const auto reason = CandidateFilter::refusalFor(*field, op, value)) {
            showRefusal(*reason);
            return;
        }
        // A condition equal in field, operator and value to an existing one is dropped silently,
        // whatever its connector.
        if (!m_conditions->Exists(field->Id, op, value)) {
            FilterCondition* c = m_conditions->AddNew();
            c->FieldId = field->Id;
            c->Connector = m_ui->connectorCombo->currentData(kCodeRole).toString();
            // An empty connector code becomes AND.
            if (c->Connector.isEmpty())
                c->Connector = CandidateFilter::ConnectorAnd;
            c->Operator = op;
            c->Field = field;
            c->ValueCode = 0;
            c->Value = value;
            if (listShown)
                c->ValueCode = m_ui->listValueCombo->currentData().toInt();
        }
    }
    // The grid is redrawn even when no field was chosen or nothing was added.
    RefreshConditionGrid();
}

void CandidateFilterWindow::showRefusal(int reason)
{
    // Reasons without a message of their own, such as ValueTooLong, NotANumber and NoField, all
    // fall back to the generic incomplete-condition text.
    if (reason == FilterRefusal::LikeOnNonText)
        m_context.services.showMessage(constant("ERROPERCOMO"));
    else if (reason == FilterRefusal::NoOperator)
        m_context.services.showMessage(constant("MSGCMPOPERA"));
    else
        m_context.services.showMessage(constant("MSGCMPCONDI"));
}

QString CandidateFilterWindow::connectorText(const QString& code) const
{
    const int i = m_ui->connectorCombo->findData(code, kCodeRole);
    // Falls back to the code itself when no combo item carries it. Example: an empty connector
    // shows as empty text.
    return i >= 0 ? m_ui->connectorCombo->itemText(i) : code;
}

QString CandidateFilterWindow::operatorText(const QString& code) const
{
    const int i = m_ui->operatorCombo->findData(code, kCodeRole);
    return i >= 0 ? m_ui->operatorCombo->itemText(i) : code;
}

void CandidateFilterWindow::RefreshConditionGrid()
{
    QTableWidget* grid = m_ui->conditionGrid;
    grid->clearContents();
    const int count = m_conditions ? m_conditions->Count() : 0;
    // At least one row is kept, so an empty list still shows one blank row; row i always shows
    // condition i.
    grid->setRowCount(std::max(1, count));
    for (int i = 0; i < count; ++i) {
        const FilterCondition* c = m_conditions->at(i);
        const QString texts[] = {connectorText(c->Connector), c->Field ? c->Field->Name : QString(),
                                 operatorText(c->Operator), c->Value};
        for (int column = 0; column < 4; ++column)
            grid->setItem(i, column, new QTableWidgetItem(texts[column]));
    }
}

void CandidateFilterWindow::deleteSelectedCondition()
{
    const int row = m_ui->conditionGrid->currentRow();
    const QTableWidgetItem* name = row >= 0 ? m_ui->conditionGrid->item(row, 1) : nullptr;
    // The blank placeholder row has no name cell, or an empty one, and is ignored; the Count test
    // keeps row inside the list before Item(row) and DeleteCurrent run.
    if (!name || name->text().isEmpty() || row >= m_conditions->Count())
        return;
    m_conditions->Item(row);
    m_conditions->DeleteCurrent();
    RefreshConditionGrid();
    // The statement shown follows the conditions.
    BuildColumns();
    ShowSql();
}

void CandidateFilterWindow::toggleStatement()
{
    BuildColumns();
    ShowSql();
    // Opening the box also refreshes its text, because the statement was just rebuilt above.
    m_ui->statementMemo->setFixedHeight(m_ui->statementMemo->height() == 0 ? 50 : 0);
}

void CandidateFilterWindow::BuildColumns()
{
    // The columns are rebuilt from scratch from the items that are checked now, in list order.
    DisplayColumns& columns = m_conditions->Columns;
    columns.Clear();
    for (int i = 0; i < m_ui->candidateColumnList->count(); ++i) {
        const QListWidgetItem* item = m_ui->candidateColumnList->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        DisplayColumn* c = columns.AddNew();
        c->Table = QStringLiteral("TCANDIDATO");
        c->Column = item->data(kCodeRole).toString();
        // The translated caption becomes the column's alias in the statement, through
        // sqltext::safeAlias.
        c->Label = item->text();
    }
}

void CandidateFilterWindow::ShowSql()
{
    // Cleared first, so a refused statement leaves the box empty instead of showing an old one.
    m_ui->statementMemo->clear();
    QString sql;
    if (const auto refusal = m_conditions->BuildSql(sql)) {
        showRefusal(refusal->reason);
        return;
    }
    m_ui->statementMemo->setPlainText(sql);
}

void CandidateFilterWindow::runFilter()
{
    BuildColumns();
    // With no checked column nothing runs and the previous result stays open.
    if (m_conditions->Columns.Count() == 0)
        return;
    // The old result is closed before the statement is built, so after a refusal the grid shows no
    // rows.
    m_result.close();
    QString sql;
    if (const auto refusal = m_conditions->BuildSql(sql)) {
        showRefusal(refusal->reason);
        return;
    }
    m_result.setSelectSql(sql);
    m_result.open();
    m_ui->resultGrid->setColumns({});
}

bool CandidateFilterWindow::hasRows() const { return m_result.isActive() && !m_result.isEmpty(); }

int CandidateFilterWindow::currentCandidate() const
{
    // Relies on BuildSql always adding TCANDIDATO.dwCandidato to the select list.
    return m_result.fieldByName(QStringLiteral("DWCandidato")).asInteger();
}

void CandidateFilterWindow::openSelectedCandidate()
{
    if (!hasRows() || !m_openers.openCandidate)
        return;
    m_openers.openCandidate(this, currentCandidate());
}

void CandidateFilterWindow::linkResultToVacancy()
{
    if (!hasRows())
        return;
    VacancySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int vacancy = dialog.selectedKey();
    // A cancelled search or a key of 0 or below links nothing.
    if (vacancy <= 0)
        return;
    LinkToVacancy(vacancy);
}

void CandidateFilterWindow::LinkToVacancy(int vacancyKey)
{
    std::vector<int> candidates;
    // No links only the current row's candidate. Yes links every row of the result. Any other
    // answer returns without linking.
    switch (m_context.services.ask(constant("MSGCONFVVAG"), ui::Buttons::YesNoCancel)) {
    case ui::Answer::No:
        candidates.push_back(currentCandidate());
        break;
    case ui::Answer::Yes: {
        const int key = m_result.fieldByName(QStringLiteral("DWCandidato")).index();
        // All rows are fetched first so that recordCount counts the whole result and not only the
        // rows read so far; the column index is taken once, before the loop.
        m_result.fetchAll();
        for (int row = 0; row < m_result.recordCount(); ++row)
            candidates.push_back(m_result.valueAt(row, key).toInt());
        // The cursor is left on the last row after the fetch.
        m_result.last();
        break;
    }
    default:
        return;
    }
    const VacancyLinkResult result =
        linkCandidatesToVacancy(m_context.dataModule.connection, vacancyKey, candidates, m_context.services.now().date());
    if (result.error) {
        m_context.services.showError(*result.error);
        return;
    }
    // The success message is the count followed by the translated text; a result with nothing
    // linked stays silent.
    if (result.linked > 0)
        m_context.services.showMessage(QString::number(result.linked) + constant("MSGVINCSUCE"));
}

void CandidateFilterWindow::printListing()
{
    if (!m_result.isActive())
        return;
    ExportHtml();
}

void CandidateFilterWindow::ExportHtml()
{
    // The name carries the two-digit day and month and the time to the second, so two listings
    // written in the same second share one file name.
    const QString name = QStringLiteral("Filtro") + m_context.services.now().toString(QStringLiteral("ddMM_hhmmss")) +
                         QStringLiteral(".htm");
    const QString path = joinPath(m_context.appDir, name);
    if (const auto error = writeHtmlListing(path, constant("TXTRELCVFIL"), constant("TXTFILTAPLI"), m_conditions->Description(), m_result)) {
        m_context.services.showError(*error);
        return;
    }
    // Set only after writing succeeded, so lastListing keeps the previous file when writing fails.
    m_lastListing = path;
    m_context.services.openWithAssociatedProgram(path);
}

void CandidateFilterWindow::printCv()
{
    if (!hasRows() || !m_openers.openMerge)
        return;
    m_openers.openMerge(this, *m_ui->resultGrid, m_result);
}

QString CandidateFilterWindow::constant(const char* name) const { return m_context.languages.constant(QString::fromLatin1(name)); }
