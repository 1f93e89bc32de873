/*
 * Works out one cell's rectangle in a wrapped grid by arithmetic alone, so a short last row is
 * centred by its own width.
 */
#include "centred_rows.h"

#include <algorithm>

namespace vesk::meeting {

QRectF centredCell(int index, int count, int columns, QSizeF cell, double gap, QSizeF area)
{
    columns = std::max(columns, 1);
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int row = index / columns;
    const int column = index % columns;
    // With 5 cells in 3 columns, row 1 holds clamp(5 - 3, 1, 3) = 2 cells.
    const int inRow = std::clamp(count - row * columns, 1, columns);
    const double rowWidth = inRow * cell.width() + (inRow - 1) * gap;
    const double groupHeight = rows * cell.height() + (rows - 1) * gap;
    return {QPointF((area.width() - rowWidth) / 2 + column * (cell.width() + gap),
                (area.height() - groupHeight) / 2 + row * (cell.height() + gap)),
        cell};
}

} // namespace vesk::meeting
