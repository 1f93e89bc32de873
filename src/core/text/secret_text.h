#pragma once

#include <QString>

namespace vesk {

// Overwrites a secret's characters where they lie, then empties the text. Copies of a QString
// share its characters, so every copy that still shares them reads zeros afterwards; a copy
// made into another buffer (a text layout, a JSON parse) is not reached.
void wipeSecretText(QString &text);

} // namespace vesk
