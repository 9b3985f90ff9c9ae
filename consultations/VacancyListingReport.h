#pragma once

#include "platform/report/Report.h"

/// "Relatório -  Listagem das Vagas": company, vacancy and opening date of each vacancy of the
/// consultation's listing, with the chosen company in the header. The columns are read by
/// position, since the consultation names them in the operator's language.
class VacancyListingReport final : public report::Report {
public:
    /// `company`: the text of the chosen company (qrlbEmpresa), empty without one.
    VacancyListingReport(db::DataSet* qConsulta, const QDateTime& printTime, const QString& company);
};
