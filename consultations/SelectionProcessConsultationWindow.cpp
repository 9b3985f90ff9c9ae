#include "consultations/SelectionProcessConsultationWindow.h"

#include "consultations/ConsultationReport.h"
#include "consultations/SelectionProcessReport.h"
#include "core/DataModule.h"
#include "core/Localization.h"
#include "maintenance/CandidateSearchDialog.h"
#include "maintenance/CompanySearchDialog.h"
#include "maintenance/VacancySearchDialog.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"
#include "search/SqlText.h"

#include "ui_SelectionProcessConsultationWindow.h"

#include <QStyle>

namespace {

const char* const kTag = "tag";

/// A result column named in the operator's language, written so that any text stays a name.
QString alias(const char* constant) { return sqltext::safeAlias(ConstantText(QString::fromLatin1(constant))); }

// An entry whose status was never set is still a candidate in the process: the status table is
// joined on the left, so the entry is listed with an empty status.
const QStringList kJoins = {
    QStringLiteral("From TEmpresa, TVaga, TCandidato, TVagaCandidato"),
    QStringLiteral("left join TVagaCandStatus on TVagaCandidato.byStatus = TVagaCandStatus.byStatus"),
    QStringLiteral("Where TEmpresa.dwEmpresa = TVaga.dwEmpresa and"),
    QStringLiteral("TVaga.dwVaga = TVagaCandidato.dwVaga and"),
    QStringLiteral("TCandidato.dwCandidato = TVagaCandidato.dwCandidato"),
};

} // namespace

SelectionProcessConsultationWindow::SelectionProcessConsultationWindow(AppContext context, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(std::make_unique<Ui::SelectionProcessConsultationWindow>()),
      m_dsConsulta(new ui::DataSource(&m_qConsulta, this))
{
    m_ui->setupUi(this);
    m_qConsulta.setObjectName(QStringLiteral("qConsulta"));
    m_qConsulta.setConnection(&m_context.dataModule.connection);
    m_qConsulta.setTransaction(&m_context.dataModule.transaction);
    m_qConsulta.setSelectSql(initialSql());
    m_ui->DBGrid1->setDataSource(m_dsConsulta);
    m_ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_ui->sbLimpaEmpresa->setProperty(kTag, 1);
    m_ui->sbLimpaVaga->setProperty(kTag, 2);
    m_ui->sbLimpaCandidato->setProperty(kTag, 3);
    for (QLineEdit* e : {m_ui->ceEmpresa, m_ui->ceVaga, m_ui->ceCandidato})
        e->setProperty(kTag, 0);
    for (QToolButton* b : {m_ui->SpeedButton1, m_ui->SpeedButton2, m_ui->SpeedButton4})
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    for (QToolButton* b : {m_ui->sbLimpaEmpresa, m_ui->sbLimpaVaga, m_ui->sbLimpaCandidato})
        b->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    m_ui->bbFiltrar->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto guard = [this](auto handler) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { handler(); }); };
    };
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, guard([this] { ceEmpresaButtonClick(); }));
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this, guard([this] { ceVagaButtonClick(); }));
    connect(m_ui->SpeedButton4, &QToolButton::clicked, this, guard([this] { ceCandidatoButtonClick(); }));
    for (QToolButton* b : {m_ui->sbLimpaEmpresa, m_ui->sbLimpaVaga, m_ui->sbLimpaCandidato})
        connect(b, &QToolButton::clicked, this, guard([this, b] { sbLimpaEmpresaClick(b->property(kTag).toInt()); }));
    connect(m_ui->bbFiltrar, &QPushButton::clicked, this, guard([this] { bbFiltrarClick(); }));
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, guard([this] { BitBtn1Click(); }));
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    new i18n::Translator(this, m_context.languages);
}

SelectionProcessConsultationWindow::~SelectionProcessConsultationWindow()
{
    m_qConsulta.close();
}

