/*
 * Copies the state and overwrites only the fields given; clearLocale is applied after locale, so
 * it wins when both are set.
 */
#include "app/theme/theme_state.h"

namespace vesk {

ThemeState ThemeState::copyWith(const Changes &changes) const
{
    ThemeState next = *this;
    if (changes.themeMode)
        next.themeMode = *changes.themeMode;
    if (changes.locale)
        next.locale = changes.locale;
    if (changes.clearLocale)
        next.locale.reset();
    if (changes.density)
        next.density = *changes.density;
    return next;
}

} // namespace vesk
