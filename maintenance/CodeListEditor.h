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

    void ToolButton1Click();  // Adicionar
    void ToolButton2Click();  // Apagar
    void ToolButton3Click();  // Cancelar
    void ToolButton4Click();  // Confirmar
    void ToolButton5Click();  // Fechar

    db::Table& table() { return IBTable1; }
    ui::DBGrid* grid() const { return dbgDados; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void IBTable1BeforePost();
    void FormCloseQuery();

    AppContext m_context;
    std::unique_ptr<Ui::CodeListEditor> m_ui;
    QLabel* lbTitulo;
    ui::DBGrid* dbgDados;
    db::Table IBTable1;
    ui::DataSource* DataSource1;
    QString m_table, m_keyColumn, m_textColumn;
    bool m_closed = false;
};
