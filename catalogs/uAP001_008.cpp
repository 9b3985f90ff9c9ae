/*
 * Gives TfrmCatalogo the definition of the TLISTADOC catalog, which, unlike TFORMARECEB's, adds
 * one entry tying MemResponsab to the MDOCUMENTOS column, and a factory for its search dialog.
 */
#include "catalogs/uAP001_008.h"

#include "maintenance/uFrmLocalizar.h"

namespace {
CatalogDefinition definition()
{
    return {"TFrmAP001_008", "Lista de Documentos", "TLISTADOC", "WLISTADOC", "Codigo", "SDESCRLISTADOC",
        {{"MemResponsab", "MDOCUMENTOS", "Documentos"}},
        "CadastroDeListaDoc",
        [](AppContext c) -> std::unique_ptr<TFrmMainDlgBusca> { return std::make_unique<TFrmProcurarListaDoc>(c); }};
}
} // namespace

TFrmAP001_008::TFrmAP001_008(AppContext context, QWidget* parent) : TfrmCatalogo(context, definition(), parent)
{
}
