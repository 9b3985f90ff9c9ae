#pragma once

#include "platform/report/Report.h"

#include <QDateTime>

/// "Relatório Limpeza de Curriculos": the clean-up's listing under its criteria, one line per
/// evaluation and function, with the number printed.
class CvCleanupReport final : public report::Report {
public:
    struct Criteria {
        QString periodo, avaliacao, resultado, ordenado;
    };
    CvCleanupReport(db::DataSet* cdsConsulta, const Criteria& criteria, const QDateTime& printTime);
};
