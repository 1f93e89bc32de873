/*
 * Sizes the grid and the round seats from the head count and the page, and leaves placing each
 * seat to centredCell.
 */
#include "meeting_together_layout.h"

#include "features/meeting/presentation/centred_rows.h"

#include <algorithm>

namespace vesk::meeting {

MeetingTogetherLayout MeetingTogetherLayout::forPage(int count, double width, double height)
{
    MeetingTogetherLayout layout;
    const int n = std::max(count, 1);
    layout.rows = n > 5 ? 2 : 1;
    // Rounds up: 7 people in 2 rows give (7 + 1) / 2 = 4 columns.
    layout.columns = (n + layout.rows - 1) / layout.rows;
    const double byWidth = (width - 2 * margin - (layout.columns - 1) * gap) / layout.columns;
    const double byHeight = (height - 2 * margin - gap) / layout.rows;
    // 7 people on 800 by 600: min(183, 278) * 0.6 = 109.8.
    layout.seat = std::max(minimumSeat, 0.6 * std::min(byWidth, byHeight));
    return layout;
}

QRectF MeetingTogetherLayout::seatRect(
    int index, int count, double seatWidth, double seatHeight, double width, double height) const
{
    return centredCell(index, count, columns, QSizeF(seatWidth, seatHeight), gap, QSizeF(width, height));
}

} // namespace vesk::meeting
