/*
 * Lets a window end the grid's open cell editor on demand, keeping or dropping its text, and maps
 * a cell to a rectangle in the grid's own coordinates.
 */
#include "dynamicinfo/ValueGrid.h"

ValueGrid::ValueGrid(QWidget* parent) : QTableWidget(parent) {}

void ValueGrid::commitCellEditor()
{
    if (state() != EditingState)
        return;
    // The item delegate's editors are the direct children of the viewport.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible())
            continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ValueGrid::dropCellEditor()
{
    if (state() != EditingState)
        return;
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

QRect ValueGrid::cellRect(int row, int column) const
{
    const QRect r = visualRect(model()->index(row, column));
    // visualRect gives viewport coordinates; moving by the viewport's offset inside the grid
    // (frame and headers) gives grid coordinates.
    return r.translated(viewport()->geometry().topLeft());
}
