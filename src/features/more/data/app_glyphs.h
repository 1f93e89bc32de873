#pragma once

namespace vesk::app_glyphs {

// Glyphs of the icon font for the apps of the More area.
inline constexpr int files = 0xF418; // folder
inline constexpr int admin = 0xF6BE; // shield
inline constexpr int audit = 0xF2D7; // clipboard with a magnifier
inline constexpr int generic = 0xE05C; // a generic app
inline constexpr int apps = 0xF133; // the apps grid
inline constexpr int browse = 0xF136; // apps with an add-in

} // namespace vesk::app_glyphs
