/*
 * Quick search over TCANDIDATO that shows code and name. queryLines builds the select from the
 * column in FilterField and from the condition the base dialog makes for that column with the
 * whole-word and case check boxes. selectedKey then reads DWCandidato from the current result row.
 */
#include "maintenance/CandidateSearchDialog.h"

#include <QCheckBox>
#include <QRegularExpression>

CandidateSearchDialog::CandidateSearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    setObjectName(QStringLiteral("TFrmProcurarCandidato"));
    setWindowTitle(QStringLiteral("Procura Rápida"));
    searchTable = QStringLiteral("TCANDIDATO");
    searchField = QStringLiteral("SNOME");
    setColumns({QStringLiteral("Código"), QStringLiteral("Nome")}, {QStringLiteral("DWCANDIDATO"), QStringLiteral("SNOME")});
}

QStringList CandidateSearchDialog::queryLines(const QString&) const
{
    // The compared column comes from the calling window; only a plain column name is taken.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // FilterField goes into the SQL text, so anything but a plain identifier falls back to SNOME:
    // "SCPF" is used, "T.SCPF" is not.
    const QString column = identifier.match(FilterField).hasMatch() ? FilterField : QStringLiteral("SNOME");
    return {QStringLiteral("SELECT DWCandidato, SNome from TCANDIDATO"), QStringLiteral("WHERE"),
            condition(column, m_wholeWordBox->isChecked(), m_caseSensitiveBox->isChecked())};
}

int CandidateSearchDialog::selectedKey() const
{
    // With no active result, an empty result or no DWCandidato column, the key is 0.
    db::Field* f = m_results.isActive() && !m_results.isEmpty() ? m_results.findField(QStringLiteral("DWCandidato")) : nullptr;
    return f ? f->asInteger() : 0;
}
