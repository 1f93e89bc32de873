#pragma once

#include <QString>

namespace vesk {

// How the desktop knows the program: the name of its desktop entry without ".desktop", which is
// also its icon's name and its AppStream id. `cmake --install` installs all three under this name
// (data/CMakeLists.txt); the launcher badge, the notifications and the window name it too.
inline QString desktopEntryId()
{
    return QStringLiteral("com.quenorvesk.QuenorVesk");
}

// The desktop entry's file name.
inline QString desktopEntryFileName()
{
    return desktopEntryId() + QStringLiteral(".desktop");
}

} // namespace vesk
