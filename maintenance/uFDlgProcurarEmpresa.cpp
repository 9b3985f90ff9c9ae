/*
 * Sets the company search to TEMPRESA by SNOMEFANTASIA, shown as code and name columns. Its
 * statement selects only those two columns. It accepts only after a search.
 */
#include "maintenance/uFDlgProcurarEmpresa.h"

TFDlgProcurarEmpresa::TFDlgProcurarEmpresa(AppContext context, QWidget* parent) : TFrmMainDlgBusca(context, parent)
{
    setObjectName(QStringLiteral("TFDlgProcurarEmpresa"));
    setWindowTitle(QStringLiteral("Procurar Empresa"));
    SearchTable = QStringLiteral("TEMPRESA");
    SearchField = QStringLiteral("SNOMEFANTASIA");
    setColumns({QStringLiteral("Cod"), QStringLiteral("Descr.")}, {QStringLiteral("DWEMPRESA"), QStringLiteral("SNOMEFANTASIA")});
}

QStringList TFDlgProcurarEmpresa::queryLines(const QString& cond) const
{
    return {QStringLiteral("SELECT DWEmpresa, SNomeFantasia from TEmpresa"), QStringLiteral("WHERE ") + cond};
}

int TFDlgProcurarEmpresa::SelectedKey() const
{
    // DWEmpresa is read by name from the current row; the result is 0 when there is none.
    db::Field* f = QryLocalizar.isActive() && !QryLocalizar.isEmpty() ? QryLocalizar.findField(QStringLiteral("DWEmpresa")) : nullptr;
    return f ? f->asInteger() : 0;
}
