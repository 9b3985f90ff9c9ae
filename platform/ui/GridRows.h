#pragma once

class QGridLayout;

namespace ui {

/// Moves the visible cells that start on `row` of a grid to the left, over the columns of the
/// hidden cells before them, in their order: hiding controls a language does not use leaves no
/// hole in the middle of a line of fields. Cells spanning several rows move with their first row.
void closeHiddenCells(QGridLayout& grid, int row);

} // namespace ui
