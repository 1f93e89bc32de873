#include "prejoin_layout.h"

#include <algorithm>

namespace vesk::meeting {

PrejoinLayout PrejoinLayout::forWidth(double width, bool phone, bool desktop)
{
    PrejoinLayout layout;
    layout.phone = phone;
    layout.margin = phone ? 16 : 24;
    const double limit = std::max(0.0, std::min(width - 2 * layout.margin, maxContent));
    if (desktop) {
        layout.sideBySide = true;
        layout.cameraWidth = std::max(0.0, std::min(limit - columnGap - audioColumn, maxCameraColumn));
        layout.audioWidth = audioColumn;
        // The group is exactly as wide as its two columns and the gap between them.
        layout.contentWidth = layout.cameraWidth + columnGap + audioColumn;
    } else {
        layout.cameraWidth = limit;
        layout.audioWidth = limit;
        layout.contentWidth = limit;
    }
    // 4:3 in both layouts.
    layout.previewHeight = layout.cameraWidth * 3 / 4;
    return layout;
}

} // namespace vesk::meeting
