/*
 * Supplies CatalogWindow with the TLISTADOC definition: one Documentos memo, numbering under
 * CadastroDeListaDoc, and DocumentListSearchDialog for searching.
 */
#include "catalogs/DocumentListsWindow.h"

#include "maintenance/CatalogSearchDialogs.h"

namespace {
CatalogDefinition definition()
{
    return {"TFrmAP001_008", "Lista de Documentos", "TLISTADOC", "WLISTADOC", "Codigo", "SDESCRLISTADOC",
        {{"MemResponsab", "MDOCUMENTOS", "Documentos"}},
        "CadastroDeListaDoc",
        [](AppContext c) -> std::unique_ptr<SearchDialog> { return std::make_unique<DocumentListSearchDialog>(c); }};
}
} // namespace

DocumentListsWindow::DocumentListsWindow(AppContext context, QWidget* parent) : CatalogWindow(context, definition(), parent)
{
}
