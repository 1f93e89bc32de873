#pragma once

#include <QStringList>

namespace vesk {

// Registers the embedded type family and icon faces with the font database and makes Inter
// the application font. Returns the families that failed to load (empty when all did).
QStringList registerApplicationFonts();

// Family names under which QML finds the faces.
inline constexpr const char *kTextFamily = "Inter";
inline constexpr const char *kIconRegularFamily = "FluentSystemIcons-Regular";
inline constexpr const char *kIconFilledFamily = "FluentSystemIcons-Filled";

} // namespace vesk
