#pragma once

#include "core/AppContext.h"
#include "platform/db/Table.h"

#include <QDialog>

#include <memory>

class QLabel;
class QToolButton;
namespace Ui {
class CodeListEditor;
}
namespace ui {
class DataSource;
class DBGrid;
} // namespace ui

/// The editor of the small code/description lists (neighbourhoods, colours, courses, ...): one
/// editable grid; new rows are numbered from the counter of the table; everything is committed
/// when the editor closes.
class CodeListEditor final : public QDialog {
    Q_OBJECT
public:
    explicit CodeListEditor(AppContext context, QWidget* parent = nullptr);
    ~CodeListEditor() override;

    /// Table, key column, extra column (or empty) and text column of the list.
    void OpenList(const QString& table, const QString& keyColumn, const QString& extraColumn, const QString& textColumn);
    /// Sets the caption and copies it into the title label.
    void setCaption(const QString& caption);

    void addRow();  // Adicionar
    void deleteRow();  // Apagar
    void cancelRowEdit();  // Cancelar
    void saveRow();  // Confirmar
    void closeEditor();  // Fechar

    db::Table& table() { return m_list; }
    ui::DBGrid* grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void numberNewRow();
    void settlePendingRow();

    AppContext m_context;
    std::unique_ptr<Ui::CodeListEditor> m_ui;
    QLabel* m_titleLabel;
    ui::DBGrid* m_grid;
    db::Table m_list;
    ui::DataSource* m_listSource;
    QString m_table, m_keyColumn, m_textColumn;
    bool m_closed = false;
};
