#pragma once

#include "consultations/CountWindow.h"

/// "Gráfico por Funções": the candidates registered in a period, counted per desired function
/// (a candidate with three functions counts once in each).
class CandidatesByFunctionWindow final : public CountWindow {
    Q_OBJECT
public:
    explicit CandidatesByFunctionWindow(AppContext context, QWidget* parent = nullptr);
    /// The count, with the first and the last day of the period as its two parameters.
    static QStringList countSql();
};
