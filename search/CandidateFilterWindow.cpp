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

#include "ui_CandidateFilterWindow.h"

#include <QCollator>
#include <QStyle>
#include <QValidator>

#include <algorithm>

namespace {

/// The candidate columns the operator may show: caption constant, column, checked at start.
struct ShownColumn {
    const char* caption;
    const char* column;
    bool checked;
};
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

constexpr int kCodeRole = Qt::UserRole;

/// Turns what is typed into upper case, as the value edit of a text field does.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

CandidateFilterWindow::CandidateFilterWindow(AppContext context, CandidateOpeners openers, QWidget* parent)
    : QDialog(parent), m_context(context), m_openers(std::move(openers)), m_ui(std::make_unique<Ui::CandidateFilterWindow>()),
      dsqResultado(new ui::DataSource(&qResultado, this))
{
    m_ui->setupUi(this);
    qResultado.setObjectName(QStringLiteral("qResultado"));
    dsqResultado->setObjectName(QStringLiteral("dsqResultado"));
    qResultado.setConnection(&m_context.dataModule.connection);
    qResultado.setTransaction(&m_context.dataModule.transaction);
    qResultado.setParamCheck(false);  // the statement has no parameters; values are literals
    m_ui->DBGrid1->setDataSource(dsqResultado);
    m_ui->PageControl1->tabBar()->setMinimumHeight(40);
    m_ui->PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; height: 40px; }"));

    // Codes stay behind the texts the operator sees: the statement never depends on a language.
    const char* ops[] = {"=", ">", "<", ">=", "<=", "Como"};
    for (int i = 0; i < 6; ++i)
        m_ui->cbxOpAritm->setItemData(i, QString::fromLatin1(ops[i]), kCodeRole);
    m_ui->cbxOpAritm->setCurrentIndex(-1);
    m_ui->cbxOpLog->setItemData(0, CandidateFilter::ConnectorAnd, kCodeRole);
    m_ui->cbxOpLog->setItemData(1, CandidateFilter::ConnectorOr, kCodeRole);
    m_ui->edValor->setValidator(new UpperCaseValidator(m_ui->edValor));
    // As wide as the widest column a text condition meets (a dynamic value).
    m_ui->edValor->setMaxLength(1000);
    m_ui->cbxListaValores->hide();
    m_ui->ceValor->hide();
    m_ui->sgFiltro->setColumnWidth(0, 64);
    m_ui->sgFiltro->setColumnWidth(1, 247);
    m_ui->sgFiltro->setColumnWidth(2, 64);
    m_ui->sgFiltro->setColumnWidth(3, 167);

    const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
        {m_ui->ToolButton1, QStyle::SP_MediaPlay},        {m_ui->ToolButton2, QStyle::SP_FileDialogContentsView},
        {m_ui->ToolButton7, QStyle::SP_DialogApplyButton}, {m_ui->ToolButton3, QStyle::SP_FileIcon},
        {m_ui->ToolButton6, QStyle::SP_FileDialogDetailedView}, {m_ui->ToolButton5, QStyle::SP_DialogCloseButton}};
    for (auto [button, pixmap] : icons)
        button->setIcon(style()->standardIcon(pixmap));
    m_ui->ToolButton2->setEnabled(bool(m_openers.openCandidate));
    m_ui->ToolButton6->setEnabled(bool(m_openers.openMerge));

    auto guard = [this](void (CandidateFilterWindow::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_ui->cbxTodos, &QCheckBox::clicked, this, guard(&CandidateFilterWindow::cbxTodosClick));
    connect(m_ui->cbxCampo, &QComboBox::currentIndexChanged, this, guard(&CandidateFilterWindow::cbxCampoChange));
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this, guard(&CandidateFilterWindow::SpeedButton2Click));
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, guard(&CandidateFilterWindow::SpeedButton1Click));
    connect(m_ui->SpeedButton3, &QToolButton::clicked, this, guard(&CandidateFilterWindow::SpeedButton3Click));
    connect(m_ui->ToolButton1, &QToolButton::clicked, this, guard(&CandidateFilterWindow::ToolButton1Click));
    connect(m_ui->ToolButton2, &QToolButton::clicked, this, guard(&CandidateFilterWindow::ToolButton2Click));
    connect(m_ui->ToolButton7, &QToolButton::clicked, this, guard(&CandidateFilterWindow::ToolButton7Click));
    connect(m_ui->ToolButton3, &QToolButton::clicked, this, guard(&CandidateFilterWindow::ToolButton3Click));
    connect(m_ui->ToolButton6, &QToolButton::clicked, this, guard(&CandidateFilterWindow::ToolButton6Click));
    connect(m_ui->ToolButton5, &QToolButton::clicked, this, &QDialog::reject);
}

