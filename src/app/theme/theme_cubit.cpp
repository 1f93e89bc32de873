/*
 * Each setter derives a complete next state with copyWith() and hands it to update(), which
 * publishes it, then starts a save. restore() emits the loaded state directly, so it is not
 * written back to the store.
 */
#include "app/theme/theme_cubit.h"

#include "app/theme/theme_preferences_store.h"

namespace vesk {

ThemeCubit::ThemeCubit(ThemeState initial, ThemePreferencesStore *store, QObject *parent)
    : Cubit<ThemeState>(std::move(initial), parent), m_store(store)
{
}

QCoro::Task<> ThemeCubit::restore()
{
    // This object may be destroyed while the load is suspended, so the guard is asked before
    // emitting.
    const LifetimeGuard guard(this);
    const std::optional<ThemeState> saved = co_await m_store->load();
    if (!guard.alive() || !saved)
        co_return;
    emitState(*saved);
}

void ThemeCubit::setThemeMode(ThemeMode mode)
{
    update(state().copyWith({.themeMode = mode}));
}

void ThemeCubit::setDarkMode(bool dark)
{
    setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
}

void ThemeCubit::setDensity(FluentDensity density)
{
    update(state().copyWith({.density = density}));
}

void ThemeCubit::setLocale(const std::optional<QString> &localeTag)
{
    // Absence needs clearLocale: copyWith() takes an empty locale as "leave unchanged".
    update(localeTag ? state().copyWith({.locale = localeTag}) : state().copyWith({.clearLocale = true}));
}

void ThemeCubit::setLocaleTag(const QString &localeTag)
{
    setLocale(localeTag.isEmpty() ? std::nullopt : std::optional<QString>(localeTag));
}

void ThemeCubit::update(const ThemeState &next)
{
    if (next == state() || isClosed())
        return;
    emitState(next);
    // Saved in the background; the choice is already on screen.
    m_store->save(next);
}

} // namespace vesk
