/*
 * Closes the gaps that hidden widgets leave in one row of a QGridLayout by shifting the later
 * visible cells left, in column order.
 */
#include "platform/ui/GridRows.h"

#include <QGridLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {

void closeHiddenCells(QGridLayout& grid, int row)
{
    struct Cell {
        QLayoutItem* item;
        int column, rowSpan, columnSpan;
    };
    std::vector<Cell> cells;
    for (int i = 0; i < grid.count(); ++i) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grid.getItemPosition(i, &r, &c, &rs, &cs);
        if (r == row)
            cells.push_back({grid.itemAt(i), c, rs, cs});
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
    // Starting at the first cell's column keeps any empty columns before it. For example, cells at
    // column 0, column 1 (hidden) and column 2 (span 2) leave 0 in place, move the third cell to 1
    // and end with next at 3.
    int next = cells.empty() ? 0 : cells.front().column;
    for (const Cell& cell : cells) {
        QWidget* widget = cell.item->widget();
        if (widget && widget->isHidden())
            continue;
        if (cell.column != next) {
            // Taken out and put back: a grid has no call that moves an item.
            const Qt::Alignment alignment = cell.item->alignment();
            grid.removeItem(cell.item);
            grid.addItem(cell.item, row, next, cell.rowSpan, cell.columnSpan, alignment);
        }
        next += cell.columnSpan;
    }
}

} // namespace ui
