#pragma once

#include "platform/report/Report.h"

#include <QDateTime>

/// "Relatório -  Processo Seletivo": the candidates of the selection processes grouped by company
/// and vacancy, with the count per vacancy, per company and in all. The columns are read by
/// position (company, vacancy, vacancy situation, candidate, candidate situation), since the
/// window's statement names them in the operator's language.
class SelectionProcessReport final : public report::Report {
public:
    SelectionProcessReport(db::DataSet* qConsulta, const QDateTime& printTime);
};
