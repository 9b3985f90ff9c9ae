#pragma once

#include "maintenance/RecordWindow.h"

#include <QDate>
#include <memory>

namespace Ui {
class EmploymentDialog;
}

/// "Experiência Profissional": one past job of a candidate (TCANDIDATOEMPREGO), keyed by the
/// company's name and the entry date; changing either moves the stored row to the new key.
class EmploymentDialog final : public RecordWindow {
    Q_OBJECT
public:
    EmploymentDialog(AppContext context, int candidateKey, QWidget* parent = nullptr);
    ~EmploymentDialog() override;

    void SetRecordKey(int candidateKey, const QString& company, const QDate& entry);
    /// The company and entry date of the row this opening stored last; empty before any.
    QVariantList savedKey() const { return m_savedKey; }

    void saveChanges() override;

private:
    std::unique_ptr<Ui::EmploymentDialog> m_ui;
    int m_candidateKey;
    QVariantList m_savedKey;
};
