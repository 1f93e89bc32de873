/*
 * Picks the toolbar's label width by testing fixed widths against the room the bar leaves.
 */
#include "meeting_toolbar_fit.h"

namespace vesk::meeting {

int MeetingToolbarFit::buttonCount(bool live, bool hasChannel)
{
    if (!live)
        return 11;
    return hasChannel ? 8 : 7;
}

bool MeetingToolbarFit::fits(int buttons, double buttonWidth, double barWidth)
{
    return buttons * buttonWidth + (buttons - 1) * gap + sides <= barWidth;
}

MeetingToolbarFit MeetingToolbarFit::forWidth(bool live, bool hasChannel, double barWidth)
{
    const int buttons = buttonCount(live, hasChannel);
    MeetingToolbarFit fit;
    fit.labelsFit = fits(buttons, narrowest, barWidth);
    fit.labelWidth = narrowest;
    // Widest first, so the first fit wins: 8 buttons need 1160 at 96 and 1096 at 88, so a bar of
    // 1100 gets 88.
    for (const double width : {96.0, 88.0, 84.0, 76.0}) {
        if (fits(buttons, width, barWidth)) {
            fit.labelWidth = width;
            break;
        }
    }
    return fit;
}

} // namespace vesk::meeting
