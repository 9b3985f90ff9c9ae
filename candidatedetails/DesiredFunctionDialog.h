#pragma once

#include "maintenance/RecordWindow.h"

#include <memory>

namespace Ui {
class DesiredFunctionDialog;
}

/// "Função Pretendida": one function a candidate wants (TCANDIDATOFUNCAO). No checks of its
/// own: a row without a function, or a function the candidate has already, is refused by the
/// database with its own message.
class DesiredFunctionDialog final : public RecordWindow {
    Q_OBJECT
public:
    DesiredFunctionDialog(AppContext context, int candidateKey, QWidget* parent = nullptr);
    ~DesiredFunctionDialog() override;

    void SetRecordKey(int candidateKey, int function);
    /// The function of the row this opening stored last; null before any.
    QVariant savedFunction() const { return m_savedFunction; }

    void editFunctionList();
    db::DataSet& functions() { return m_functions; }

private:
    std::unique_ptr<Ui::DesiredFunctionDialog> m_ui;
    db::DataSet m_functions;
    int m_candidateKey;
    QVariant m_savedFunction;
};
