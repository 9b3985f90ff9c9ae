#pragma once

#include "maintenance/uFormManutGeral.h"

#include <QDate>
#include <memory>

namespace Ui {
class TFrmAP001_010B;
}

/// "Experiência Profissional": one past job of a candidate (TCANDIDATOEMPREGO), keyed by the
/// company's name and the entry date; changing either moves the stored row to the new key.
class TFrmAP001_010B final : public TfrmMainManut {
    Q_OBJECT
public:
    TFrmAP001_010B(AppContext context, int candidateKey, QWidget* parent = nullptr);
    ~TFrmAP001_010B() override;

    void SetRecordKey(int candidateKey, const QString& company, const QDate& entry);
    /// The company and entry date of the row this opening stored last; empty before any.
    QVariantList savedKey() const { return m_savedKey; }

    void actConfirmarExecute() override;

private:
    std::unique_ptr<Ui::TFrmAP001_010B> m_ui;
    int m_candidateKey;
    QVariantList m_savedKey;
};
