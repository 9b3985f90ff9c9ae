#pragma once

#include "catalogs/CatalogWindow.h"

/// Lista de Documentos: the catalog window of TLISTADOC.
class DocumentListsWindow final : public CatalogWindow {
    Q_OBJECT
public:
    explicit DocumentListsWindow(AppContext context, QWidget* parent = nullptr);};