CandidateFilterWindow::~CandidateFilterWindow()
{
    // FormClose: the result closes with the window; the conditions go before the catalogue.
    qResultado.close();
    m_conditions.reset();
    m_catalogue.reset();
}

void CandidateFilterWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    new i18n::Translator(this, m_context.languages);
    ui::guarded(m_context.services, [this] { FormShow(); });
}

void CandidateFilterWindow::FormShow()
{
    LoadFieldCombo();
    m_ui->sgFiltro->setHorizontalHeaderLabels({constant("TXTCONDIC_E") + QLatin1Char('/') + constant("TXTCONDICOU"),
                                               constant("TXTNOMCAMPO"), constant("TXTCONDICAO"), constant("TXTVALCAMPO")});
    RefreshConditionGrid();
    m_ui->mmComandoSQL->setFixedHeight(0);
    m_ui->cbxOpLog->setCurrentIndex(m_ui->cbxOpLog->findData(CandidateFilter::ConnectorAnd, kCodeRole));
}

void CandidateFilterWindow::FillColumnList()
{
    m_ui->clbxCandidato->clear();
    for (const ShownColumn& c : kColumns) {
        auto* item = new QListWidgetItem(constant(c.caption), m_ui->clbxCandidato);
        item->setData(kCodeRole, QString::fromLatin1(c.column));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
    }
    // Two columns of items.
    m_ui->clbxCandidato->setGridSize(QSize(260, 20));
}

void CandidateFilterWindow::LoadFieldCombo()
{
    FillColumnList();
    m_conditions = std::make_unique<CandidateFilter>();
    m_conditions->setDescriptionTexts({{CandidateFilter::ConnectorAnd, connectorText(CandidateFilter::ConnectorAnd)},
                                       {CandidateFilter::ConnectorOr, connectorText(CandidateFilter::ConnectorOr)},
                                       {CandidateFilter::OperatorLike, operatorText(CandidateFilter::OperatorLike)}});
    m_catalogue = std::make_unique<FieldCatalogue>();
    const auto errors = m_catalogue->Load(m_context.dataModule.connection, m_context.dataModule.transaction);
    for (const CatalogueError& e : errors)
        m_context.services.showError(e.auxiliaryTable ? constant("ERRCARCAMPO")
                                                      : constant("ERRCARCAMPO") + QStringLiteral(": ") + e.fieldName);

    // The combo shows the fields in alphabetical order of "group.name".
    std::vector<std::pair<QString, int>> entries;
    for (int i = 0; i < m_catalogue->Count(); ++i) {
        const FilterableField* d = m_catalogue->Item(i);
        entries.emplace_back(d->Group + QLatin1Char('.') + d->Name, d->Id);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    const QSignalBlocker block(m_ui->cbxCampo);
    m_ui->cbxCampo->clear();
    for (const auto& [text, id] : entries)
        m_ui->cbxCampo->addItem(text, id);
    m_ui->cbxCampo->setCurrentIndex(-1);
}

void CandidateFilterWindow::cbxTodosClick()
{
    const Qt::CheckState state = m_ui->cbxTodos->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_ui->clbxCandidato->count(); ++i)
        m_ui->clbxCandidato->item(i)->setCheckState(state);
}

FilterableField* CandidateFilterWindow::chosenField() const
{
    if (!m_catalogue || m_ui->cbxCampo->currentIndex() < 0)
        return nullptr;
    return m_catalogue->FindById(m_ui->cbxCampo->currentData().toInt());
}

