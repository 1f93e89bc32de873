#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace vesk {

// Ties the content of a dialog, sheet or menu to the popup that shows it, so that anything
// inside can close it with a result without being handed the popup:
//
//     // in the popup (FluentDialogRoute, FluentBottomSheetRoute, FluentMenu):
//     contentItem: Loader { FluentRoute.host: root; ... }      // root has function finish(result)
//     // anywhere inside:
//     FluentButton { label: "OK"; pressAction: () => FluentRoute.close(true) }
class FluentRouteAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *host READ host WRITE setHost NOTIFY hostChanged)
public:
    explicit FluentRouteAttached(QObject *attachee);

    QObject *host() const { return m_host; }
    void setHost(QObject *host);

    // Finishes the nearest route around the item with `result` (undefined: dismissed).
    // False when the item is in no route.
    Q_INVOKABLE bool close(const QVariant &result = QVariant()) const;

    // The host of the nearest route around `item`, or null.
    static QObject *enclosingHost(QQuickItem *item);

signals:
    void hostChanged();

private:
    QPointer<QObject> m_host;
};

// The attaching type: `FluentRoute.host` and `FluentRoute.close(result)` in QML.
class FluentRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Used as an attached property: FluentRoute.host, FluentRoute.close()")
    QML_ATTACHED(vesk::FluentRouteAttached)
public:
    static FluentRouteAttached *qmlAttachedProperties(QObject *object) { return new FluentRouteAttached(object); }
};

} // namespace vesk
