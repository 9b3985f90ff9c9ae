#pragma once

#include "consultations/uFrmGrafico.h"

/// "Consulta/Relatório CV por Forma de Recebimento": the candidates registered in a period,
/// counted per way in which their CV was received.
class TFrmAP001_013 final : public TFrmGrafico {
    Q_OBJECT
public:
    explicit TFrmAP001_013(AppContext context, QWidget* parent = nullptr);
    /// The count, with the first and the last day of the period as its two parameters.
    static QStringList countSql();
};
