/*
 * Lists the entries of candidates in vacancies, by company, vacancy and candidate. The three
 * search buttons store a chosen key in each edit's "tag" property, and the clear buttons reset it
 * to 0. filter rebuilds m_result's statement from those keys and reopens it. Before any filter,
 * m_result holds initialSql with fixed column names, while filter names the columns in the
 * operator's language. printResult hands m_result itself to SelectionProcessReport, which reads
 * columns by position, so either statement prints.
 */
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

// One property name serves two roles: on the edits it holds the chosen key (0 for none), and on
// the clear buttons the number of the edit they clear.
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
      m_resultSource(new ui::DataSource(&m_result, this))
{
    m_ui->setupUi(this);
    m_result.setObjectName(QStringLiteral("qConsulta"));
    m_result.setConnection(&m_context.dataModule.connection);
    m_result.setTransaction(&m_context.dataModule.transaction);
    // Until the first filter the dataset holds the unfiltered statement, which the report can run
    // when printing.
    m_result.setSelectSql(initialSql());
    m_ui->resultGrid->setDataSource(m_resultSource);
    m_ui->resultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The clear buttons carry 1 to 3 for clearChoice; the edits start at 0, meaning no choice.
    m_ui->clearCompanyButton->setProperty(kTag, 1);
    m_ui->clearVacancyButton->setProperty(kTag, 2);
    m_ui->clearCandidateButton->setProperty(kTag, 3);
    for (QLineEdit* e : {m_ui->companyEdit, m_ui->vacancyEdit, m_ui->candidateEdit})
        e->setProperty(kTag, 0);
    for (QToolButton* b : {m_ui->companyButton, m_ui->vacancyButton, m_ui->candidateButton})
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    for (QToolButton* b : {m_ui->clearCompanyButton, m_ui->clearVacancyButton, m_ui->clearCandidateButton})
        b->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    m_ui->filterButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_ui->printButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->closeButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Each click handler runs inside ui::guarded with the window's services; Close is connected
    // without it.
    auto guard = [this](auto handler) {
        return [this, handler] { ui::guarded(m_context.services, [this, handler] { handler(); }); };
    };
    connect(m_ui->companyButton, &QToolButton::clicked, this, guard([this] { chooseCompany(); }));
    connect(m_ui->vacancyButton, &QToolButton::clicked, this, guard([this] { chooseVacancy(); }));
    connect(m_ui->candidateButton, &QToolButton::clicked, this, guard([this] { chooseCandidate(); }));
    for (QToolButton* b : {m_ui->clearCompanyButton, m_ui->clearVacancyButton, m_ui->clearCandidateButton})
        connect(b, &QToolButton::clicked, this, guard([this, b] { clearChoice(b->property(kTag).toInt()); }));
    connect(m_ui->filterButton, &QPushButton::clicked, this, guard([this] { filter(); }));
    connect(m_ui->printButton, &QPushButton::clicked, this, guard([this] { printResult(); }));
    connect(m_ui->closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });

    new i18n::Translator(this, m_context.languages);
}

SelectionProcessConsultationWindow::~SelectionProcessConsultationWindow()
{
    m_result.close();
}

QStringList SelectionProcessConsultationWindow::initialSql()
{
    QStringList sql{QStringLiteral("Select TEmpresa.SNomeFantasia Empresa, TVaga.SDescrVaga Vaga, TVaga.SSituacao Vaga_Sit, "),
                    QStringLiteral("TCandidato.SNome Candidato, TVagaCandStatus.SDescrStatus Cand_Sit")};
    // The same joins as filter, with no conditions; the column names here are fixed, not
    // translated.
    sql << kJoins << QStringLiteral("order by") << QStringLiteral("TEmpresa.SNomeFantasia, TVaga.SDescrVaga, TCandidato.SNome");
    return sql;
}

// A missing or non-numeric property reads as 0, which filter treats as no choice.
int SelectionProcessConsultationWindow::keyOf(const QLineEdit* edit)
{
    return edit->property(kTag).toInt();
}

