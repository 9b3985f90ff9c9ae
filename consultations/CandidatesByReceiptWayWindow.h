#pragma once

#include "consultations/CountWindow.h"

/// "Consulta/Relatório CV por Forma de Recebimento": the candidates registered in a period,
/// counted per way in which their CV was received.
class CandidatesByReceiptWayWindow final : public CountWindow {
    Q_OBJECT
public:
    explicit CandidatesByReceiptWayWindow(AppContext context, QWidget* parent = nullptr);
    /// The count, with the first and the last day of the period as its two parameters.
    static QStringList countSql();
};
