#pragma once

#include "catalogs/uFrmCatalogo.h"

/// Cadastro de Funções: the catalog window of TFUNCAO.
class TFrmAP001_001 final : public TfrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmAP001_001(AppContext context, QWidget* parent = nullptr);};
