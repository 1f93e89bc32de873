/*
 * Fills a RouteParams from a loose value map, matching each key to a declared property.
 */
#include "app/router/route_params.h"

#include <QMetaProperty>

namespace vesk {

RouteParams RouteParams::from(const QVariantMap &params, QStringList *unknown)
{
    RouteParams typed;
    const QMetaObject &meta = staticMetaObject;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const int index = meta.indexOfProperty(it.key().toUtf8().constData());
        // A known key whose value cannot be converted counts as unknown too; its field keeps the
        // default.
        if (index < 0 || !meta.property(index).writeOnGadget(&typed, it.value())) {
            if (unknown)
                *unknown << it.key();
        }
    }
    return typed;
}

} // namespace vesk
