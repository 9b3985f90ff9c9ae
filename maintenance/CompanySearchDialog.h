#pragma once

#include "maintenance/SearchDialog.h"

/// Finds a client company by its trade name.
class CompanySearchDialog final : public SearchDialog {
    Q_OBJECT
public:
    explicit CompanySearchDialog(AppContext context, QWidget* parent = nullptr);
    int selectedKey() const override;

protected:
    QStringList queryLines(const QString& condition) const override;
    bool closesWithoutSearch() const override { return false; }
};
