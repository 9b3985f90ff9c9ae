/*
 * Gives TfrmCatalogo the definition of the TFORMARECEB catalog: its names, its key and description
 * columns, an empty extra list, and a factory for its TFrmProcurarFormaReceb search dialog.
 */
#include "catalogs/uAP001_006.h"

#include "maintenance/uFrmLocalizar.h"

namespace {
CatalogDefinition definition()
{
    return {"TFrmAP001_006", "Formas de Recebimento", "TFORMARECEB", "WFORMARECEB", "Código", "SDESCRFORMARECEB",
        {},
        "CadastroDeFormaReceb",
        [](AppContext c) -> std::unique_ptr<TFrmMainDlgBusca> { return std::make_unique<TFrmProcurarFormaReceb>(c); }};
}
} // namespace

TFrmAP001_006::TFrmAP001_006(AppContext context, QWidget* parent) : TfrmCatalogo(context, definition(), parent)
{
}
