#include "maintenance/CompanySearchDialog.h"

CompanySearchDialog::CompanySearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    setObjectName(QStringLiteral("TFDlgProcurarEmpresa"));
    setWindowTitle(QStringLiteral("Procurar Empresa"));
    SearchTable = QStringLiteral("TEMPRESA");
    SearchField = QStringLiteral("SNOMEFANTASIA");
    setColumns({QStringLiteral("Cod"), QStringLiteral("Descr.")}, {QStringLiteral("DWEMPRESA"), QStringLiteral("SNOMEFANTASIA")});
}

QStringList CompanySearchDialog::queryLines(const QString& cond) const
{
    return {QStringLiteral("SELECT DWEmpresa, SNomeFantasia from TEmpresa"), QStringLiteral("WHERE ") + cond};
}

int CompanySearchDialog::SelectedKey() const
{
    db::Field* f = QryLocalizar.isActive() && !QryLocalizar.isEmpty() ? QryLocalizar.findField(QStringLiteral("DWEmpresa")) : nullptr;
    return f ? f->asInteger() : 0;
}
