#pragma once

#include "design/theme/fluent_theme.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// The user's appearance choices: the theme mode, the interface language (none: the
// system's) and the density of the controls.
struct ThemeState {
    Q_GADGET
    QML_VALUE_TYPE(themeState)
    Q_PROPERTY(vesk::theme_mode_enum::ThemeMode themeMode MEMBER themeMode)
    // For QML: the chosen locale tag, or an empty text when the system's language is followed.
    Q_PROPERTY(QString locale READ localeTag)
    Q_PROPERTY(vesk::density_enum::FluentDensity density MEMBER density)
public:
    ThemeMode themeMode = ThemeMode::System;
    std::optional<QString> locale; // a locale tag such as "fr" or "en-GB"
    FluentDensity density = FluentDensity::Comfortable;

    struct Changes {
        std::optional<ThemeMode> themeMode;
        std::optional<QString> locale;
        std::optional<FluentDensity> density;
        bool clearLocale = false; // makes the locale absent whatever `locale` says
    };
    ThemeState copyWith(const Changes &changes) const;

    QString localeTag() const { return locale.value_or(QString()); }

    friend bool operator==(const ThemeState &, const ThemeState &) = default;
};

} // namespace vesk
