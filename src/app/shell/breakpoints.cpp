/*
 * Gives QML one process-wide object for the width tests, built on first use.
 */
#include "app/shell/breakpoints.h"

#include "core/state/qml_singleton.h"

namespace vesk {

Breakpoints *Breakpoints::create(QQmlEngine *, QJSEngine *)
{
    static Breakpoints breakpoints(nullptr);
    return lendToQml(breakpoints);
}

} // namespace vesk
