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

const char* const kTag = "tag";
/// As wide as TVAGA.SSITUACAO.
constexpr int kSituationWidth = 30;

QString constant(const char* name) { return ConstantText(QString::fromLatin1(name)); }
QString alias(const char* name) { return sqltext::safeAlias(constant(name)); }

/// The grouping column and the constant that names it, by grouping.
struct GroupingRow {
    const char* column;
    const char* title;
};
constexpr GroupingRow kGroupings[] = {
    {" TEmpresa.sNomeFantasia ", "TXTEMPNOMFA"},
    {" TVaga.sSegmento ", "TXTEMPSEGMT"},
    {" TVaga.sTipoVaga ", "TXTTIPOVAGA"},
    {" TVaga.sSituacao ", "TXTSITUACAO"},
};

} // namespace

VacancyConsultationWindow::VacancyConsultationWindow(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::VacancyConsultationWindow>()), m_dsConsulta(new ui::DataSource(&m_qConsulta, this))
{
    m_ui->setupUi(this);
    m_qConsulta.setObjectName(QStringLiteral("qConsulta"));
    m_qConsulta.setConnection(&m_context.dataModule.connection);
    m_qConsulta.setTransaction(&m_context.dataModule.transaction);
    m_ui->DBGrid1->setDataSource(m_dsConsulta);
    m_ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->cbSituacao->lineEdit()->setMaxLength(kSituationWidth);
    m_ui->cbSituacao->setCurrentIndex(-1);
    m_ui->ceEmpresa->setProperty(kTag, 0);

    chart::PieOptions options;
    options.otherLabel = "Other";
    m_ui->dbchtGrafico->setOptions(options);
    m_ui->dbchtGrafico->setMarks(chart::PieMarks::LabelAndPercent);
    // The percentages are written as the operator's language writes numbers.
    auto followLanguage = [this] { m_ui->dbchtGrafico->setLocale(i18n::languageLocale(m_context.languages.currentLanguage())); };
    followLanguage();
    connect(&m_context.languages, &i18n::LanguageManager::languageChanged, this, followLanguage);

    m_ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->sbLimpaEmpresa->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    m_ui->bbFiltrar->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto guard = [this](void (VacancyConsultationWindow::*handler)()) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_ui->rbListagem, &QRadioButton::toggled, this, guard(&VacancyConsultationWindow::rgTipoResultClick));
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, guard(&VacancyConsultationWindow::SpeedButton1Click));
    connect(m_ui->sbLimpaEmpresa, &QToolButton::clicked, this, guard(&VacancyConsultationWindow::sbLimpaEmpresaClick));
    connect(m_ui->bbFiltrar, &QPushButton::clicked, this, guard(&VacancyConsultationWindow::bbFiltrarClick));
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, guard(&VacancyConsultationWindow::BitBtn1Click));
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &VacancyConsultationWindow::BitBtn2Click);

    new i18n::Translator(this, m_context.languages);
}

VacancyConsultationWindow::~VacancyConsultationWindow()
{
    m_qConsulta.close();
}

void VacancyConsultationWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guarded(m_context.services, [this] { FormShow(); });
}

void VacancyConsultationWindow::FormShow()
{
    fillList(QStringLiteral("SSITUACAO"));
    rgTipoResultClick();
}

