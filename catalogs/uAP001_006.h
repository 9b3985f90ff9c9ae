#pragma once

#include "catalogs/uFrmCatalogo.h"

/// Formas de Recebimento: the catalog window of TFORMARECEB.
class TFrmAP001_006 final : public TfrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmAP001_006(AppContext context, QWidget* parent = nullptr);};