void CandidateFilterWindow::cbxCampoChange()
{
    FilterableField* field = chosenField();
    if (!field)
        return;
    m_ui->edValor->hide();
    m_ui->cbxListaValores->hide();
    m_ui->cbxListaValores->clear();
    m_ui->ceValor->hide();
    switch (field->Kind) {
    case KindText:
        m_ui->edValor->show();
        break;
    case KindNumber:
        m_ui->ceValor->show();
        break;
    case KindList:
    case KindTable: {
        std::vector<std::pair<QString, int>> values;
        for (int i = 0; i < field->Values.Count(); ++i)
            values.emplace_back(field->Values.at(i)->Text, field->Values.at(i)->Code);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(values.begin(), values.end(),
                         [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
        for (const auto& [text, code] : values)
            m_ui->cbxListaValores->addItem(text, code);
        m_ui->cbxListaValores->setCurrentIndex(-1);
        m_ui->cbxListaValores->show();
        break;
    }
    default:
        break;
    }
}

void CandidateFilterWindow::SpeedButton2Click()
{
    BuildColumns();
    AddCondition();
    ShowSql();
}

void CandidateFilterWindow::AddCondition()
{
    if (FilterableField* field = chosenField()) {
        const bool numberShown = !m_ui->ceValor->isHidden();
        const bool textShown = !m_ui->edValor->isHidden();
        const bool listShown = !m_ui->cbxListaValores->isHidden();
        if ((numberShown && m_ui->ceValor->value() <= 0) || (textShown && m_ui->edValor->text().trimmed().isEmpty()) ||
            (listShown && m_ui->cbxListaValores->currentIndex() < 0) || (!numberShown && !textShown && !listShown)) {
            m_context.services.showMessage(constant("MSGCMPCONDI"));
            return;
        }
        const QString value = numberShown ? QString::number(m_ui->ceValor->value())
                              : textShown ? m_ui->edValor->text()
                                          : m_ui->cbxListaValores->currentText();
        const QString op = m_ui->cbxOpAritm->currentData(kCodeRole).toString();
        if (op.isEmpty()) {
            m_context.services.showMessage(constant("MSGCMPOPERA"));
            return;
        }
        // A condition the statement could not hold is refused here, so Executar never meets it.
        if (const auto reason = CandidateFilter::refusalFor(*field, op, value)) {
            showRefusal(*reason);
            return;
        }
        if (!m_conditions->Exists(field->Id, op, value)) {
            FilterCondition* c = m_conditions->AddNew();
            c->FieldId = field->Id;
            c->Connector = m_ui->cbxOpLog->currentData(kCodeRole).toString();
            if (c->Connector.isEmpty())
                c->Connector = CandidateFilter::ConnectorAnd;
            c->Operator = op;
            c->Field = field;
            c->ValueCode = 0;
            c->Value = value;
            if (listShown)
                c->ValueCode = m_ui->cbxListaValores->currentData().toInt();
        }
    }
    RefreshConditionGrid();
}

void CandidateFilterWindow::showRefusal(int reason)
{
    if (reason == FilterRefusal::LikeOnNonText)
        m_context.services.showMessage(constant("ERROPERCOMO"));
    else if (reason == FilterRefusal::NoOperator)
        m_context.services.showMessage(constant("MSGCMPOPERA"));
    else
        m_context.services.showMessage(constant("MSGCMPCONDI"));
}

QString CandidateFilterWindow::connectorText(const QString& code) const
{
    const int i = m_ui->cbxOpLog->findData(code, kCodeRole);
    return i >= 0 ? m_ui->cbxOpLog->itemText(i) : code;
}

QString CandidateFilterWindow::operatorText(const QString& code) const
{
    const int i = m_ui->cbxOpAritm->findData(code, kCodeRole);
    return i >= 0 ? m_ui->cbxOpAritm->itemText(i) : code;
}

void CandidateFilterWindow::RefreshConditionGrid()
{
    QTableWidget* grid = m_ui->sgFiltro;
    grid->clearContents();
    const int count = m_conditions ? m_conditions->Count() : 0;
    grid->setRowCount(std::max(1, count));
    for (int i = 0; i < count; ++i) {
        const FilterCondition* c = m_conditions->at(i);
        const QString texts[] = {connectorText(c->Connector), c->Field ? c->Field->Name : QString(),
                                 operatorText(c->Operator), c->Value};
        for (int column = 0; column < 4; ++column)
            grid->setItem(i, column, new QTableWidgetItem(texts[column]));
    }
}

void CandidateFilterWindow::SpeedButton1Click()
{
    const int row = m_ui->sgFiltro->currentRow();
    const QTableWidgetItem* name = row >= 0 ? m_ui->sgFiltro->item(row, 1) : nullptr;
    if (!name || name->text().isEmpty() || row >= m_conditions->Count())
        return;
    m_conditions->Item(row);
    m_conditions->DeleteCurrent();
    RefreshConditionGrid();
    // The statement shown follows the conditions.
    BuildColumns();
    ShowSql();
}

void CandidateFilterWindow::SpeedButton3Click()
{
    BuildColumns();
    ShowSql();
    m_ui->mmComandoSQL->setFixedHeight(m_ui->mmComandoSQL->height() == 0 ? 50 : 0);
}

void CandidateFilterWindow::BuildColumns()
{
    DisplayColumns& columns = m_conditions->Columns;
    columns.Clear();
    for (int i = 0; i < m_ui->clbxCandidato->count(); ++i) {
        const QListWidgetItem* item = m_ui->clbxCandidato->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        DisplayColumn* c = columns.AddNew();
        c->Table = QStringLiteral("TCANDIDATO");
        c->Column = item->data(kCodeRole).toString();
        c->Label = item->text();
    }
}

void CandidateFilterWindow::ShowSql()
{
    m_ui->mmComandoSQL->clear();
    QString sql;
    if (const auto refusal = m_conditions->BuildSql(sql)) {
        showRefusal(refusal->reason);
        return;
    }
    m_ui->mmComandoSQL->setPlainText(sql);
}

void CandidateFilterWindow::ToolButton1Click()
{
    BuildColumns();
    if (m_conditions->Columns.Count() == 0)
        return;
    qResultado.close();
    QString sql;
    if (const auto refusal = m_conditions->BuildSql(sql)) {
        showRefusal(refusal->reason);
        return;
    }
    qResultado.setSelectSql(sql);
    qResultado.open();
    m_ui->DBGrid1->setColumns({});
}

bool CandidateFilterWindow::hasRows() const { return qResultado.isActive() && !qResultado.isEmpty(); }

int CandidateFilterWindow::currentCandidate() const
{
    return qResultado.fieldByName(QStringLiteral("DWCandidato")).asInteger();
}

void CandidateFilterWindow::ToolButton2Click()
{
    if (!hasRows() || !m_openers.openCandidate)
        return;
    m_openers.openCandidate(this, currentCandidate());
}

void CandidateFilterWindow::ToolButton7Click()
{
    if (!hasRows())
        return;
    VacancySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int vacancy = dialog.selectedKey();
    if (vacancy <= 0)
        return;
    LinkToVacancy(vacancy);
}

void CandidateFilterWindow::LinkToVacancy(int vacancyKey)
{
    std::vector<int> candidates;
    switch (m_context.services.ask(constant("MSGCONFVVAG"), ui::Buttons::YesNoCancel)) {
    case ui::Answer::No:
        candidates.push_back(currentCandidate());
        break;
    case ui::Answer::Yes: {
        const int key = qResultado.fieldByName(QStringLiteral("DWCandidato")).index();
        qResultado.fetchAll();
        for (int row = 0; row < qResultado.recordCount(); ++row)
            candidates.push_back(qResultado.valueAt(row, key).toInt());
        qResultado.last();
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
    if (result.linked > 0)
        m_context.services.showMessage(QString::number(result.linked) + constant("MSGVINCSUCE"));
}

void CandidateFilterWindow::ToolButton3Click()
{
    if (!qResultado.isActive())
        return;
    ExportHtml();
}

void CandidateFilterWindow::ExportHtml()
{
    const QString name = QStringLiteral("Filtro") + m_context.services.now().toString(QStringLiteral("ddMM_hhmmss")) +
                         QStringLiteral(".htm");
    const QString path = joinPath(m_context.appDir, name);
    if (const auto error = writeHtmlListing(path, constant("TXTRELCVFIL"), m_conditions->Description(), qResultado)) {
        m_context.services.showError(*error);
        return;
    }
    m_lastListing = path;
    m_context.services.openWithAssociatedProgram(path);
}

void CandidateFilterWindow::ToolButton6Click()
{
    if (!hasRows() || !m_openers.openMerge)
        return;
    m_openers.openMerge(this, *m_ui->DBGrid1, qResultado);
}

QString CandidateFilterWindow::constant(const char* name) const { return m_context.languages.constant(QString::fromLatin1(name)); }
