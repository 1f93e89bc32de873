#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// Whether the toolbar's buttons carry their labels at a bar width, and how wide a labelled
// button is then. The rule counts 11 buttons in a demo meeting, 8 in a live one with a channel
// and 7 without, whatever the centre row holds.
struct MeetingToolbarFit {
    Q_GADGET
    QML_VALUE_TYPE(meetingToolbarFit)
    Q_PROPERTY(bool labelsFit MEMBER labelsFit)
    Q_PROPERTY(double labelWidth MEMBER labelWidth)
public:
    static constexpr double gap = 8;
    // The status and the leave button beside the centre row.
    static constexpr double sides = 336;
    static constexpr double narrowest = 56;

    bool labelsFit = true;
    double labelWidth = narrowest;

    static int buttonCount(bool live, bool hasChannel);
    static bool fits(int buttons, double buttonWidth, double barWidth);
    static MeetingToolbarFit forWidth(bool live, bool hasChannel, double barWidth);

    friend bool operator==(const MeetingToolbarFit &, const MeetingToolbarFit &) = default;
};

} // namespace vesk::meeting
