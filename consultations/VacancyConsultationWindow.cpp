/*
 * Runs one of two consultations over TVAGA and shows it in the grid, and for the summary also in
 * the pie chart: a listing of vacancies joined to their companies, or a count of vacancies grouped
 * by company, segment, type or situation. The constructor wires the data set to the grid and each
 * button to a handler that runs inside ui::guarded. The first showing fills the situation box.
 * filter() checks the dates, builds the statement and binds its parameters, then records the kind
 * and grouping it built. printResult compares those records with the current radios to decide
 * whether to run filter() again before handing the open data set to the matching report.
 */
#include "consultations/VacancyConsultationWindow.h"

#include "consultations/ConsultationReport.h"
#include "consultations/VacancyListingReport.h"
#include "consultations/VacancySummaryReport.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "maintenance/CompanySearchDialog.h"
#include "platform/chart/PieChartView.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"
#include "search/SqlText.h"

#include "ui_VacancyConsultationWindow.h"

#include <QLineEdit>
#include <QStyle>

namespace {

// Dynamic property on the company edit that holds the chosen company's key; 0 means no company, as
// companyKey() reads it.
const char* const kTag = "tag";
/// As wide as TVAGA.SSITUACAO.
constexpr int kSituationWidth = 30;

// Looks up the program's text constant of that name.
QString constant(const char* name) { return ConstantText(QString::fromLatin1(name)); }
// The constant's text, passed through sqltext::safeAlias so it can stand as a column alias in the
// statement; the grid then shows headers in the operator's language.
QString alias(const char* name) { return sqltext::safeAlias(constant(name)); }

/// The grouping column and the constant that names it, by grouping.
struct GroupingRow {
    const char* column;
    const char* title;
};
// Indexed by the Grouping enum (ByCompany 0 to BySituation 3), so the order must match the enum;
// the column is put into the summary's select and group by, and the title names the grouping in
// the summary report.
constexpr GroupingRow kGroupings[] = {
    {" TEmpresa.sNomeFantasia ", "TXTEMPNOMFA"},
    {" TVaga.sSegmento ", "TXTEMPSEGMT"},
    {" TVaga.sTipoVaga ", "TXTTIPOVAGA"},
    {" TVaga.sSituacao ", "TXTSITUACAO"},
};

} // namespace

