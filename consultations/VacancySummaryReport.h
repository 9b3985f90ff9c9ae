#pragma once

#include "platform/report/Report.h"

/// "Relatório -  Vagas": the count of vacancies per group of the consultation's summary
/// (columns Descricao and Qtde), and a pie of the counts at the end.
class VacancySummaryReport final : public report::Report {
public:
    /// `grouping`: the name of what the rows are grouped by (qrlbDescricao); `decimalPoint`: the
    /// one of the operator's language, for the percentages.
    VacancySummaryReport(db::DataSet* qConsulta, const QDateTime& printTime, const QString& grouping, const QString& decimalPoint);
};
