#pragma once

#include "maintenance/uFrmLocalizar.h"

/// Finds a client company by its trade name.
class TFDlgProcurarEmpresa final : public TFrmMainDlgBusca {
    Q_OBJECT
public:
    explicit TFDlgProcurarEmpresa(AppContext context, QWidget* parent = nullptr);
    int SelectedKey() const override;

protected:
    QStringList queryLines(const QString& condition) const override;
    bool closesWithoutSearch() const override { return false; }
};
