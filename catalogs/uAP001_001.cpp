/*
 * Gives TfrmCatalogo the TFUNCAO definition: Responsabilidades and Requisitos memos, numbering
 * under CadastroDeFuncao, and a search factory that makes TFrmProcurarFuncoes.
 */
#include "catalogs/uAP001_001.h"

#include "maintenance/uFrmLocalizar.h"

namespace {
CatalogDefinition definition()
{
    // The braces fill the definition's members in declaration order, so every value must stay in
    // that position.
    return {"TFrmAP001_001", "Cadastro de Funções", "TFUNCAO", "WFUNCAO", "Codigo", "SDESCRFUNCAO",
        {{"MemResponsab", "MRESPONSAB", "Responsabilidades"},
         {"MemRequisitos", "MREQUISITOS", "Requisitos"}},
        "CadastroDeFuncao",
        [](AppContext c) -> std::unique_ptr<TFrmMainDlgBusca> { return std::make_unique<TFrmProcurarFuncoes>(c); }};
}
} // namespace

TFrmAP001_001::TFrmAP001_001(AppContext context, QWidget* parent) : TfrmCatalogo(context, definition(), parent)
{
}
