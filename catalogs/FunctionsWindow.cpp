/*
 * Supplies CatalogWindow with the TFUNCAO definition: Responsabilidades and Requisitos memos,
 * numbering under CadastroDeFuncao, and FunctionSearchDialog for searching.
 */
#include "catalogs/FunctionsWindow.h"

#include "maintenance/CatalogSearchDialogs.h"

namespace {
CatalogDefinition definition()
{
    return {"TFrmAP001_001", "Cadastro de Funções", "TFUNCAO", "WFUNCAO", "Codigo", "SDESCRFUNCAO",
        {{"MemResponsab", "MRESPONSAB", "Responsabilidades"},
         {"MemRequisitos", "MREQUISITOS", "Requisitos"}},
        "CadastroDeFuncao",
        [](AppContext c) -> std::unique_ptr<SearchDialog> { return std::make_unique<FunctionSearchDialog>(c); }};
}
} // namespace

FunctionsWindow::FunctionsWindow(AppContext context, QWidget* parent) : CatalogWindow(context, definition(), parent)
{
}
