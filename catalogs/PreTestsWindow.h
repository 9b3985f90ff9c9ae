#pragma once

#include "catalogs/CatalogWindow.h"

/// Cadastro de Pré-Testes: the catalog window of TPRETESTE.
class PreTestsWindow final : public CatalogWindow {
    Q_OBJECT
public:
    explicit PreTestsWindow(AppContext context, QWidget* parent = nullptr);
    /// Chooses the test document and puts its path into the record (ActLocalizarArq).
    void chooseDocumentFile();
    ui::DBEdit* fileEdit;
};
