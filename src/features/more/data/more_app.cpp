/*
 * Hashes the same fields that equality compares, so equal apps get equal hashes.
 */
#include "features/more/data/more_app.h"

#include <QHashFunctions>

namespace vesk {

size_t qHash(const MoreApp &app, size_t seed)
{
    // An absent route and an empty one are unequal but give the same text here; `has_value` tells
    // them apart.
    return qHashMulti(
        seed, app.id, app.name, app.publisher, app.icon, app.route.value_or(QString()), app.route.has_value());
}

} // namespace vesk
