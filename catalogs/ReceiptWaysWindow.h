#pragma once

#include "catalogs/CatalogWindow.h"

/// Formas de Recebimento: the catalog window of TFORMARECEB.
class ReceiptWaysWindow final : public CatalogWindow {
    Q_OBJECT
public:
    explicit ReceiptWaysWindow(AppContext context, QWidget* parent = nullptr);};
