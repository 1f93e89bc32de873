#include "app/theme/theme_preferences_store.h"

namespace vesk {

QCoro::Task<std::optional<ThemeState>> InMemoryThemePreferencesStore::load()
{
    std::optional<ThemeState> saved = m_saved; // a copy: co_return would move from the member
    co_return saved;
}

QCoro::Task<> InMemoryThemePreferencesStore::save(ThemeState state)
{
    m_saved = std::move(state);
    co_return;
}

} // namespace vesk
