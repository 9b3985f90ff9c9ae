/*
 * Adapts the search dialog to vacancies. It joins TVaga with TEMPRESA to list each vacancy's code,
 * title and company trade name, and adds a situation box under the search text. It returns the
 * DWVaga of the chosen row, and it accepts only after a search.
 */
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
    searchTable = QStringLiteral("TVAGA");
    searchField = QStringLiteral("SDESCRVAGA");
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Situação:"), this);
    label->setObjectName(QStringLiteral("lbStatus"));
    m_statusCombo = new QComboBox(this);
    m_statusCombo->setObjectName(QStringLiteral("cbStatus"));
    row->addWidget(label);
    row->addWidget(m_statusCombo, 1);
    optionsArea()->addLayout(row);
    setColumns({QStringLiteral("Cód.Vaga"), QStringLiteral("Título da Vaga"), QStringLiteral("Empresa")},
               {QStringLiteral("DWVAGA"), QStringLiteral("SDESCRVAGA"), QStringLiteral("SNOMEFANTASIA")});
    // The box is filled at construction through ui::guarded, so a failing query goes through the
    // same guard as the handlers.
    ui::guarded(m_context.services, [this] { fillSituations(); });
}

void VacancySearchDialog::fillSituations()
{
    m_statusCombo->clear();
    // Index 0 is the all-situations entry; each later entry is a distinct SSTATUS value, in sorted
    // order.
    m_statusCombo->addItem(m_context.languages.constant(QStringLiteral("TXTTODAS___")));
    auto q = m_context.dataModule.newQuery();
    q->setSql(QStringLiteral("select distinct SSTATUS from TSTATUS order by SSTATUS"));
    for (q->open(); !q->eof(); q->next())
        m_statusCombo->addItem(q->field(0).asString());
    m_statusCombo->setCurrentIndex(0);
}

QStringList VacancySearchDialog::queryLines(const QString& cond) const
{
    QStringList lines{QStringLiteral("select TVaga.dwVaga, sDescrVaga, tempresa.snomefantasia"), QStringLiteral("from TEMPRESA, TVaga"),
                      QStringLiteral("WHERE "), QStringLiteral("TEmpresa.dwEmpresa = TVaga.dwEmpresa ")};
    // The situation line is added only past index 0; bindExtra tests the same index, so :SITUACAO
    // is bound exactly when the statement holds it.
    if (m_statusCombo->currentIndex() > 0)
        lines << QStringLiteral(" and UPPER(TVaga.sSituacao) LIKE UPPER(CAST(:SITUACAO AS VARCHAR(100)))");
    lines << QStringLiteral("and ") + cond;
    return lines;
}

void VacancySearchDialog::bindExtra(db::DataSet& query) const
{
    if (m_statusCombo->currentIndex() > 0)
        query.paramByName(QStringLiteral("SITUACAO")).setAsString(QLatin1Char('%') + m_statusCombo->currentText() + QLatin1Char('%'));
}

int VacancySearchDialog::selectedKey() const
{
    db::Field* f = m_results.isActive() && !m_results.isEmpty() ? m_results.findField(QStringLiteral("DWVaga")) : nullptr;
    return f ? f->asInteger() : 0;
}
