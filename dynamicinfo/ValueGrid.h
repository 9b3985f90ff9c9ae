#pragma once

#include <QTableWidget>

/// The string grid of the dynamic values: a table of texts whose open cell editor a window can
/// end on purpose (a shortcut saves without the focus ever leaving the cell).
class ValueGrid final : public QTableWidget {
    Q_OBJECT
public:
    explicit ValueGrid(QWidget* parent = nullptr);
    /// Writes the text of an open cell editor into its cell and closes the editor.
    void commitCellEditor();
    /// Closes an open cell editor without writing its text.
    void dropCellEditor();
    /// The rectangle of a cell in the grid's own coordinates (for an editor laid over it).
    QRect cellRect(int row, int column) const;
};
