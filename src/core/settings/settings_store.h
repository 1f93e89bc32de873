#pragma once

#include "core/platform/ui_thread.h"

namespace vesk {

// A process-wide holder of the current settings of one kind, made with the defaults on first
// use. In memory only: each process, a call window too, has its own. It tells nobody of a change;
// readers take the current value each time they need it.
template<typename Settings>
class SettingsStore {
public:
    static SettingsStore &instance()
    {
        VESK_ASSERT_UI_THREAD();
        static SettingsStore store;
        return store;
    }

    [[nodiscard]] Settings settings() const { return m_settings; }
    void replace(const Settings &settings) { m_settings = settings; }
    // Puts the defaults back and answers them.
    Settings reset()
    {
        m_settings = Settings{};
        return m_settings;
    }

private:
    SettingsStore() = default;
    Settings m_settings;
};

} // namespace vesk