VacancyConsultationWindow::VacancyConsultationWindow(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::VacancyConsultationWindow>()), m_resultSource(new ui::DataSource(&m_result, this))
{
    m_ui->setupUi(this);
    m_result.setObjectName(QStringLiteral("qConsulta"));
    m_result.setConnection(&m_context.dataModule.connection);
    m_result.setTransaction(&m_context.dataModule.transaction);
    m_ui->resultGrid->setDataSource(m_resultSource);
    m_ui->resultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A typed situation can never be longer than the column it is compared with.
    m_ui->situationCombo->lineEdit()->setMaxLength(kSituationWidth);
    m_ui->situationCombo->setCurrentIndex(-1);
    // Starts with no company chosen.
    m_ui->companyEdit->setProperty(kTag, 0);

    chart::PieOptions options;
    options.otherLabel = "Other";
    m_ui->pieChart->setOptions(options);
    m_ui->pieChart->setMarks(chart::PieMarks::LabelAndPercent);
    // The percentages are written as the operator's language writes numbers.
    auto followLanguage = [this] { m_ui->pieChart->setLocale(i18n::languageLocale(m_context.languages.currentLanguage())); };
    // Applied once for the current language, then again on each languageChanged.
    followLanguage();
    connect(&m_context.languages, &i18n::LanguageManager::languageChanged, this, followLanguage);

    m_ui->companyButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->clearCompanyButton->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    m_ui->filterButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_ui->printButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->closeButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Wraps a member handler so that it runs inside ui::guarded with the window's services;
    // closeWindow is connected without it.
    auto guard = [this](void (VacancyConsultationWindow::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    // toggled fires both when the listing radio gets checked and when it loses the check, so
    // switching to the summary also reaches showResultKind.
    connect(m_ui->listingRadio, &QRadioButton::toggled, this, guard(&VacancyConsultationWindow::showResultKind));
    connect(m_ui->companyButton, &QToolButton::clicked, this, guard(&VacancyConsultationWindow::chooseCompany));
    connect(m_ui->clearCompanyButton, &QToolButton::clicked, this, guard(&VacancyConsultationWindow::clearCompany));
    connect(m_ui->filterButton, &QPushButton::clicked, this, guard(&VacancyConsultationWindow::filter));
    connect(m_ui->printButton, &QPushButton::clicked, this, guard(&VacancyConsultationWindow::printResult));
    connect(m_ui->closeButton, &QPushButton::clicked, this, &VacancyConsultationWindow::closeWindow);

    // The translator is parented to the window and lives as long as it does.
    new i18n::Translator(this, m_context.languages);
}

VacancyConsultationWindow::~VacancyConsultationWindow()
{
    // The data set is closed before the members, the grid's source among them, are destroyed.
    m_result.close();
}

void VacancyConsultationWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing prepares the criteria; later showings keep the box and its text as
    // they are.
    if (m_shown)
        return;
    m_shown = true;
    ui::guarded(m_context.services, [this] { prepareCriteria(); });
}

void VacancyConsultationWindow::prepareCriteria()
{
    fillList(QStringLiteral("SSITUACAO"));
    showResultKind();
}

// Keeps whatever the operator typed, rebuilds the items as item 0 "all" followed by each non-null
// distinct value in sorted order, then puts the typed text back with no item selected. If the
// query fails, an error naming the column is shown and only "all" remains.
void VacancyConsultationWindow::fillList(const QString& column)
{
    QComboBox* box = m_ui->situationCombo;
    const QString typed = box->currentText();
    box->clear();
    box->addItem(constant("TXTTODAS___"));
    box->setProperty(i18n::kItemsAreDataProperty, true);  // "all" and the situations the vacancies have
    try {
        db::DataSet list;
        list.setConnection(&m_context.dataModule.connection);
        list.setTransaction(&m_context.dataModule.transaction);
        // The column goes into the statement's text, so callers pass a TVAGA column name, as
        // prepareCriteria does.
        list.setSelectSql(QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM TVAGA ORDER BY  ") + column);
        for (list.open(); !list.eof(); list.next())
            if (!list.field(0).isNull())
                box->addItem(list.field(0).asString());
    } catch (const std::exception&) {
        m_context.services.showError(constant("ERRCARCAMPO") + QStringLiteral(": ") + column);
    }
    // The box is empty at first: no situation chosen.
    box->setCurrentIndex(-1);
    // Puts back what the operator had typed, which the clear() above erased.
    box->setEditText(typed);
}

VacancyConsultationWindow::ResultKind VacancyConsultationWindow::resultKind() const
{
    // Anything but the summary radio counts as the listing.
    return m_ui->summaryRadio->isChecked() ? Resumo : Listagem;
}

VacancyConsultationWindow::Grouping VacancyConsultationWindow::grouping() const
{
    if (m_ui->bySegmentRadio->isChecked())
        return BySegment;
    if (m_ui->byTypeRadio->isChecked())
        return ByType;
    if (m_ui->bySituationRadio->isChecked())
        return BySituation;
    return ByCompany;
}

int VacancyConsultationWindow::companyKey() const
{
    return m_ui->companyEdit->property(kTag).toInt();
}

void VacancyConsultationWindow::showResultKind()
{
    // The company applies only to the listing; the grouping and the chart tab apply only to the
    // summary.
    const bool listing = resultKind() == Listagem;
    m_ui->companyGroup->setVisible(listing);
    m_ui->groupingGroup->setVisible(!listing);
    m_ui->pages->setTabVisible(m_ui->pages->indexOf(m_ui->chartTab), !listing);
}

void VacancyConsultationWindow::chooseCompany()
{
    CompanySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int key = dialog.selectedKey();
    // A search that returns no positive key leaves the previous company in place.
    if (key <= 0)
        return;
    m_ui->companyEdit->setProperty(kTag, key);
    m_ui->companyEdit->setText(dialog.selectedText());
}

void VacancyConsultationWindow::clearCompany()
{
    m_ui->companyEdit->clear();
    m_ui->companyEdit->setProperty(kTag, 0);
}

bool VacancyConsultationWindow::datesAreComplete()
{
    for (ui::DateEdit* edit : {m_ui->fromDateEdit, m_ui->toDateEdit}) {
        // Only a partly filled date is refused; an empty date passes and simply adds no condition.
        if (edit->state() == ui::DateEdit::State::Invalid) {
            m_context.services.showError(constant("ERRDTINVALI"));
            edit->setFocus();
            return false;
        }
    }
    return true;
}

bool VacancyConsultationWindow::situationApplies() const
{
    const QString text = m_ui->situationCombo->currentText();
    // Empty text or the text of item 0 ("all") means no situation condition; a typed or chosen
    // situation such as one listed after item 0 adds one.
    return !text.isEmpty() && text != m_ui->situationCombo->itemText(0);
}

void VacancyConsultationWindow::bindDates()
{
    // Each parameter is bound only under the same test that made the builders add its condition,
    // and only after setSelectSql, so a bound name always exists in the statement.
    if (!m_ui->fromDateEdit->isEmpty())
        m_result.paramByName(QStringLiteral("dtAbertaDe")).setAsDate(m_ui->fromDateEdit->date());
    if (!m_ui->toDateEdit->isEmpty())
        m_result.paramByName(QStringLiteral("dtAbertaAte")).setAsDate(m_ui->toDateEdit->date());
    // The situation is a value, never part of the statement's text.
    if (situationApplies())
        m_result.paramByName(QStringLiteral("sSituacao")).setAsString(m_ui->situationCombo->currentText());
}

void VacancyConsultationWindow::buildListing()
{
    QStringList sql{QStringLiteral("Select TEmpresa.sNomeFantasia ") + alias("TXTEMPNOMFA") + QStringLiteral(", TVaga.sDescrVaga ") +
                        alias("TXTVAGA____") + QStringLiteral(", TVaga.DTABERTURA ") + alias("TXTVAGAABEM"),
                    QStringLiteral("from TEmpresa, TVaga"), QStringLiteral("where TVaga.dwEmpresa = TEmpresa.dwEmpresa")};
    // The key goes into the text as a number; 0 means no company and adds no condition.
    if (companyKey() > 0)
        sql << QStringLiteral(" and TVaga.dwEmpresa = ") + QString::number(companyKey());
    if (!m_ui->fromDateEdit->isEmpty())
        sql << QStringLiteral(" and TVaga.DTABERTURA >= :dtAbertaDe");
    if (!m_ui->toDateEdit->isEmpty())
        sql << QStringLiteral(" and TVaga.DTABERTURA <= :dtAbertaAte");
    if (situationApplies())
        sql << QStringLiteral(" and TVaga.sSituacao = :sSituacao");
    m_result.setSelectSql(sql);
    bindDates();
    m_result.open();
}

void VacancyConsultationWindow::buildSummary()
{
    // The same column expression is selected here and grouped by at the end.
    const QString g = QString::fromLatin1(kGroupings[grouping()].column);
    QStringList sql{QStringLiteral("Select "), g, QStringLiteral("Descricao, count(TVaga.dwVaga) Qtde"), QStringLiteral("from TVaga")};
    bool conditions = false;
    // Only the company grouping joins TEmpresa, and its join condition opens the where clause; the
    // other groupings read TVaga alone.
    if (grouping() == ByCompany) {
        sql << QStringLiteral(", TEmpresa") << QStringLiteral("where TVaga.dwEmpresa = TEmpresa.dwEmpresa");
        conditions = true;
    }
    // Returns "where " for the first condition and " and " for each later one; e.g. grouping by
    // segment with both dates gives "where  TVaga.DTABERTURA >= ..." then " and  TVaga.DTABERTURA
    // <= ...".
    auto join = [&conditions] {
        const QString word = conditions ? QStringLiteral(" and ") : QStringLiteral("where ");
        conditions = true;
        return word;
    };
    if (!m_ui->fromDateEdit->isEmpty())
        sql << join() + QStringLiteral(" TVaga.DTABERTURA >= :dtAbertaDe");
    if (!m_ui->toDateEdit->isEmpty())
        sql << join() + QStringLiteral(" TVaga.DTABERTURA <= :dtAbertaAte");
    if (situationApplies())
        sql << join() + QStringLiteral(" TVaga.sSituacao = :sSituacao");
    sql << QStringLiteral(" group by ") << g;
    m_result.setSelectSql(sql);
    bindDates();
    m_result.open();
}

void VacancyConsultationWindow::filter()
{
    if (!datesAreComplete())
        return;
    m_result.close();
    // Cleared before building: if the build throws, the mismatch makes printResult run the
    // consultation again.
    m_builtKind = -1;
    // A new pie over the summary; a listing leaves the chart empty.
    m_ui->pieChart->bindDataSet(nullptr, QString(), QString());
    if (resultKind() == Listagem) {
        buildListing();
        consultation::showColumns(*m_ui->resultGrid, m_result, {30, 30, 10});
    } else {
        buildSummary();
        consultation::showColumns(*m_ui->resultGrid, m_result, {40, 8});
        // Bound after the open, to the two aliases the summary statement fixes.
        m_ui->pieChart->bindDataSet(&m_result, QStringLiteral("Descricao"), QStringLiteral("Qtde"));
    }
    m_builtKind = resultKind();
    m_builtGrouping = grouping();
    // The result is on another page than the criteria the operator just set.
    m_ui->pages->setCurrentWidget(m_ui->resultTab);
}

void VacancyConsultationWindow::printResult()
{
    // Each report reads the columns of its own kind of result, and the summary names the grouping
    // of its rows: without such a result (no filter yet, or the kind or the grouping changed
    // since), the consultation runs first with the criteria as they stand.
    const bool otherGrouping = resultKind() == Resumo && m_builtGrouping != grouping();
    if (!m_result.isActive() || m_builtKind != resultKind() || otherGrouping) {
        filter();
        // Nothing is printed when no result is open after the attempt.
        if (!m_result.isActive())
            return;
    }
    if (resultKind() == Listagem) {
        // The company edit's text, empty when no company is chosen.
        VacancyListingReport report(&m_result, m_context.services.now(), m_ui->companyEdit->text());
        report.preview(this, m_context.services);
    } else {
        // The grouping's title heads the rows, and the decimal point of the operator's language is
        // used for the pie's percentages.
        VacancySummaryReport report(&m_result, m_context.services.now(), constant(kGroupings[grouping()].title),
                                      i18n::languageLocale(m_context.languages.currentLanguage()).decimalPoint());
        report.preview(this, m_context.services);
    }
}

void VacancyConsultationWindow::closeWindow()
{
    close();
}
