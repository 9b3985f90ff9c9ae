/*
 * Supplies CatalogWindow with the TFORMARECEB definition: code and description only, with
 * numbering under CadastroDeFormaReceb and ReceiptWaySearchDialog for searching. Having no memos,
 * the window opens at the shorter height.
 */
#include "catalogs/ReceiptWaysWindow.h"

#include "maintenance/CatalogSearchDialogs.h"

namespace {
CatalogDefinition definition()
{
    return {"TFrmAP001_006", "Formas de Recebimento", "TFORMARECEB", "WFORMARECEB", "Código", "SDESCRFORMARECEB",
        {},
        "CadastroDeFormaReceb",
        [](AppContext c) -> std::unique_ptr<SearchDialog> { return std::make_unique<ReceiptWaySearchDialog>(c); }};
}
} // namespace

ReceiptWaysWindow::ReceiptWaysWindow(AppContext context, QWidget* parent) : CatalogWindow(context, definition(), parent)
{
}
