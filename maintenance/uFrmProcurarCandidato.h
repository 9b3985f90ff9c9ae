#pragma once

#include "maintenance/uFrmLocalizar.h"

/// Finds a candidate by the column the caller names (name, CPF, city).
class TFrmProcurarCandidato final : public TFrmMainDlgBusca {
    Q_OBJECT
public:
    explicit TFrmProcurarCandidato(AppContext context, QWidget* parent = nullptr);
    /// The candidate column compared with the typed text; set before the dialog is shown.
    QString FilterField = QStringLiteral("SNOME");
    int SelectedKey() const override;

protected:
    QStringList queryLines(const QString& condition) const override;
};
