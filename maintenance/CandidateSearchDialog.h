#pragma once

#include "maintenance/SearchDialog.h"

/// Finds a candidate by the column the caller names (name, CPF, city).
class CandidateSearchDialog final : public SearchDialog {
    Q_OBJECT
public:
    explicit CandidateSearchDialog(AppContext context, QWidget* parent = nullptr);
    /// The candidate column compared with the typed text; set before the dialog is shown.
    QString FilterField = QStringLiteral("SNOME");
    int selectedKey() const override;

protected:
    QStringList queryLines(const QString& condition) const override;
};
