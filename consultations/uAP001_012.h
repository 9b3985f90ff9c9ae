#pragma once

#include "consultations/uFrmGrafico.h"

/// "Gráfico por Funções": the candidates registered in a period, counted per desired function
/// (a candidate with three functions counts once in each).
class TFrmAP001_012 final : public TFrmGrafico {
    Q_OBJECT
public:
    explicit TFrmAP001_012(AppContext context, QWidget* parent = nullptr);
    /// The count, with the first and the last day of the period as its two parameters.
    static QStringList countSql();
};