void SelectionProcessConsultationWindow::choose(SearchDialog& dialog, QLineEdit* edit)
{
    // A cancelled dialog or a key of 0 or less leaves the edit's previous choice untouched.
    if (m_context.services.runModal(dialog) != QDialog::Accepted)
        return;
    const int key = dialog.selectedKey();
    if (key <= 0)
        return;
    edit->setProperty(kTag, key);
    edit->setText(dialog.selectedText());
}

void SelectionProcessConsultationWindow::chooseCompany()
{
    CompanySearchDialog dialog(m_context, this);
    choose(dialog, m_ui->companyEdit);
}

void SelectionProcessConsultationWindow::chooseVacancy()
{
    VacancySearchDialog dialog(m_context, this);
    choose(dialog, m_ui->vacancyEdit);
}

void SelectionProcessConsultationWindow::chooseCandidate()
{
    CandidateSearchDialog dialog(m_context, this);
    dialog.FilterField = QStringLiteral("SNOME");
    choose(dialog, m_ui->candidateEdit);
}

void SelectionProcessConsultationWindow::clearChoice(int tag)
{
    QLineEdit* edit = nullptr;
    // Any tag other than 1, 2 or 3 clears nothing.
    switch (tag) {
    case 1:
        edit = m_ui->companyEdit;
        break;
    case 2:
        edit = m_ui->vacancyEdit;
        break;
    case 3:
        edit = m_ui->candidateEdit;
        break;
    default:
        return;
    }
    edit->clear();
    edit->setProperty(kTag, 0);
}

void SelectionProcessConsultationWindow::filter()
{
    // Closed first, so the new statement is set on a closed dataset.
    m_result.close();
    QStringList sql;
    // Each column name comes from a language constant through alias, so the grid titles follow the
    // operator's language.
    sql << QStringLiteral("Select TEmpresa.SNomeFantasia ") + alias("TXTEMPNOMFA") + QStringLiteral(", TVaga.SDescrVaga ") +
               alias("TXTVAGA____") + QStringLiteral(", TVaga.SSituacao ") + alias("TXTSITUACAO") + QStringLiteral(", ")
        << QStringLiteral("TCandidato.SNome ") + alias("TXTCANDNOME") + QStringLiteral(", TVagaCandStatus.SDescrStatus ") +
               alias("TXTCANDSITU")
        << kJoins;
    // The keys come from the search dialogs as numbers: written as numbers they cannot be text.
    if (const int key = keyOf(m_ui->companyEdit); key > 0)
        sql << QStringLiteral("and TEmpresa.dwEmpresa = ") + QString::number(key);
    // Like the company condition, each condition starts with "and" because the last line of kJoins
    // ends the Where without one; key 7 gives "and TVagaCandidato.dwVaga = 7".
    if (const int key = keyOf(m_ui->vacancyEdit); key > 0)
        sql << QStringLiteral("and TVagaCandidato.dwVaga = ") + QString::number(key);
    if (const int key = keyOf(m_ui->candidateEdit); key > 0)
        sql << QStringLiteral("and TVagaCandidato.dwCandidato = ") + QString::number(key);
    sql << QStringLiteral("Order by TEmpresa.SNomeFantasia, TVaga.SDescrVaga, TCandidato.SNome");
    m_result.setSelectSql(sql);
    m_result.open();
    showColumns();
}

void SelectionProcessConsultationWindow::showColumns()
{
    // The five widths go to the columns in select order: company 23, vacancy 24, vacancy situation
    // 9, candidate 30, candidate status 18.
    consultation::showColumns(*m_ui->resultGrid, m_result, {23, 24, 9, 30, 18});
}

void SelectionProcessConsultationWindow::printResult()
{
    // The report may open a dataset that was closed; if it does, the grid's columns are then sized
    // as they are after a filter.
    const bool wasOpen = m_result.isActive();
    SelectionProcessReport report(&m_result, m_context.services.now());
    report.preview(this, m_context.services);
    if (!wasOpen && m_result.isActive())
        showColumns();
}

void SelectionProcessConsultationWindow::closeWindow()
{
    close();
}
