/*
 * Carries the cubit's appearance state into the theme and the locale, once at construction and
 * again on each stateChanged. The system's own appearance takes a separate path: the event filter
 * passes it to setSystemDark() when the application's palette changes, without rebuilding the
 * themes.
 */
#include "app/theme/theme_binding.h"

#include "app/theme/theme_cubit.h"
#include "design/theme/fluent_theme.h"
#include "l10n/locale_choice.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace vesk {

void applyThemeState(const ThemeState &state, FluentTheme &theme, LocaleChoice &locale)
{
    theme.setThemes(buildFluentThemeData(FluentColors::light(), state.density),
        buildFluentThemeData(FluentColors::dark(), state.density), state.themeMode);
    locale.setChosenLocale(state.locale);
}

ThemeBinding::ThemeBinding(ThemeCubit *cubit, FluentTheme &theme, LocaleChoice &locale, QObject *parent)
    : QObject(parent), m_cubit(cubit), m_theme(theme), m_locale(locale)
{
    connect(m_cubit, &CubitBase::stateChanged, this, &ThemeBinding::apply);
    if (qApp)
        qApp->installEventFilter(this);
    // Comes before the first apply(), so the themes are set with the system's appearance already
    // known.
    m_theme.setSystemDark(systemPrefersDark());
    apply();
}

bool ThemeBinding::systemPrefersDark()
{
    // Lightness runs from 0 to 255: a #202020 window (32) counts as dark, #f3f3f3 (243) as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool ThemeBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        m_theme.setSystemDark(systemPrefersDark());
    return QObject::eventFilter(watched, event);
}

void ThemeBinding::apply()
{
    applyThemeState(m_cubit->state(), m_theme, m_locale);
}

} // namespace vesk
