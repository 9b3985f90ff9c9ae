#pragma once

#include "maintenance/RecordWindow.h"

#include <functional>
#include <memory>

class SearchDialog;
namespace ui {
class DBEdit;
class DBMemo;
} // namespace ui

/// What makes one catalog window: its table, columns, numbering and search dialog.
struct CatalogDefinition {
    const char* formKey;  // the object name: the section in the language files and in Korvane.ini
    const char* caption;
    const char* table;
    const char* keyField;
    const char* keyLabel;
    const char* descriptionField;
    struct Memo {
        const char* name;
        const char* field;
        const char* label;
    };
    QList<Memo> memos;
    const char* iniSection;  // of the numbering switch in AP001.INI
    std::function<std::unique_ptr<SearchDialog>(AppContext)> searchDialog;
};

/// The registration window of a simple catalog: code, description and the catalog's own fields,
/// numbered from the counter of its table when the numbering switch is on.
class CatalogWindow : public RecordWindow {
    Q_OBJECT
public:
    CatalogWindow(AppContext context, CatalogDefinition definition, QWidget* parent = nullptr);

    void addNewRecord() override;
    void findRecord() override;

    ui::DBEdit* codeEdit;
    ui::DBEdit* descriptionEdit;

protected:
    void firstShown() override;
    /// A row of label and control in the window's form.
    void addRow(const QString& label, QWidget* control);

private:
    CatalogDefinition m_definition;
};
