#pragma once

#include "catalogs/uFrmCatalogo.h"

/// Lista de Documentos: the catalog window of TLISTADOC.
class TFrmAP001_008 final : public TfrmCatalogo {
    Q_OBJECT
public:
    explicit TFrmAP001_008(AppContext context, QWidget* parent = nullptr);};
