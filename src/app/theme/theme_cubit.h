#pragma once

#include "app/theme/theme_state.h"
#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class ThemePreferencesStore;

// Holds the appearance choices of the whole application and saves every change.
// The settings pages change them; the root applies them (ThemeBinding).
class ThemeCubit : public Cubit<ThemeState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root application")
    Q_PROPERTY(vesk::ThemeState state READ state NOTIFY stateChanged)
public:
    // The state of a new process: the system's theme and language, comfortable density.
    static ThemeState startingState() { return {}; }

    ThemeCubit(ThemeState initial, ThemePreferencesStore *store, QObject *parent = nullptr);

    // Loads the saved choices; when there are some, publishes them.
    QCoro::Task<> restore();

    Q_INVOKABLE void setThemeMode(vesk::theme_mode_enum::ThemeMode mode);
    // true: dark; false: light.
    Q_INVOKABLE void setDarkMode(bool dark);
    Q_INVOKABLE void setDensity(vesk::density_enum::FluentDensity density);
    // A locale tag, or none to follow the system's language.
    void setLocale(const std::optional<QString> &localeTag);
    // For QML: an empty tag follows the system's language.
    Q_INVOKABLE void setLocaleTag(const QString &localeTag);

private:
    void update(const ThemeState &next);

    ThemePreferencesStore *m_store;
};

} // namespace vesk
