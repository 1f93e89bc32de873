/*
 * Works out where the kit's menus open, how large its dialogs and task modules are, and how far a
 * view scrolls to show an item. The free functions only compute and move nothing themselves; one
 * static FluentLayout offers them to QML.
 */
#include "design/layout/fluent_layout.h"

#include "core/state/qml_singleton.h"

#include <QQuickItem>
#include <algorithm>

#include <cmath>

namespace vesk {

namespace {
constexpr qreal kMenuMargin = 8;
constexpr qreal kMenuGap = 4;
constexpr qreal kMenuMaxWidth = 320;
constexpr qreal kMenuDefaultMinWidth = 160;
} // namespace

QPointF menuPosition(const QRectF &anchor, const QSizeF &overlay, const QSizeF &surface, bool alignRight)
{
    const qreal w = surface.width();
    const qreal h = surface.height();
    qreal x = alignRight ? anchor.right() - w : anchor.left();
    qreal y = anchor.bottom() + kMenuGap;
    // In an overlay 600 high, a 200 high menu for an anchor from 420 to 450 would span 454 to 654,
    // past 592, so it opens above, at 216.
    if (y + h > overlay.height() - kMenuMargin) {
        y = anchor.top() - kMenuGap - h;
        if (y < kMenuMargin)
            y = overlay.height() - kMenuMargin - h;
    }
    if (x + w > overlay.width() - kMenuMargin)
        x = overlay.width() - kMenuMargin - w;
    // Tested last, so a menu too wide for the overlay keeps its left edge inside and runs over on
    // the right.
    if (x < kMenuMargin)
        x = kMenuMargin;
    return {x, y};
}

qreal menuLowerWidthBound(qreal minWidth)
{
    return std::isfinite(minWidth) ? std::clamp(minWidth, 0.0, kMenuMaxWidth) : kMenuDefaultMinWidth;
}

double contentXShowing(QQuickItem *view, QQuickItem *content, QQuickItem *focused)
{
    if (!view)
        return 0;
    const double current = view->property("contentX").toDouble();
    if (!content || !focused || !content->isAncestorOf(focused))
        return current;
    constexpr double margin = 8;
    const QRectF box = focused->mapRectToItem(content, QRectF(0, 0, focused->width(), focused->height()));
    const double left = content->x() + box.left() - margin;
    const double right = content->x() + box.right() + margin;
    const double width = view->width();
    // A view 200 wide at 0, with an item ending at 300, has right at 308 and scrolls to 108.
    double wanted = current;
    // An item wider than the view shows its start.
    if (left < current || right - left > width)
        wanted = left;
    else if (right > current + width)
        wanted = right - width;
    // Never negative, as clamp needs its bounds in order even when the content is narrower than
    // the view.
    const double end = std::max(0.0, view->property("contentWidth").toDouble() - width);
    return std::clamp(wanted, 0.0, end);
}

qreal dialogWidth(qreal windowWidth, qreal preferredWidth)
{
    if (windowWidth < 480)
        return windowWidth - 24;
    return std::min(preferredWidth, windowWidth);
}

QSizeF taskModuleSize(const QSizeF &window, qreal maxHeight)
{
    const qreal width = std::clamp(window.width() - 48, 320.0, 720.0);
    // The upper bound is raised to 320 for the same reason: a maxHeight of 200 still gives 320,
    // which only a lower window reduces.
    const qreal height = std::clamp(window.height() - 48, 320.0, std::max(320.0, maxHeight));
    return {std::min(width, window.width()), std::min(height, window.height())};
}

FluentLayout *FluentLayout::create(QQmlEngine *, QJSEngine *)
{
    static FluentLayout layout(nullptr);
    return lendToQml(layout);
}

} // namespace vesk
