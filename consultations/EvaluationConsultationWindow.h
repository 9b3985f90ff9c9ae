#pragma once

#include "consultations/EvaluationListingWindow.h"

/// "Consulta Entrevista/Teste": the candidates' tests and interviews in a period, with their
/// pre-test, printed one evaluation per page with its written assessment.
class EvaluationConsultationWindow final : public EvaluationListingWindow {
    Q_OBJECT
public:
    EvaluationConsultationWindow(AppContext context, CandidateOpeners openers, QWidget* parent = nullptr);
    void printResult() override;

protected:
    QString baseStatement() const override;
    QList<ui::DataSetModel::Column> gridColumns() const override;
};
