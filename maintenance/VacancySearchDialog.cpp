#include "maintenance/VacancySearchDialog.h"

#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "platform/i18n/LanguageManager.h"
#include "platform/ui/GuardedApplication.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VacancySearchDialog::VacancySearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    setObjectName(QStringLiteral("TFDlgProcurarVaga"));
    setWindowTitle(QStringLiteral("Procurar Vaga"));
    okButton()->setText(QStringLiteral("Fechar e &Vincular"));
    SearchTable = QStringLiteral("TVAGA");
    SearchField = QStringLiteral("SDESCRVAGA");
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Situação:"), this);
    label->setObjectName(QStringLiteral("lbStatus"));
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    row->addWidget(label);
    row->addWidget(cbStatus, 1);
    optionsArea()->addLayout(row);
    setColumns({QStringLiteral("Cód.Vaga"), QStringLiteral("Título da Vaga"), QStringLiteral("Empresa")},
               {QStringLiteral("DWVAGA"), QStringLiteral("SDESCRVAGA"), QStringLiteral("SNOMEFANTASIA")});
    ui::guarded(m_context.services, [this] { fillSituations(); });
}

void VacancySearchDialog::fillSituations()
{
    cbStatus->clear();
    cbStatus->addItem(m_context.languages.constant(QStringLiteral("TXTTODAS___")));
    auto q = m_context.dm.NewQuery();
    q->setSql(QStringLiteral("select distinct SSTATUS from TSTATUS order by SSTATUS"));
    for (q->open(); !q->eof(); q->next())
        cbStatus->addItem(q->field(0).asString());
    cbStatus->setCurrentIndex(0);
}

QStringList VacancySearchDialog::queryLines(const QString& cond) const
{
    QStringList lines{QStringLiteral("select TVaga.dwVaga, sDescrVaga, tempresa.snomefantasia"), QStringLiteral("from TEMPRESA, TVaga"),
                      QStringLiteral("WHERE "), QStringLiteral("TEmpresa.dwEmpresa = TVaga.dwEmpresa ")};
    if (cbStatus->currentIndex() > 0)
        lines << QStringLiteral(" and UPPER(TVaga.sSituacao) LIKE UPPER(CAST(:SITUACAO AS VARCHAR(100)))");
    lines << QStringLiteral("and ") + cond;
    return lines;
}

void VacancySearchDialog::bindExtra(db::DataSet& query) const
{
    if (cbStatus->currentIndex() > 0)
        query.paramByName(QStringLiteral("SITUACAO")).setAsString(QLatin1Char('%') + cbStatus->currentText() + QLatin1Char('%'));
}

int VacancySearchDialog::SelectedKey() const
{
    db::Field* f = QryLocalizar.isActive() && !QryLocalizar.isEmpty() ? QryLocalizar.findField(QStringLiteral("DWVaga")) : nullptr;
    return f ? f->asInteger() : 0;
}
