/*
 * Sets up the generic search dialog to look for a company by its trade name in TEMPRESA, with two
 * result columns. It supplies the query text around the caller's condition and reads the chosen
 * company's key from the result set.
 */
#include "maintenance/CompanySearchDialog.h"

CompanySearchDialog::CompanySearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    setObjectName(QStringLiteral("TFDlgProcurarEmpresa"));
    setWindowTitle(QStringLiteral("Procurar Empresa"));
    searchTable = QStringLiteral("TEMPRESA");
    searchField = QStringLiteral("SNOMEFANTASIA");
    setColumns({QStringLiteral("Cod"), QStringLiteral("Descr.")}, {QStringLiteral("DWEMPRESA"), QStringLiteral("SNOMEFANTASIA")});
}

QStringList CompanySearchDialog::queryLines(const QString& cond) const
{
    // The condition is placed after WHERE exactly as given, on a second line of its own.
    return {QStringLiteral("SELECT DWEmpresa, SNomeFantasia from TEmpresa"), QStringLiteral("WHERE ") + cond};
}

int CompanySearchDialog::selectedKey() const
{
    // The key is 0 when the results are not open, are empty, or have no DWEmpresa field.
    db::Field* f = m_results.isActive() && !m_results.isEmpty() ? m_results.findField(QStringLiteral("DWEmpresa")) : nullptr;
    return f ? f->asInteger() : 0;
}
