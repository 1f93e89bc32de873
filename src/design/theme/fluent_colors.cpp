/*
 * Holds the light and dark palettes as constants and picks an avatar's colour pair from a name.
 * Each palette is one Values table, built on first use and shared by reference from then on; the
 * accessors turn its packed ARGB numbers into QColor when read. Avatar colours are separate from
 * the palettes: the name is hashed to an index, and the index selects a row of a fixed table.
 */
#include "design/theme/fluent_colors.h"

namespace vesk {

const FluentColors &FluentColors::light()
{
    // Designated initialisers must follow the declaration order of Values, which is why
    // linkForeground sits between brandForeground2 and brandForeground3. A role left out here
    // would still compile and become 0, which is fully transparent, so a new role has to be added
    // to both palettes. The first two hex digits are the alpha: the scrim's 0x66 is 102 of 255, or
    // 40% black.
    static const FluentColors colors({
        .brightness = Brightness::Light,
        .foreground1 = 0xFF242424,
        .foreground2 = 0xFF424242,
        .foreground3 = 0xFF616161,
        .foreground4 = 0xFF707070,
        .foregroundDisabled = 0xFFBDBDBD,
        .foregroundOnBrand = 0xFFFFFFFF,
        .foregroundInverted = 0xFFFFFFFF,
        .background1 = 0xFFFFFFFF,
        .background2 = 0xFFFAFAFA,
        .background3 = 0xFFF5F5F5,
        .background4 = 0xFFF0F0F0,
        .background5 = 0xFFEBEBEB,
        .background6 = 0xFFE6E6E6,
        .subtleBackground = 0x00FFFFFF,
        .subtleBackgroundHover = 0xFFF5F5F5,
        .subtleBackgroundPressed = 0xFFE0E0E0,
        .subtleBackgroundSelected = 0xFFEBEBEB,
        .stroke1 = 0xFFD1D1D1,
        .stroke1Hover = 0xFFC7C7C7,
        .stroke2 = 0xFFE0E0E0,
        .stroke3 = 0xFFF0F0F0,
        .strokeAccessible = 0xFF616161,
        .strokeSubtle = 0x0D000000,
        .strokeDisabled = 0xFFE0E0E0,
        .strokeTransparent = 0x00FFFFFF,
        .headerBackground = 0xFF160C51,
        .headerForeground = 0xFFFFFFFF,
        .headerForegroundMuted = 0xFFB9B4D8,
        .headerBackgroundHover = 0x1FFFFFFF,
        .headerBackgroundPressed = 0x33FFFFFF,
        .brandBackground = 0xFF4560F5,
        .brandBackgroundHover = 0xFF3F59EA,
        .brandBackgroundPressed = 0xFF3A52DD,
        .brandBackground2 = 0xFFEEF1FF,
        .brandStroke1 = 0xFF4560F5,
        .brandStroke2 = 0xFFCFD6FD,
        .brandForeground1 = 0xFF4560F5,
        .brandForeground2 = 0xFF3F59EA,
        .linkForeground = 0xFF3F59EA,
        .brandForeground3 = 0xFF4560F5,
        .brandForeground4 = 0xFF3F59EA,
        .brandForeground5 = 0xFF4560F5,
        .presenceAvailable = 0xFF089A65,
        .presenceBusy = 0xFFD13438,
        .presenceAway = 0xFFFFAA44,
        .presenceDoNotDisturb = 0xFFD13438,
        .presenceOffline = 0xFF8A8A8A,
        .presenceOutOfOffice = 0xFFC239B3,
        .dangerBackground = 0xFFFDF3F4,
        .dangerForeground = 0xFFB10E1C,
        .successBackground = 0xFFEFFBF5,
        .successForeground = 0xFF089A65,
        .warningBackground = 0xFFFFF9F5,
        .warningForeground = 0xFFBC4B09,
        .unreadAccent = 0xFF7A5CFA,
        .scrim = 0x66000000,
    });
    return colors;
}

// The roles match those of light(), but the values are not a plain inversion. Backgrounds 1 to 5
// grow darker in both palettes, while background6 continues that run in light() and is the
// lightest of the six here. The primary button's hover fill is lighter than its rest fill here and
// darker in light(); its pressed fill is darker than rest in both. The scrim is stronger, 0x99 or
// 60% black against 40%.
const FluentColors &FluentColors::dark()
{
    static const FluentColors colors({
        .brightness = Brightness::Dark,
        .foreground1 = 0xFFFFFFFF,
        .foreground2 = 0xFFD6D6D6,
        .foreground3 = 0xFFADADAD,
        .foreground4 = 0xFF999999,
        .foregroundDisabled = 0xFF5C5C5C,
        .foregroundOnBrand = 0xFFFFFFFF,
        .foregroundInverted = 0xFF242424,
        .background1 = 0xFF292929,
        .background2 = 0xFF1F1F1F,
        .background3 = 0xFF141414,
        .background4 = 0xFF0A0A0A,
        .background5 = 0xFF000000,
        .background6 = 0xFF333333,
        .subtleBackground = 0x00000000,
        .subtleBackgroundHover = 0xFF383838,
        .subtleBackgroundPressed = 0xFF2E2E2E,
        .subtleBackgroundSelected = 0xFF333333,
        .stroke1 = 0xFF666666,
        .stroke1Hover = 0xFF757575,
        .stroke2 = 0xFF525252,
        .stroke3 = 0xFF3D3D3D,
        .strokeAccessible = 0xFFADADAD,
        .strokeSubtle = 0x1AFFFFFF,
        .strokeDisabled = 0xFF424242,
        .strokeTransparent = 0x00000000,
        .headerBackground = 0xFF120A44,
        .headerForeground = 0xFFFFFFFF,
        .headerForegroundMuted = 0xFFA8A2CC,
        .headerBackgroundHover = 0x24FFFFFF,
        .headerBackgroundPressed = 0x3DFFFFFF,
        .brandBackground = 0xFF3F59EA,
        .brandBackgroundHover = 0xFF4560F5,
        .brandBackgroundPressed = 0xFF2338AC,
        .brandBackground2 = 0xFF142270,
        .brandStroke1 = 0xFF7E91FA,
        .brandStroke2 = 0xFF2C43C6,
        .brandForeground1 = 0xFF7E91FA,
        .brandForeground2 = 0xFF98A7FB,
        .linkForeground = 0xFF98A7FB,
        .brandForeground3 = 0xFF7E91FA,
        .brandForeground4 = 0xFF98A7FB,
        .brandForeground5 = 0xFF7E91FA,
        .presenceAvailable = 0xFF0CCF87,
        .presenceBusy = 0xFFDC5E62,
        .presenceAway = 0xFFFFAA44,
        .presenceDoNotDisturb = 0xFFDC5E62,
        .presenceOffline = 0xFFADADAD,
        .presenceOutOfOffice = 0xFFD86AC8,
        .dangerBackground = 0xFF3F1011,
        .dangerForeground = 0xFFDC626D,
        .successBackground = 0xFF04291B,
        .successForeground = 0xFF0CCF87,
        .warningBackground = 0xFF4A1E04,
        .warningForeground = 0xFFFAA06B,
        .unreadAccent = 0xFF9C86FC,
        .scrim = 0x99000000,
    });
    return colors;
}

const std::array<AvatarColorPair, 16> &FluentColors::avatarColorTable()
{
    // The position of a row is what ties it to names, so reordering rows changes the colours
    // people already have. The length must stay equal to the divisor in avatarColorIndexFor().
    // Listing fewer than 16 rows would still compile and leave the remaining pairs with invalid
    // default colours.
    static const std::array<AvatarColorPair, 16> table = {{
        {QColor::fromRgba(0xFFFDE7E9), QColor::fromRgba(0xFF750B1C)},
        {QColor::fromRgba(0xFFF9E1E1), QColor::fromRgba(0xFF8E2C2C)},
        {QColor::fromRgba(0xFFFDF0E0), QColor::fromRgba(0xFF8A3707)},
        {QColor::fromRgba(0xFFFDF6E3), QColor::fromRgba(0xFF835B00)},
        {QColor::fromRgba(0xFFF4F6DE), QColor::fromRgba(0xFF5B5E00)},
        {QColor::fromRgba(0xFFE7F2DA), QColor::fromRgba(0xFF313F20)},
        {QColor::fromRgba(0xFFE3F5E4), QColor::fromRgba(0xFF00723B)},
        {QColor::fromRgba(0xFFDDF7F4), QColor::fromRgba(0xFF005B54)},
        {QColor::fromRgba(0xFFDFF2FA), QColor::fromRgba(0xFF004377)},
        {QColor::fromRgba(0xFFE4EAF9), QColor::fromRgba(0xFF203D70)},
        {QColor::fromRgba(0xFFE8E7F7), QColor::fromRgba(0xFF3B2E7F)},
        {QColor::fromRgba(0xFFF3E3F8), QColor::fromRgba(0xFF62206E)},
        {QColor::fromRgba(0xFFFBE2F0), QColor::fromRgba(0xFF80215D)},
        {QColor::fromRgba(0xFFEFE9E0), QColor::fromRgba(0xFF5A4A3A)},
        {QColor::fromRgba(0xFFE0EDEA), QColor::fromRgba(0xFF2D4A46)},
        {QColor::fromRgba(0xFFE6E6E6), QColor::fromRgba(0xFF424242)},
    }};
    return table;
}

// Maps a name to a row from 0 to 15 using nothing but its characters, so the same name gets the
// same colour in every run. For "Al", the hash goes from 65 to 65 * 31 + 108 = 2123, and 2123 % 16
// gives row 11. An empty name leaves the hash at 0 and gets row 0.
int FluentColors::avatarColorIndexFor(const QString &name)
{
    // 31-bit rolling hash; reducing after every step keeps it below 2^31 for any length.
    quint32 hash = 0;
    // The product can exceed 32 bits, but unsigned arithmetic wraps modulo 2^32, which leaves the
    // low 31 bits kept by the mask unchanged. A signed type would make that overflow undefined.
    for (const QChar unit : name)
        hash = (hash * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return int(hash % 16u);
}

AvatarColorPair FluentColors::avatarColorsFor(const QString &name)
{
    // operator[] does no bounds check; it relies on the index being below 16. The pair is returned
    // by value, so callers hold a copy and not a reference into the table.
    return avatarColorTable()[size_t(avatarColorIndexFor(name))];
}

} // namespace vesk
