/*
 * Four catalog search dialogs that differ only in data. Each constructor hands the shared helper
 * its form key, caption, table and description column, then names the code column through
 * setCodeAndDescriptionColumns. Nothing else is overridden, so searching and picking work as in
 * SearchDialog.
 */
#include "maintenance/CatalogSearchDialogs.h"

namespace {
// Sets the form key as the object name, the window caption, and the table and column the search
// runs on.
void catalog(SearchDialog& d, const char* formKey, const char* caption, const char* table, const char* field)
{
    d.setObjectName(QString::fromLatin1(formKey));
    // The caption is read as UTF-8 because it carries accented letters; the plain names beside it
    // are read as Latin-1.
    d.setWindowTitle(QString::fromUtf8(caption));
    d.searchTable = QString::fromLatin1(table);
    d.searchField = QString::fromLatin1(field);
}
} // namespace

FunctionSearchDialog::FunctionSearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    catalog(*this, "TFrmProcurarFuncoes", "Procura Rápida", "TFUNCAO", "SDESCRFUNCAO");
    setCodeAndDescriptionColumns(QStringLiteral("WFUNCAO"));
}
PreTestSearchDialog::PreTestSearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    catalog(*this, "TFrmProcurarPreTeste", "Busca Rápida", "TPRETESTE", "SDESCRPRETESE");
    setCodeAndDescriptionColumns(QStringLiteral("WPRETESTE"));
}
ReceiptWaySearchDialog::ReceiptWaySearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    catalog(*this, "TFrmProcurarFormaReceb", "Busca Rápida", "TFORMARECEB", "SDESCRFORMARECEB");
    setCodeAndDescriptionColumns(QStringLiteral("WFORMARECEB"));
}
DocumentListSearchDialog::DocumentListSearchDialog(AppContext context, QWidget* parent) : SearchDialog(context, parent)
{
    catalog(*this, "TFrmProcurarListaDoc", "Busca Rápida", "TLISTADOC", "SDESCRLISTADOC");
    setCodeAndDescriptionColumns(QStringLiteral("WLISTADOC"));
}
