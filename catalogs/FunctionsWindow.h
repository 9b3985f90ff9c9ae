#pragma once

#include "catalogs/CatalogWindow.h"

/// Cadastro de Funções: the catalog window of TFUNCAO.
class FunctionsWindow final : public CatalogWindow {
    Q_OBJECT
public:
    explicit FunctionsWindow(AppContext context, QWidget* parent = nullptr);};
