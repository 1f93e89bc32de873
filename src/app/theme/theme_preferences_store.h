#pragma once

#include "app/theme/theme_state.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace vesk {

// Where the appearance choices are kept between uses.
class ThemePreferencesStore {
public:
    virtual ~ThemePreferencesStore() = default;
    virtual QCoro::Task<std::optional<ThemeState>> load() = 0;
    virtual QCoro::Task<> save(ThemeState state) = 0;
};

// Keeps the choices in memory: they last as long as the process.
class InMemoryThemePreferencesStore final : public ThemePreferencesStore {
public:
    QCoro::Task<std::optional<ThemeState>> load() override;
    QCoro::Task<> save(ThemeState state) override;

    // What was saved last, for tests.
    const std::optional<ThemeState> &saved() const { return m_saved; }

private:
    std::optional<ThemeState> m_saved;
};

} // namespace vesk
