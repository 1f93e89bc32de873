/*
 * Reads a typed list: " a,, b,a" gives a, b, a, and blank text gives an empty list.
 */
#include "features/more/application/comma_list.h"

namespace vesk {

QStringList commaList(const QString &text)
{
    QStringList parts;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts;
}

} // namespace vesk
