#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

namespace vesk {

// Where a menu of `surface` size opens for an anchor rectangle, in an overlay of `overlay` size:
// under the anchor, else above it, else pinned to the bottom margin; kept 8 pixels inside.
QPointF menuPosition(const QRectF &anchor, const QSizeF &overlay, const QSizeF &surface, bool alignRight);
// The lower width bound of a menu surface: `minWidth` within 0..320 when finite, else 160.
qreal menuLowerWidthBound(qreal minWidth);
// A dialog's width in a window of `windowWidth`: nearly the whole of a narrow window.
qreal dialogWidth(qreal windowWidth, qreal preferredWidth);
// A task module's fixed size in a window of `window`, never above the space the window offers.
QSizeF taskModuleSize(const QSizeF &window, qreal maxHeight);

// The `contentX` of a horizontally scrolling `view` that shows `focused` (inside `content`, the
// view's content item) whole with 8 pixels around it, moving as little as it can (its start when
// it is wider than the view); the current one when `focused` is elsewhere.
double contentXShowing(QQuickItem *view, QQuickItem *content, QQuickItem *focused);

// The layout rules of the kit, for its QML controls.
class FluentLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit FluentLayout(QObject *parent) : QObject(parent) { }
    static FluentLayout *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QPointF menuPosition(
        const QRectF &anchor, const QSizeF &overlay, const QSizeF &surface, bool alignRight) const
    {
        return vesk::menuPosition(anchor, overlay, surface, alignRight);
    }
    Q_INVOKABLE qreal menuLowerWidthBound(qreal minWidth) const { return vesk::menuLowerWidthBound(minWidth); }
    Q_INVOKABLE qreal dialogWidth(qreal windowWidth, qreal preferredWidth) const
    {
        return vesk::dialogWidth(windowWidth, preferredWidth);
    }
    Q_INVOKABLE QSizeF taskModuleSize(const QSizeF &window, qreal maxHeight) const
    {
        return vesk::taskModuleSize(window, maxHeight);
    }
    Q_INVOKABLE double contentXShowing(QQuickItem *view, QQuickItem *content, QQuickItem *focused) const
    {
        return vesk::contentXShowing(view, content, focused);
    }
    // Items compare by value: records by their fields, JavaScript objects by their properties.
    Q_INVOKABLE bool contains(const QVariantList &list, const QVariant &item) const { return list.contains(item); }
    Q_INVOKABLE bool same(const QVariant &first, const QVariant &second) const { return first == second; }
};

} // namespace vesk
