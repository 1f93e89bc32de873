#pragma once

#include <QObject>

namespace vesk {

class FluentTheme;
class LocaleChoice;
class ThemeCubit;
struct ThemeState;

// Builds the light and dark themes and the locale from the appearance choices, so every
// screen switches at once when they change.
void applyThemeState(const ThemeState &state, FluentTheme &theme, LocaleChoice &locale);

// Keeps the process's theme and language in line with a theme state holder, and tells the
// theme whether the system is in a dark appearance.
class ThemeBinding : public QObject {
    Q_OBJECT
public:
    ThemeBinding(ThemeCubit *cubit, FluentTheme &theme, LocaleChoice &locale, QObject *parent = nullptr);

    // The system's appearance, judged by the platform's window colour.
    static bool systemPrefersDark();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    ThemeCubit *m_cubit;
    FluentTheme &m_theme;
    LocaleChoice &m_locale;
};

} // namespace vesk
