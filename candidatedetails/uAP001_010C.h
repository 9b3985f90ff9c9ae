#pragma once

#include "maintenance/uFormManutGeral.h"

#include <memory>

namespace Ui {
class TFrmAP001_010C;
}

/// "Função Pretendida": one function a candidate wants (TCANDIDATOFUNCAO). No checks of its
/// own: a row without a function, or a function the candidate has already, is refused by the
/// database with its own message.
class TFrmAP001_010C final : public TfrmMainManut {
    Q_OBJECT
public:
    TFrmAP001_010C(AppContext context, int candidateKey, QWidget* parent = nullptr);
    ~TFrmAP001_010C() override;

    void SetRecordKey(int candidateKey, int function);
    /// The function of the row this opening stored last; null before any.
    QVariant savedFunction() const { return m_savedFunction; }

    void SpeedButton1Click();
    db::DataSet& functions() { return QryFuncao; }

private:
    std::unique_ptr<Ui::TFrmAP001_010C> m_ui;
    db::DataSet QryFuncao;
    int m_candidateKey;
    QVariant m_savedFunction;
};