QStringList SelectionProcessConsultationWindow::initialSql()
{
    QStringList sql{QStringLiteral("Select TEmpresa.SNomeFantasia Empresa, TVaga.SDescrVaga Vaga, TVaga.SSituacao Vaga_Sit, "),
                    QStringLiteral("TCandidato.SNome Candidato, TVagaCandStatus.SDescrStatus Cand_Sit")};
    sql << kJoins << QStringLiteral("order by") << QStringLiteral("TEmpresa.SNomeFantasia, TVaga.SDescrVaga, TCandidato.SNome");
    return sql;
}

int SelectionProcessConsultationWindow::keyOf(const QLineEdit* edit)
{
    return edit->property(kTag).toInt();
}

void SelectionProcessConsultationWindow::choose(SearchDialog& dialog, QLineEdit* edit)
{
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int key = dialog.selectedKey();
    if (key <= 0)
        return;
    edit->setProperty(kTag, key);
    edit->setText(dialog.selectedText());
}

void SelectionProcessConsultationWindow::ceEmpresaButtonClick()
{
    CompanySearchDialog dialog(m_context, this);
    choose(dialog, m_ui->ceEmpresa);
}

void SelectionProcessConsultationWindow::ceVagaButtonClick()
{
    VacancySearchDialog dialog(m_context, this);
    choose(dialog, m_ui->ceVaga);
}

void SelectionProcessConsultationWindow::ceCandidatoButtonClick()
{
    CandidateSearchDialog dialog(m_context, this);
    dialog.FilterField = QStringLiteral("SNOME");
    choose(dialog, m_ui->ceCandidato);
}

void SelectionProcessConsultationWindow::sbLimpaEmpresaClick(int tag)
{
    QLineEdit* edit = nullptr;
    switch (tag) {
    case 1:
        edit = m_ui->ceEmpresa;
        break;
    case 2:
        edit = m_ui->ceVaga;
        break;
    case 3:
        edit = m_ui->ceCandidato;
        break;
    default:
        return;
    }
    edit->clear();
    edit->setProperty(kTag, 0);
}

void SelectionProcessConsultationWindow::bbFiltrarClick()
{
    m_qConsulta.close();
    QStringList sql;
    sql << QStringLiteral("Select TEmpresa.SNomeFantasia ") + alias("TXTEMPNOMFA") + QStringLiteral(", TVaga.SDescrVaga ") +
               alias("TXTVAGA____") + QStringLiteral(", TVaga.SSituacao ") + alias("TXTSITUACAO") + QStringLiteral(", ")
        << QStringLiteral("TCandidato.SNome ") + alias("TXTCANDNOME") + QStringLiteral(", TVagaCandStatus.SDescrStatus ") +
               alias("TXTCANDSITU")
        << kJoins;
    // The keys come from the search dialogs as numbers: written as numbers they cannot be text.
    if (const int key = keyOf(m_ui->ceEmpresa); key > 0)
        sql << QStringLiteral("and TEmpresa.dwEmpresa = ") + QString::number(key);
    if (const int key = keyOf(m_ui->ceVaga); key > 0)
        sql << QStringLiteral("and TVagaCandidato.dwVaga = ") + QString::number(key);
    if (const int key = keyOf(m_ui->ceCandidato); key > 0)
        sql << QStringLiteral("and TVagaCandidato.dwCandidato = ") + QString::number(key);
    sql << QStringLiteral("Order by TEmpresa.SNomeFantasia, TVaga.SDescrVaga, TCandidato.SNome");
    m_qConsulta.setSelectSql(sql);
    m_qConsulta.open();
    showColumns();
}

void SelectionProcessConsultationWindow::showColumns()
{
    consultation::showColumns(*m_ui->DBGrid1, m_qConsulta, {23, 24, 9, 30, 18});
}

void SelectionProcessConsultationWindow::BitBtn1Click()
{
    const bool wasOpen = m_qConsulta.isActive();
    SelectionProcessReport report(&m_qConsulta, m_context.services.now());
    report.preview(this, m_context.services);
    if (!wasOpen && m_qConsulta.isActive())
        showColumns();
}

void SelectionProcessConsultationWindow::BitBtn2Click()
{
    close();
}
