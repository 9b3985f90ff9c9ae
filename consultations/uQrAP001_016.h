#pragma once

#include "platform/report/Report.h"

#include <QDateTime>

/// "Avaliação de Candidatos - Teste/Entrevista": one evaluation per page, its type and result by
/// their labels and its written assessment in a fixed box (rich text printed as its text).
class TQrAP001_016 final : public report::Report {
public:
    TQrAP001_016(db::DataSet* qryConsulta, const QDateTime& printTime);
};
