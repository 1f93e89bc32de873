/*
 * Sizes the gallery from the participant count: columns first, rows from them, then the largest
 * 16:9 tile that fits both ways.
 */
#include "meeting_grid_layout.h"

#include "features/meeting/presentation/centred_rows.h"

#include <algorithm>

namespace vesk::meeting {

int MeetingGridLayout::columnsFor(int count, bool large)
{
    if (count <= 1)
        return 1;
    if (large)
        return std::min(count, 4);
    return count <= 4 ? 2 : 3;
}

MeetingGridLayout MeetingGridLayout::forPage(int count, bool large, double width, double height)
{
    MeetingGridLayout layout;
    layout.columns = columnsFor(count, large);
    // Division rounded up: 5 participants in 3 columns give (5 + 2) / 3 = 2 rows.
    layout.rows = std::max(1, (std::max(count, 1) + layout.columns - 1) / layout.columns);
    const double byWidth = (width - gap * layout.columns) / layout.columns;
    const double byHeight = (height - gap * layout.rows) / layout.rows * 16 / 9;
    // Those 5 on a 1224 by 700 stage allow 400 by width and 608 by height, so tiles are 400 by
    // 225.
    layout.tileWidth = std::max(minimumTileWidth, std::min(byWidth, byHeight));
    layout.tileHeight = layout.tileWidth * 9 / 16;
    layout.avatarSize = layout.tileWidth >= largeAvatarFrom ? 96 : 72;
    return layout;
}

QRectF MeetingGridLayout::tileRect(int index, int count, double width, double height) const
{
    return centredCell(index, count, columns, QSizeF(tileWidth, tileHeight), gap, QSizeF(width, height));
}

} // namespace vesk::meeting
