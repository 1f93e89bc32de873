/*
 * Holds the colour values of the dark and light call scene and computes tile gradients from them.
 * Each palette is filled once by its maker on first use and then shared by constant reference.
 */
#include "meeting_palette.h"

namespace vesk::meeting {

namespace {

// fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores; without it
// 0x1AFFFFFF would be solid white instead of about 10 % opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Both makers must set every colour: a field left out stays an invalid QColor.
MeetingPalette makeDark()
{
    MeetingPalette palette;
    palette.dark = true;
    palette.background = argb(0xFF1F1F1F);
    palette.bar = argb(0xFF1B1B1B);
    palette.stroke = argb(0x1AFFFFFF);
    palette.tile = argb(0xFF292929);
    palette.speaker = argb(0xFF7E91FA);
    palette.textPrimary = argb(0xFFFFFFFF);
    palette.textSecondary = argb(0xFFC7C7C7);
    palette.icon = argb(0xFFADADAD);
    palette.badgeBackground = argb(0x8C000000);
    palette.badgeForeground = argb(0xFFFFFFFF);
    palette.hover = argb(0x14FFFFFF);
    palette.pressed = argb(0x24FFFFFF);
    palette.activeFill = argb(0x24FFFFFF);
    // The values after the colour are the horizontal offset, the vertical offset and the blur.
    palette.shadows = {MeetingShadow{argb(0x66000000), 0, 8, 16}};
    return palette;
}

MeetingPalette makeLight()
{
    MeetingPalette palette;
    palette.dark = false;
    palette.background = argb(0xFFFAFAFA);
    palette.bar = argb(0xFFFFFFFF);
    palette.stroke = argb(0xFFE0E0E0);
    palette.tile = argb(0xFFFFFFFF);
    palette.speaker = argb(0xFF4560F5);
    palette.textPrimary = argb(0xFF242424);
    palette.textSecondary = argb(0xFF616161);
    palette.icon = argb(0xFF616161);
    palette.badgeBackground = argb(0xE0FFFFFF);
    palette.badgeForeground = argb(0xFF242424);
    palette.hover = argb(0xFFF5F5F5);
    palette.pressed = argb(0xFFE0E0E0);
    palette.activeFill = argb(0xFFEBEBEB);
    palette.shadows = {MeetingShadow{argb(0x1F000000), 0, 0, 2}, MeetingShadow{argb(0x24000000), 0, 4, 8}};
    return palette;
}

} // namespace

const MeetingPalette &MeetingPalette::darkPalette()
{
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid until program exit.
    static const MeetingPalette palette = makeDark();
    return palette;
}

const MeetingPalette &MeetingPalette::lightPalette()
{
    static const MeetingPalette palette = makeLight();
    return palette;
}

QList<QColor> MeetingPalette::tileGradient(const QColor &colour) const
{
    if (dark)
        return {argb(0xFF2B2B2B), argb(0xFF3D3D3D)};
    // The colour at 70 % over the opaque tile fill.
    constexpr double alpha = 0.7;
    // Applied per channel in the 0 to 1 range: black over the white light tile gives 0 * 0.7 + 1 *
    // 0.3 = 0.3, a dark grey. The alpha of `colour` is not read, so the result is opaque.
    const auto blend = [](double over, double under) { return over * alpha + under * (1 - alpha); };
    const QColor blended = QColor::fromRgbF(float(blend(colour.redF(), tile.redF())),
        float(blend(colour.greenF(), tile.greenF())), float(blend(colour.blueF(), tile.blueF())));
    return {blended, tile};
}

} // namespace vesk::meeting
