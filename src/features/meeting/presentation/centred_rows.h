#pragma once

#include <QRectF>

namespace vesk::meeting {

// The box of the cell at `index` of `count` cells laid out in `columns`, rows `gap` apart, each
// row centred and the whole group centred in `area`.
QRectF centredCell(int index, int count, int columns, QSizeF cell, double gap, QSizeF area);

} // namespace vesk::meeting
