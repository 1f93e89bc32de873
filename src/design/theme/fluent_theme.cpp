/*
 * Turns a colour palette into a full set of control looks, and holds the light and dark themes the
 * application switches between. FluentTheme starts with both built at comfortable density;
 * setThemes replaces them together with the mode, setSystemDark records the system's choice, and
 * isDark combines mode and system choice to pick the current one. A setter works out the coming
 * theme first, sends ThemeChangeNotice::aboutToChange if its data differ from what is shown, then
 * stores the new state and emits changed. Listeners to the notice therefore still read the old
 * theme.
 */
#include "design/theme/fluent_theme.h"

#include "design/theme/theme_change_notice.h"

#include "core/state/qml_singleton.h"

namespace vesk {

QString toString(FluentDensity density)
{
    return density == FluentDensity::Compact ? QStringLiteral("FluentDensity.compact")
                                             : QStringLiteral("FluentDensity.comfortable");
}

FluentThemeData buildFluentThemeData(const FluentColors &c, FluentDensity density)
{
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    FluentThemeData theme;
    // Keeps the address, not a copy, so the palette must outlive each theme built from it.
    theme.colors = &c;
    theme.density = density;
    theme.textTheme = FluentTypography::toTextTheme(c.foreground1(), c.foreground3());

    FluentColorScheme &scheme = theme.colorScheme;
    scheme.dark = c.isDark();
    scheme.primary = c.brandBackground();
    scheme.onPrimary = white;
    scheme.secondary = c.brandForeground2();
    scheme.onSecondary = white;
    scheme.error = c.dangerForeground();
    scheme.onError = white;
    scheme.surface = c.background1();
    scheme.onSurface = c.foreground1();
    scheme.primaryContainer = c.brandBackground2();
    scheme.onPrimaryContainer = c.brandForeground1();
    scheme.errorContainer = c.dangerBackground();
    scheme.onErrorContainer = c.dangerForeground();
    scheme.surfaceContainerLowest = c.background1();
    scheme.surfaceContainerLow = c.background2();
    scheme.surfaceContainer = c.background3();
    scheme.surfaceContainerHigh = c.background4();
    scheme.surfaceContainerHighest = c.background5();
    scheme.onSurfaceVariant = c.foreground3();
    scheme.outline = c.stroke1();
    scheme.outlineVariant = c.stroke2();
    scheme.shadow = QColor::fromRgba(0xFF000000);
    scheme.scrim = c.scrim();
    scheme.inverseSurface = c.foreground1();
    scheme.onInverseSurface = c.background1();
    scheme.inversePrimary = c.brandForeground1();
    scheme.surfaceTint = Qt::transparent;

    theme.iconSize = 20;
    theme.iconColor = c.foreground2();
    theme.dividerColor = c.stroke2();

    FluentTooltipTheme &tooltip = theme.tooltip;
    tooltip.textStyle = FluentTypography::caption1();
    tooltip.textColor = c.foreground1();
    tooltip.background = c.isDark() ? c.background6() : c.background1();
    tooltip.borderColor = c.stroke2();
    // The top byte is alpha: 0x1F is 31 of 255, about 12% black, and 0x24 below is 36 of 255,
    // about 14%. fromRgba keeps that byte, whereas QColor's QRgb constructor would ignore it.
    tooltip.ambientShadow = {.color = QColor::fromRgba(0x1F000000), .blur = 2};
    tooltip.keyShadow = {.color = QColor::fromRgba(0x24000000), .offsetY = 4, .blur = 8};

    QColor thumb = c.foreground4();
    // Replaces whatever alpha foreground4 carries; the two are not multiplied.
    thumb.setAlphaF(0.5f);
    theme.scrollbar.thumbColor = thumb;

    FluentInputTheme &input = theme.input;
    input.hintStyle = FluentTypography::body1();
    input.hintColor = c.foreground4();
    input.fill = c.background1();
    input.borderColor = c.stroke1();
    input.focusedBorderColor = c.brandStroke1();
    input.cursorColor = c.foreground1();
    input.selectionColor = c.brandBackground2();
    input.selectionHandleColor = c.brandBackground();

    // Only fill and radius are set, so the dialog's text style and colour keep their defaults.
    theme.dialog = {.background = c.background1(), .radius = 14};
    theme.popupMenu = {.background = c.background1(),
        .radius = 6,
        .textStyle = FluentTypography::body1(),
        .textColor = c.foreground1()};

    theme.canvasColor = c.background1();
    theme.hoverColor = c.subtleBackgroundHover();
    theme.focusColor = c.strokeAccessible();
    theme.splashColor = Qt::transparent;
    return theme;
}

FluentTheme::FluentTheme(QObject *parent)
    : QObject(parent),
      m_light(buildFluentThemeData(FluentColors::light(), FluentDensity::Comfortable)),
      m_dark(buildFluentThemeData(FluentColors::dark(), FluentDensity::Comfortable))
{
}

FluentTheme &FluentTheme::instance()
{
    static FluentTheme theme(nullptr);
    return theme;
}

FluentTheme *FluentTheme::create(QQmlEngine *, QJSEngine *)
{
    // The palettes reach QML through `colors`; they are constants of the process too.
    for (const FluentColors *colors : {&FluentColors::light(), &FluentColors::dark()})
        lendToQml(*const_cast<FluentColors *>(colors));
    return lendToQml(instance());
}

bool FluentTheme::isDark() const
{
    // Light and Dark ignore the system: Dark gives true even while m_systemDark is false. Only
    // System falls through to the stored value.
    switch (m_mode) {
    case ThemeMode::Light: return false;
    case ThemeMode::Dark: return true;
    case ThemeMode::System: break;
    }
    return m_systemDark;
}

ThemeChangeNotice &ThemeChangeNotice::instance()
{
    static ThemeChangeNotice notice;
    return notice;
}

namespace {

void announceChange(const FluentThemeData &next, const FluentThemeData &shown)
{
    // Compares contents, not which side is shown. Going from Light to System on a light system
    // with the same themes sends no notice, though setThemes still emits changed.
    if (!(next == shown))
        emit ThemeChangeNotice::instance().aboutToChange();
}

} // namespace

void FluentTheme::setThemes(const FluentThemeData &light, const FluentThemeData &dark, ThemeMode mode)
{
    if (light == m_light && dark == m_dark && mode == m_mode)
        return;
    // The rule of isDark() applied to the incoming mode, since m_mode still holds the old one. The
    // two must be changed together.
    const bool nextDark = mode == ThemeMode::System ? m_systemDark : mode == ThemeMode::Dark;
    announceChange(nextDark ? dark : light, current());
    m_light = light;
    m_dark = dark;
    m_mode = mode;
    // Also reached when only the hidden theme differs, in which case no notice went out before it.
    emit changed();
}

void FluentTheme::setSystemDark(bool systemDark)
{
    if (systemDark == m_systemDark)
        return;
    // Under a fixed mode the new value is stored silently; it takes effect once setThemes brings
    // in System.
    if (m_mode == ThemeMode::System)
        announceChange(systemDark ? m_dark : m_light, current());
    m_systemDark = systemDark;
    if (m_mode == ThemeMode::System)
        emit changed();
}

} // namespace vesk
