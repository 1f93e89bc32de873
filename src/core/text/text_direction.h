#pragma once

#include <QString>

namespace vesk {

// Text written by people (a message, a name) keeps its direction controls to itself. An explicit
// embedding or override becomes an isolate of the same direction, so it sets where its text sits
// without reversing the characters written after it ("\u202Egnp.exe" reads "gnp.exe", not
// "exe.png"); a closer that closes nothing is dropped, and whatever is left open is closed at the
// end. Text without such controls comes back unchanged.
QString confineDirection(const QString &text);

// `text` as one isolated piece of a longer line (a name inside a sentence, names in a list):
// confined as above, and between a first-strong isolate and its closer when it holds direction
// controls or right-to-left letters, so neither it nor the text around it can reorder the other.
QString isolateDirection(const QString &text);

} // namespace vesk
