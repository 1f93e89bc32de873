#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// One elevation shadow of a floating surface of the call scene.
struct MeetingShadow {
    Q_GADGET
    QML_VALUE_TYPE(meetingShadow)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double offsetX MEMBER offsetX)
    Q_PROPERTY(double offsetY MEMBER offsetY)
    Q_PROPERTY(double blur MEMBER blur)
public:
    QColor color;
    double offsetX = 0;
    double offsetY = 0;
    double blur = 0;
    friend bool operator==(const MeetingShadow &, const MeetingShadow &) = default;
};

// The colours of the call scene, in a dark and a light constant; every in-meeting screen and
// the pre-join page read them instead of the kit's palette.
struct MeetingPalette {
    Q_GADGET
    QML_VALUE_TYPE(meetingPalette)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor bar MEMBER bar)
    Q_PROPERTY(QColor stroke MEMBER stroke)
    Q_PROPERTY(QColor tile MEMBER tile)
    Q_PROPERTY(QColor speaker MEMBER speaker)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary)
    Q_PROPERTY(QColor icon MEMBER icon)
    Q_PROPERTY(QColor badgeBackground MEMBER badgeBackground)
    Q_PROPERTY(QColor badgeForeground MEMBER badgeForeground)
    Q_PROPERTY(QColor hover MEMBER hover)
    Q_PROPERTY(QColor pressed MEMBER pressed)
    Q_PROPERTY(QColor activeFill MEMBER activeFill)
    Q_PROPERTY(QList<vesk::meeting::MeetingShadow> shadows MEMBER shadows)
public:
    bool dark = false; // the palette's brightness
    QColor background;
    QColor bar;
    QColor stroke;
    QColor tile;
    QColor speaker;
    QColor textPrimary;
    QColor textSecondary;
    QColor icon;
    QColor badgeBackground;
    QColor badgeForeground;
    QColor hover;
    QColor pressed;
    QColor activeFill;
    QList<MeetingShadow> shadows;

    static const MeetingPalette &darkPalette();
    static const MeetingPalette &lightPalette();
    // The dark constant when the kit's colours are dark, else the light one.
    static const MeetingPalette &of(bool kitIsDark) { return kitIsDark ? darkPalette() : lightPalette(); }

    // The two stops of a tile's gradient, top-left to bottom-right: on the light palette the
    // colour at 70 % blended over the tile fill, then the tile fill; on the dark palette two
    // fixed greys whatever the colour.
    QList<QColor> tileGradient(const QColor &colour) const;

    friend bool operator==(const MeetingPalette &, const MeetingPalette &) = default;
};

} // namespace vesk::meeting
