#pragma once

#include "platform/report/Report.h"

#include <QDateTime>

/// "Relatório Consulta de Curriculos": the candidates of the CV consultation, four lines each
/// (name and function; address; phones, contact and e-mail; referrer and registration date),
/// under the criteria the operator chose, with the number printed.
class CvConsultationReport final : public report::Report {
public:
    /// The shown texts of the criteria, as the labels of the report's header print them.
    struct Criteria {
        QString nasc, cadastro, sexo, cidade, area, escolaridade, estCivil, funcao;
    };
    CvConsultationReport(db::DataSet* qryConsulta, const Criteria& criteria, const QDateTime& printTime);
};
