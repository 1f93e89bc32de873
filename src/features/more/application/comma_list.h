#pragma once

#include <QStringList>

namespace vesk {

// A comma-separated input as a list: split at every ",", each part trimmed, empty parts dropped;
// order and repeats kept.
QStringList commaList(const QString &text);

} // namespace vesk
