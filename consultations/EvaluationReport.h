#pragma once

#include "platform/report/Report.h"

#include <QDateTime>

/// "Avaliação de Candidatos - Teste/Entrevista": one evaluation per page, its type and result by
/// their labels and its written assessment in a fixed box (rich text printed as its text).
class EvaluationReport final : public report::Report {
public:
    EvaluationReport(db::DataSet* qryConsulta, const QDateTime& printTime);
};
