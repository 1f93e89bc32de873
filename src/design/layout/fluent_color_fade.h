#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;
class QVariantAnimation;

namespace vesk {

// Fades the fill and border colours of the kit's boxes as the pointer enters, presses and
// leaves them. A window shows hundreds of boxes and only one or two change at a time, so instead
// of an animation held by every box, one is made for each change and deleted when it ends.
//
//     Rectangle { id: box; property color fill; onFillChanged: FluentColorFade.fade(box, "color", box.fill, box) }
class FluentColorFade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int durationMs = 100;

    // The one instance, for every engine.
    static FluentColorFade *create(QQmlEngine *, QJSEngine *);

    // Moves the colour `property` of `target` to `to`: at once while `shownBy` is not on screen
    // (being made, hidden, or without a size), else by a fade from the colour it shows now, over
    // `milliseconds` (a box's 100 by default). A fade already running on that colour turns
    // towards the new one.
    Q_INVOKABLE void fade(
        QObject *target, const QString &property, const QColor &to, QQuickItem *shownBy, int milliseconds = durationMs);

    // How many fades run now.
    int running() const { return int(m_fades.size()); }

private:
    FluentColorFade() = default;

    using Key = std::pair<QObject *, QByteArray>;
    QHash<Key, QVariantAnimation *> m_fades;
};

} // namespace vesk
