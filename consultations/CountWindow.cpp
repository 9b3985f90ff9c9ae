/*
 * Counts candidates over a period and shows the result in a grid and a pie chart bound to the same
 * data set, then prints it. Each CountWindowDefinition supplies the SQL, the columns, the pie
 * label and the report factory. The counted dates are kept beside the open data set, so printing
 * names the period of the counts shown. Editing either date closes the counts, and printing counts
 * again first when nothing is open.
 */
#include "consultations/CountWindow.h"

#include "core/DataModule.h"
#include "core/Localization.h"
#include "platform/chart/PieChartView.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include "ui_CountWindow.h"

#include <QAction>
#include <QHeaderView>
#include <QStyle>

CountWindow::CountWindow(AppContext context, CountWindowDefinition definition, QWidget* parent)
    : QDialog(parent), m_context(context), m_definition(std::move(definition)), m_ui(std::make_unique<Ui::CountWindow>()),
      m_countsSource(new ui::DataSource(&m_counts, this))
{
    m_ui->setupUi(this);
    setObjectName(m_definition.formKey);
    setWindowTitle(m_definition.caption);
    m_counts.setObjectName(QStringLiteral("CdsGrafico"));
    m_counts.setConnection(&m_context.dataModule.connection);
    m_counts.setTransaction(&m_context.dataModule.transaction);
    // The statement is set once; each count only rebinds its two date parameters.
    m_counts.setSelectSql(m_definition.sql);

    m_ui->countGrid->setDataSource(m_countsSource);
    m_ui->countGrid->setColumns(m_definition.gridColumns);
    m_ui->countGrid->verticalHeader()->hide();  // no indicator column

    chart::PieOptions options;
    options.otherThresholdPercent = m_definition.otherThresholdPercent;
    options.otherLabel = report::reportText("Outras Funções").toStdString();
    options.decimals = 1;
    m_ui->pieChart->setOptions(options);
    m_ui->pieChart->setMarks(chart::PieMarks::Percent);
    // The grid and the pie share m_counts, so both change whenever it is reopened or closed.
    m_ui->pieChart->bindDataSet(&m_counts, m_definition.labelColumn, QStringLiteral("QUANT"));
    // The percentages are written as the operator's language writes numbers.
    auto followLanguage = [this] { m_ui->pieChart->setLocale(i18n::languageLocale(m_context.languages.currentLanguage())); };
    followLanguage();
    connect(&m_context.languages, &i18n::LanguageManager::languageChanged, this, followLanguage);

    m_ui->countAction->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_ui->printAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->closeAction->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Wraps a member handler so it runs inside ui::guarded; closeWindow is connected without one.
    auto guard = [this](void (CountWindow::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_ui->countAction, &QAction::triggered, this, guard(&CountWindow::countPeriod));
    connect(m_ui->printAction, &QAction::triggered, this, guard(&CountWindow::printCounts));
    connect(m_ui->closeAction, &QAction::triggered, this, &CountWindow::closeWindow);
    // Any edit to a date drops the counts, so no result stays on screen for dates other than those
    // shown.
    connect(m_ui->firstDateEdit, &QLineEdit::textChanged, this, guard(&CountWindow::discardCounts));
    connect(m_ui->lastDateEdit, &QLineEdit::textChanged, this, guard(&CountWindow::discardCounts));

    new i18n::Translator(this, m_context.languages);
    // The tool bar's captions carry their access keys, as menu items do.
    for (QAction* a : {m_ui->countAction, m_ui->printAction, m_ui->closeAction}) {
        a->setShortcut(QKeySequence::mnemonic(a->text()));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    resetSortOrder();
}

CountWindow::~CountWindow() = default;

void CountWindow::resetSortOrder()
{
    m_ui->sortCombo->setCurrentIndex(0);
}

bool CountWindow::periodIsValid()
{
    // Each failure name is passed to ConstantText and shown as an error, and focus returns to the
    // first date.
    const QStringList failures = ui::checkPeriod(*m_ui->firstDateEdit, *m_ui->lastDateEdit);
    for (const QString& name : failures) {
        m_context.services.showError(ConstantText(name));
        m_ui->firstDateEdit->setFocus();
    }
    return failures.isEmpty();
}

bool CountWindow::runCount()
{
    if (!periodIsValid())
        return false;
    const QDate first = m_ui->firstDateEdit->date();
    const QDate last = m_ui->lastDateEdit->date();
    m_counts.close();
    // The dates are cleared before opening, so if the open fails they do not claim a count that is
    // not there.
    m_countedFirst = m_countedLast = QDate();
    // Midnight of each day: a registration on the last day counts.
    m_counts.params().at(0).setAsDateTime(QDateTime(first, QTime(0, 0)));
    m_counts.params().at(1).setAsDateTime(QDateTime(last, QTime(0, 0)));
    m_counts.open();
    m_countedFirst = first;
    m_countedLast = last;
    return true;
}

void CountWindow::countPeriod()
{
    // The result matters only to printCounts; a failed check has already shown its message.
    runCount();
}

void CountWindow::discardCounts()
{
    m_counts.close();
    m_countedFirst = m_countedLast = QDate();
}

void CountWindow::printCounts()
{
    // The report prints the counts of the period it names: without counts for the dates as they
    // stand (none yet, or a date changed since), the period is checked and counted first.
    if (!m_counts.isActive() && !runCount())
        return;
    // The report gets its own copy of the statement and parameters, and the period text from the
    // counted dates, for example "01/09/2003 a 30/09/2003".
    std::unique_ptr<CountReport> report = m_definition.makeReport(m_context);
    report->setQuery(m_counts.selectSql(), m_counts.params());
    report->setPeriodText(CountReport::periodText(m_countedFirst, m_countedLast));
    report->preview(this, m_context.services);
}

void CountWindow::closeWindow()
{
    close();
}