void VacancyConsultationWindow::fillList(const QString& column)
{
    QComboBox* box = m_ui->cbSituacao;
    const QString typed = box->currentText();
    box->clear();
    box->addItem(constant("TXTTODAS___"));
    try {
        db::DataSet list;
        list.setConnection(&m_context.dataModule.connection);
        list.setTransaction(&m_context.dataModule.transaction);
        list.setSelectSql(QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM TVAGA ORDER BY  ") + column);
        for (list.open(); !list.eof(); list.next())
            if (!list.field(0).isNull())
                box->addItem(list.field(0).asString());
    } catch (const std::exception&) {
        m_context.services.showError(constant("ERRCARCAMPO") + QStringLiteral(": ") + column);
    }
    // The box is empty at first: no situation chosen.
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

VacancyConsultationWindow::ResultKind VacancyConsultationWindow::resultKind() const
{
    return m_ui->rbResumo->isChecked() ? Resumo : Listagem;
}

VacancyConsultationWindow::Grouping VacancyConsultationWindow::grouping() const
{
    if (m_ui->rbSegmento->isChecked())
        return BySegment;
    if (m_ui->rbTipoVaga->isChecked())
        return ByType;
    if (m_ui->rbSituacaoVaga->isChecked())
        return BySituation;
    return ByCompany;
}

int VacancyConsultationWindow::companyKey() const
{
    return m_ui->ceEmpresa->property(kTag).toInt();
}

void VacancyConsultationWindow::rgTipoResultClick()
{
    const bool listing = resultKind() == Listagem;
    m_ui->gbEmpresa->setVisible(listing);
    m_ui->rgAgruparpor->setVisible(!listing);
    m_ui->PageControl1->setTabVisible(m_ui->PageControl1->indexOf(m_ui->tsGrafico), !listing);
}

void VacancyConsultationWindow::SpeedButton1Click()
{
    CompanySearchDialog dialog(m_context, this);
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int key = dialog.selectedKey();
    if (key <= 0)
        return;
    m_ui->ceEmpresa->setProperty(kTag, key);
    m_ui->ceEmpresa->setText(dialog.selectedText());
}

void VacancyConsultationWindow::sbLimpaEmpresaClick()
{
    m_ui->ceEmpresa->clear();
    m_ui->ceEmpresa->setProperty(kTag, 0);
}

bool VacancyConsultationWindow::datesAreComplete()
{
    for (ui::DateEdit* edit : {m_ui->deDe, m_ui->deAte}) {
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
    const QString text = m_ui->cbSituacao->currentText();
    return !text.isEmpty() && text != m_ui->cbSituacao->itemText(0);
}

void VacancyConsultationWindow::bindDates()
{
    if (!m_ui->deDe->isEmpty())
        m_qConsulta.paramByName(QStringLiteral("dtAbertaDe")).setAsDate(m_ui->deDe->date());
    if (!m_ui->deAte->isEmpty())
        m_qConsulta.paramByName(QStringLiteral("dtAbertaAte")).setAsDate(m_ui->deAte->date());
    // The situation is a value, never part of the statement's text.
    if (situationApplies())
        m_qConsulta.paramByName(QStringLiteral("sSituacao")).setAsString(m_ui->cbSituacao->currentText());
}

void VacancyConsultationWindow::buildListing()
{
    QStringList sql{QStringLiteral("Select TEmpresa.sNomeFantasia ") + alias("TXTEMPNOMFA") + QStringLiteral(", TVaga.sDescrVaga ") +
                        alias("TXTVAGA____") + QStringLiteral(", TVaga.DTABERTURA ") + alias("TXTVAGAABEM"),
                    QStringLiteral("from TEmpresa, TVaga"), QStringLiteral("where TVaga.dwEmpresa = TEmpresa.dwEmpresa")};
    if (companyKey() > 0)
        sql << QStringLiteral(" and TVaga.dwEmpresa = ") + QString::number(companyKey());
    if (!m_ui->deDe->isEmpty())
        sql << QStringLiteral(" and TVaga.DTABERTURA >= :dtAbertaDe");
    if (!m_ui->deAte->isEmpty())
        sql << QStringLiteral(" and TVaga.DTABERTURA <= :dtAbertaAte");
    if (situationApplies())
        sql << QStringLiteral(" and TVaga.sSituacao = :sSituacao");
    m_qConsulta.setSelectSql(sql);
    bindDates();
    m_qConsulta.open();
}

void VacancyConsultationWindow::buildSummary()
{
    const QString g = QString::fromLatin1(kGroupings[grouping()].column);
    QStringList sql{QStringLiteral("Select "), g, QStringLiteral("Descricao, count(TVaga.dwVaga) Qtde"), QStringLiteral("from TVaga")};
    bool conditions = false;
    if (grouping() == ByCompany) {
        sql << QStringLiteral(", TEmpresa") << QStringLiteral("where TVaga.dwEmpresa = TEmpresa.dwEmpresa");
        conditions = true;
    }
    auto join = [&conditions] {
        const QString word = conditions ? QStringLiteral(" and ") : QStringLiteral("where ");
        conditions = true;
        return word;
    };
    if (!m_ui->deDe->isEmpty())
        sql << join() + QStringLiteral(" TVaga.DTABERTURA >= :dtAbertaDe");
    if (!m_ui->deAte->isEmpty())
        sql << join() + QStringLiteral(" TVaga.DTABERTURA <= :dtAbertaAte");
    if (situationApplies())
        sql << join() + QStringLiteral(" TVaga.sSituacao = :sSituacao");
    sql << QStringLiteral(" group by ") << g;
    m_qConsulta.setSelectSql(sql);
    bindDates();
    m_qConsulta.open();
}

void VacancyConsultationWindow::bbFiltrarClick()
{
    if (!datesAreComplete())
        return;
    m_qConsulta.close();
    m_builtKind = -1;
    // A new pie over the summary; a listing leaves the chart empty.
    m_ui->dbchtGrafico->bindDataSet(nullptr, QString(), QString());
    if (resultKind() == Listagem) {
        buildListing();
        consultation::showColumns(*m_ui->DBGrid1, m_qConsulta, {30, 30, 10});
    } else {
        buildSummary();
        consultation::showColumns(*m_ui->DBGrid1, m_qConsulta, {40, 8});
        m_ui->dbchtGrafico->bindDataSet(&m_qConsulta, QStringLiteral("Descricao"), QStringLiteral("Qtde"));
    }
    m_builtKind = resultKind();
    m_builtGrouping = grouping();
    // The result is on another page than the criteria the operator just set.
    m_ui->PageControl1->setCurrentWidget(m_ui->TabSheet2);
}

void VacancyConsultationWindow::BitBtn1Click()
{
    // Each report reads the columns of its own kind of result, and the summary names the grouping
    // of its rows: without such a result (no filter yet, or the kind or the grouping changed
    // since), the consultation runs first with the criteria as they stand.
    const bool otherGrouping = resultKind() == Resumo && m_builtGrouping != grouping();
    if (!m_qConsulta.isActive() || m_builtKind != resultKind() || otherGrouping) {
        bbFiltrarClick();
        if (!m_qConsulta.isActive())
            return;
    }
    if (resultKind() == Listagem) {
        VacancyListingReport report(&m_qConsulta, m_context.services.now(), m_ui->ceEmpresa->text());
        report.preview(this, m_context.services);
    } else {
        VacancySummaryReport report(&m_qConsulta, m_context.services.now(), constant(kGroupings[grouping()].title),
                                      i18n::languageLocale(m_context.languages.currentLanguage()).decimalPoint());
        report.preview(this, m_context.services);
    }
}

void VacancyConsultationWindow::BitBtn2Click()
{
    close();
}
