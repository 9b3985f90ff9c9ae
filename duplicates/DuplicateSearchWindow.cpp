#include "duplicates/DuplicateSearchWindow.h"

#include "ui_DuplicateSearchWindow.h"

#include "core/DataModule.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldType.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/Services.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

/// A typed text goes to the server as a parameter as wide as an edit allows, so a text longer
/// than the column it is compared with simply matches nothing instead of failing to bind.
QString typedText(const char* name) { return QStringLiteral("CAST(:%1 AS VARCHAR(8191))").arg(QLatin1String(name)); }

bool hasDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

DuplicateSearchWindow::DuplicateSearchWindow(AppContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      m_context(context), m_ui(std::make_unique<Ui::DuplicateSearchWindow>()), dsqConsulta(new ui::DataSource(this))
{
    m_ui->setupUi(this);
    edNome = m_ui->edNome;
    edEndereco = m_ui->edEndereco;
    edCidade = m_ui->edCidade;
    edCEP = m_ui->edCEP;
    edCPF = m_ui->edCPF;
    edRG = m_ui->edRG;
    edDataNasc = m_ui->edDataNasc;
    ckbNome = m_ui->ckbNome;
    ckbEndereco = m_ui->ckbEndereco;
    ckbCidade = m_ui->ckbCidade;
    ckbCEP = m_ui->ckbCEP;
    ckbCPF = m_ui->ckbCPF;
    ckbRG = m_ui->ckbRG;
    ckbDataNasc = m_ui->ckbDataNasc;
    SpeedButton1 = m_ui->SpeedButton1;
    SpeedButton2 = m_ui->SpeedButton2;
    DBGrid1 = m_ui->DBGrid1;

    qConsulta.setObjectName(QStringLiteral("qConsulta"));
    qConsulta.setConnection(&m_context.dataModule.connection);
    qConsulta.setTransaction(&m_context.dataModule.transaction);
    dsqConsulta->setObjectName(QStringLiteral("dsqConsulta"));
    dsqConsulta->setDataSet(&qConsulta);
    ui::bindForm(this, {dsqConsulta}, &m_context.services);

    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(DBGrid1, &ui::DBGrid::titleClicked, this, [this](int column, const QString&) { DBGrid1TitleClick(column); });
}

DuplicateSearchWindow::~DuplicateSearchWindow()
{
    try {
        qConsulta.close();
    } catch (...) {
    }
}

void DuplicateSearchWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_translated)
        return;
    m_translated = true;
    new i18n::Translator(this, m_context.languages);
}

void DuplicateSearchWindow::setCriteria(const Criteria& criteria)
{
    edNome->setText(criteria.nome);
    edEndereco->setText(criteria.endereco);
    edCidade->setText(criteria.cidade);
    edCEP->setText(criteria.cep);
    edCPF->setText(criteria.cpf);
    edRG->setText(criteria.rg);
    edDataNasc->setText(criteria.dataNasc);
}

void DuplicateSearchWindow::checkComparison(Comparison comparison)
{
    (comparison == Comparison::Cpf ? ckbCPF : ckbNome)->setChecked(true);
}

bool DuplicateSearchWindow::RunSearch(int sortColumn)
{
    return ui::guarded(m_context.services, [&] { search(sortColumn); });
}

void DuplicateSearchWindow::search(int sortColumn)
{
    struct Criterion {
        QCheckBox* box;
        QString condition;
        const char* param;
        QLineEdit* edit;
    };
    // The fixed order of the conditions; the birth date is bound as a date below.
    const Criterion criteria[] = {
        {ckbNome, QStringLiteral("POSITION(%1 IN sNOME) > 0").arg(typedText("pNome")), "pNome", edNome},
        {ckbEndereco, QStringLiteral("sEndereco = ") + typedText("pEndereco"), "pEndereco", edEndereco},
        {ckbCPF, QStringLiteral("SCPF = ") + typedText("pCPF"), "pCPF", edCPF},
        {ckbRG, QStringLiteral("sRG = ") + typedText("pRG"), "pRG", edRG},
        {ckbDataNasc, QStringLiteral("DTDATANASC = :pDataNasc"), nullptr, edDataNasc},
        {ckbCidade, QStringLiteral("sCidade = ") + typedText("pCidade"), "pCidade", edCidade},
        {ckbCEP, QStringLiteral("sCep = ") + typedText("pCep"), "pCep", edCEP},
    };

    // Read the date before anything changes: an impossible date leaves the previous result.
    std::optional<QDate> birthDate;
    if (ckbDataNasc->isChecked() && hasDigit(edDataNasc->text())) {
        birthDate = db::parseDayMonthYear(edDataNasc->text().trimmed());
        if (!birthDate)
            throw db::DbError(QCoreApplication::translate("ui", "'%1' não é uma data válida").arg(edDataNasc->text()));
    }

    qConsulta.close();
    QStringList lines{QStringLiteral("Select "), QStringLiteral("SCPF, SNOME, SENDERECO, SCIDADE, SUF, SCEP, DTDATANASC, SRG, DWCANDIDATO"),
                      QStringLiteral("FROM TCandidato"), QStringLiteral("WHERE ")};
    int conditions = 0;
    for (const Criterion& c : criteria) {
        if (!c.box->isChecked())
            continue;
        if (conditions++ > 0)
            lines << QStringLiteral("AND");
        lines << c.condition;
    }
    lines << QStringLiteral("ORDER BY ") + QString::number(sortColumn + 1);
    qConsulta.setSelectSql(lines);
    qConsulta.params().clearValues();  // an empty birth date must not match the one of the last search
    // Without any comparison there is nothing to look for: no statement, an empty grid.
    if (conditions == 0)
        return;
    for (const Criterion& c : criteria)
        if (c.box->isChecked() && c.param)
            qConsulta.paramByName(QLatin1String(c.param)).setAsString(c.edit->text());
    if (birthDate)
        qConsulta.paramByName(QStringLiteral("pDataNasc")).setAsDate(*birthDate);
    qConsulta.open();
    DBGrid1->resizeColumnsToContents();  // a CPF or a date shown whole
}

void DuplicateSearchWindow::SpeedButton1Click() { RunSearch(1); }

void DuplicateSearchWindow::SpeedButton2Click() { close(); }

void DuplicateSearchWindow::DBGrid1TitleClick(int column) { RunSearch(column); }
