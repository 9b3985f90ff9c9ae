#pragma once

#include "maintenance/RecordWindow.h"

#include <QDate>
#include <memory>

namespace Ui {
class EvaluationDialog;
}

/// "Testes/Entrevistas": one test or interview of a candidate (TCANDIDATOAVALIACAO), keyed by
/// its type and date; changing either moves the stored row to the new key. The evaluating
/// employee has no control: it is always 1.
class EvaluationDialog final : public RecordWindow {
    Q_OBJECT
public:
    EvaluationDialog(AppContext context, int candidateKey, QWidget* parent = nullptr);
    ~EvaluationDialog() override;

    void SetRecordKey(int candidateKey, int type, const QDate& date);
    /// The type and date of the row this opening stored last; empty before any.
    QVariantList savedKey() const { return m_savedKey; }

    void saveChanges() override;

private:
    std::unique_ptr<Ui::EvaluationDialog> m_ui;
    db::DataSet m_preTests;
    int m_candidateKey;
    QVariantList m_savedKey;
};
