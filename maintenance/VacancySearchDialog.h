#pragma once

#include "maintenance/SearchDialog.h"

class QComboBox;

/// Finds a vacancy by its title, optionally only those of one situation.
class VacancySearchDialog final : public SearchDialog {
    Q_OBJECT
public:
    explicit VacancySearchDialog(AppContext context, QWidget* parent = nullptr);
    int selectedKey() const override;
    QComboBox* situation() const { return m_statusCombo; }
    /// Fills the situation box: "Todas", then the situations of TSTATUS.
    void fillSituations();

protected:
    QStringList queryLines(const QString& condition) const override;
    void bindExtra(db::DataSet& query) const override;
    bool closesWithoutSearch() const override { return false; }

private:
    QComboBox* m_statusCombo;
};
