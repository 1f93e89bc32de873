#pragma once

#include <QString>

namespace vesk {

// What a name of a single word gives: its first letter (a person's avatar), or its first two
// (an app's mark, "studio" → "ST").
enum class SingleWordInitials { oneLetter, twoLetters };

// The initials of a name, upper-cased, as every avatar and mark of the client shows them: the
// first letter of each of its first two words. Characters that are not letters are skipped, and
// so are words without any ("Rita (Northwind)" → "RN", "Rita 2" → "R"). A name without a single
// letter keeps its first characters instead ("?" → "?"); a blank name gives an empty text.
// Characters are UTF-16 code units.
QString nameInitials(const QString &name, SingleWordInitials single = SingleWordInitials::oneLetter);

} // namespace vesk
