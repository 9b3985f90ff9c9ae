#pragma once

#include "maintenance/uFormManutGeral.h"

#include <QDate>
#include <memory>

namespace Ui {
class TFrmAP001_010D;
}

/// "Testes/Entrevistas": one test or interview of a candidate (TCANDIDATOAVALIACAO), keyed by
/// its type and date; changing either moves the stored row to the new key. The evaluating
/// employee has no control: it is always 1.
class TFrmAP001_010D final : public TfrmMainManut {
    Q_OBJECT
public:
    TFrmAP001_010D(AppContext context, int candidateKey, QWidget* parent = nullptr);
    ~TFrmAP001_010D() override;

    void SetRecordKey(int candidateKey, int type, const QDate& date);
    /// The type and date of the row this opening stored last; empty before any.
    QVariantList savedKey() const { return m_savedKey; }

    void actConfirmarExecute() override;

private:
    std::unique_ptr<Ui::TFrmAP001_010D> m_ui;
    db::DataSet QryPreTeste;
    int m_candidateKey;
    QVariantList m_savedKey;
};
