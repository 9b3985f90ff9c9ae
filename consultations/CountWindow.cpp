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
      m_dsGrafico(new ui::DataSource(&m_cdsGrafico, this))
{
    m_ui->setupUi(this);
    setObjectName(m_definition.formKey);
    setWindowTitle(m_definition.caption);
    m_cdsGrafico.setObjectName(QStringLiteral("CdsGrafico"));
    m_cdsGrafico.setConnection(&m_context.dataModule.connection);
    m_cdsGrafico.setTransaction(&m_context.dataModule.transaction);
    m_cdsGrafico.setSelectSql(m_definition.sql);

    m_ui->DBGrid1->setDataSource(m_dsGrafico);
    m_ui->DBGrid1->setColumns(m_definition.gridColumns);
    m_ui->DBGrid1->verticalHeader()->hide();  // no indicator column

    chart::PieOptions options;
    options.otherThresholdPercent = m_definition.otherThresholdPercent;
    options.otherLabel = "Outras Funções";
    options.decimals = 1;
    m_ui->DBChart1->setOptions(options);
    m_ui->DBChart1->setMarks(chart::PieMarks::Percent);
    m_ui->DBChart1->bindDataSet(&m_cdsGrafico, m_definition.labelColumn, QStringLiteral("QUANT"));
    // The percentages are written as the operator's language writes numbers.
    auto followLanguage = [this] { m_ui->DBChart1->setLocale(i18n::languageLocale(m_context.languages.currentLanguage())); };
    followLanguage();
    connect(&m_context.languages, &i18n::LanguageManager::languageChanged, this, followLanguage);

    m_ui->actExecute->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_ui->ActPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->actSair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto guard = [this](void (CountWindow::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_ui->actExecute, &QAction::triggered, this, guard(&CountWindow::actExecuteExecute));
    connect(m_ui->ActPrint, &QAction::triggered, this, guard(&CountWindow::ActPrintExecute));
    connect(m_ui->actSair, &QAction::triggered, this, &CountWindow::actSairExecute);
    connect(m_ui->edDtInicial, &QLineEdit::textChanged, this, guard(&CountWindow::edDtInicialChange));
    connect(m_ui->edDtFinal, &QLineEdit::textChanged, this, guard(&CountWindow::edDtInicialChange));

    new i18n::Translator(this, m_context.languages);
    // The tool bar's captions carry their access keys, as menu items do.
    for (QAction* a : {m_ui->actExecute, m_ui->ActPrint, m_ui->actSair}) {
        a->setShortcut(QKeySequence::mnemonic(a->text()));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    FormCreate();
}

CountWindow::~CountWindow() = default;

void CountWindow::FormCreate()
{
    m_ui->ComboBox1->setCurrentIndex(0);
}

bool CountWindow::periodIsValid()
{
    const QStringList failures = ui::checkPeriod(*m_ui->edDtInicial, *m_ui->edDtFinal);
    for (const QString& name : failures) {
        m_context.services.showError(ConstantText(name));
        m_ui->edDtInicial->setFocus();
    }
    return failures.isEmpty();
}

bool CountWindow::runCount()
{
    if (!periodIsValid())
        return false;
    const QDate first = m_ui->edDtInicial->date();
    const QDate last = m_ui->edDtFinal->date();
    m_cdsGrafico.close();
    m_countedFirst = m_countedLast = QDate();
    // Midnight of each day: a registration on the last day counts.
    m_cdsGrafico.params().at(0).setAsDateTime(QDateTime(first, QTime(0, 0)));
    m_cdsGrafico.params().at(1).setAsDateTime(QDateTime(last, QTime(0, 0)));
    m_cdsGrafico.open();
    m_countedFirst = first;
    m_countedLast = last;
    return true;
}

void CountWindow::actExecuteExecute()
{
    runCount();
}

void CountWindow::edDtInicialChange()
{
    m_cdsGrafico.close();
    m_countedFirst = m_countedLast = QDate();
}

void CountWindow::ActPrintExecute()
{
    // The report prints the counts of the period it names: without counts for the dates as they
    // stand (none yet, or a date changed since), the period is checked and counted first.
    if (!m_cdsGrafico.isActive() && !runCount())
        return;
    std::unique_ptr<CountReport> report = m_definition.makeReport(m_context);
    report->setQuery(m_cdsGrafico.selectSql(), m_cdsGrafico.params());
    report->setPeriodText(CountReport::periodText(m_countedFirst, m_countedLast));
    report->preview(this, m_context.services);
}

void CountWindow::actSairExecute()
{
    close();
}
