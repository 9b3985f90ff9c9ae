#pragma once

#include "consultations/uFrmAvaliacao.h"

/// "Consulta Entrevista/Teste": the candidates' tests and interviews in a period, with their
/// pre-test, printed one evaluation per page with its written assessment.
class TFrmAP001_016 final : public TFrmAvaliacao {
    Q_OBJECT
public:
    TFrmAP001_016(AppContext context, CandidateOpeners openers, QWidget* parent = nullptr);
    void ActImprimirExecute() override;

protected:
    QString baseStatement() const override;
    QList<ui::DataSetModel::Column> gridColumns() const override;
};
