#pragma once

#include "consultations/EvaluationListingWindow.h"

#include <vector>

/// "Limpeza de Curriculos": the evaluations with a pre-test of candidates that have a desired
/// function, printed as a list, and the CV clean-up that deletes every listed candidate with
/// his functions, jobs, schooling and evaluations.
class CvCleanupWindow final : public EvaluationListingWindow {
    Q_OBJECT
public:
    CvCleanupWindow(AppContext context, CandidateOpeners openers, QWidget* parent = nullptr);
    void printResult() override;
    void cleanUp();

    /// The keys of the candidates a clean-up deletes, from the criteria as they stand.
    QString buildKeyStatement() const;

protected:
    QString baseStatement() const override;
    QList<ui::DataSetModel::Column> gridColumns() const override;

private:
    void deleteListedCandidates();
    std::vector<int> readKeys();
};
