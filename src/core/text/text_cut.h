#pragma once

#include <QString>

namespace vesk {

// The longest start of `text` that holds at most `maxUnits` UTF-16 units and ends on a whole
// character: never inside a surrogate pair, and, where it can, never inside a cluster of
// combining marks or joined emoji.
QString cutOnWholeCharacters(const QString &text, qsizetype maxUnits);

} // namespace vesk
