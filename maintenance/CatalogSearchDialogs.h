#pragma once

#include "maintenance/SearchDialog.h"

/// The search dialogs of the four catalogs (functions, pre-tests, ways of receipt, document
/// lists): the search dialog on each catalog's table and description column, each with its own
/// form key.
class FunctionSearchDialog final : public SearchDialog {
public:
    explicit FunctionSearchDialog(AppContext context, QWidget* parent = nullptr);
};
class PreTestSearchDialog final : public SearchDialog {
public:
    explicit PreTestSearchDialog(AppContext context, QWidget* parent = nullptr);
};
class ReceiptWaySearchDialog final : public SearchDialog {
public:
    explicit ReceiptWaySearchDialog(AppContext context, QWidget* parent = nullptr);
};
class DocumentListSearchDialog final : public SearchDialog {
public:
    explicit DocumentListSearchDialog(AppContext context, QWidget* parent = nullptr);
};
