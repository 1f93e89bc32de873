#pragma once

#include <QFunctionPointer>
#include <QStringList>

namespace vesk {

// Parts of the program built as modules of their own (the meeting media, the ringtone's player)
// so that their libraries are loaded when first needed, not with the executable. They are
// installed beside the executable or in ../lib/quenorvesk/.

// Where the module file `fileName` ("quenorvesk-media.so") is looked for, in order.
QStringList programModuleLocations(const QString &fileName);

// The entry `entry` of the first module found at `locations`; null, with a warning, when none is
// there or it cannot be loaded. A loaded module stays loaded until the process ends.
QFunctionPointer resolveProgramModuleEntry(const QStringList &locations, const char *entry);

} // namespace vesk
