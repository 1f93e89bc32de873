#pragma once

#include <QStringList>
#include <memory>

class QThread;

namespace vesk {

// Registers the embedded icon faces, and the embedded type family unless the system has its own
// copy of Inter with every face the type ramp uses, with the font database, and makes Inter the
// application font. Returns the faces that failed to load (empty when all did).
QStringList registerApplicationFonts();

// Registers the faces on a thread of its own (the font database locks itself), so that the font
// database's start (fontconfig's configuration and the system's faces) and the parsing of the
// bundled faces run while the application's thread makes and shows the window, whose first frame
// shows no text.
class BackgroundFontRegistration {
public:
    BackgroundFontRegistration();
    ~BackgroundFontRegistration();
    BackgroundFontRegistration(const BackgroundFontRegistration &) = delete;
    BackgroundFontRegistration &operator=(const BackgroundFontRegistration &) = delete;

    // Waits for the faces, then makes Inter the application font, before any text is made.
    // Answers the families that failed to load the first time, and nothing after.
    QStringList finish();

private:
    std::unique_ptr<QThread> m_thread;
    QStringList m_failed;
    bool m_finished = false;
};

// Family names under which QML finds the faces.
inline constexpr const char *kTextFamily = "Inter";
inline constexpr const char *kIconRegularFamily = "FluentSystemIcons-Regular";
inline constexpr const char *kIconFilledFamily = "FluentSystemIcons-Filled";

} // namespace vesk
