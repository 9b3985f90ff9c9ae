#pragma once

#include "catalogs/uFrmCatalogo.h"

/// Cadastro de Pré-Testes: the catalog window of TPRETESTE.
class TFrmAP001_003 final : public TfrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmAP001_003(AppContext context, QWidget* parent = nullptr);
    /// Chooses the test document and puts its path into the record (ActLocalizarArq).
    void ActLocalizarArqExecute();
    ui::DBEdit* EdtArquivo;
};
