/*
 * Lets content close the popup around it: close climbs from its own item through the parents to
 * the nearest one with a host attached, and calls that host's finish function by name.
 */
#include "design/controls/fluent_route.h"

#include <QQuickItem>
#include <QtQml/qqml.h>

namespace vesk {

FluentRouteAttached::FluentRouteAttached(QObject *attachee) : QObject(attachee) { }

void FluentRouteAttached::setHost(QObject *host)
{
    if (host == m_host)
        return;
    m_host = host;
    emit hostChanged();
}

QObject *FluentRouteAttached::enclosingHost(QQuickItem *item)
{
    for (QQuickItem *current = item; current; current = current->parentItem()) {
        // Passing false keeps the search from creating an attached object on each ancestor it
        // looks at.
        auto *route = qobject_cast<FluentRouteAttached *>(qmlAttachedPropertiesObject<FluentRoute>(current, false));
        // Merely calling close from an item attaches an object without a host to it, so such
        // objects are passed over and the climb goes on.
        if (route && route->host())
            return route->host();
    }
    return nullptr;
}

bool FluentRouteAttached::close(const QVariant &result) const
{
    QObject *host = enclosingHost(qobject_cast<QQuickItem *>(parent()));
    if (!host)
        return false;
    // Also false when the host has no invokable finish taking one QVariant, the form a QML
    // function with one untyped parameter has.
    return QMetaObject::invokeMethod(host, "finish", Q_ARG(QVariant, result));
}

} // namespace vesk
