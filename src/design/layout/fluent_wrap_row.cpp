/*
 * Places the visible children in end-aligned, wrapping lines during the scene's polish step.
 * Setters, child changes and width changes merely request a polish, so several changes before a
 * frame cost one layout. updatePolish() then does all the work: it refreshes the count, publishes
 * the implicit size, breaks the children into lines and positions them.
 */
#include "design/layout/fluent_wrap_row.h"

namespace vesk {

FluentWrapRow::FluentWrapRow(QQuickItem *parent) : QQuickItem(parent) { }

void FluentWrapRow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void FluentWrapRow::setLineSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_lineSpacing))
        return;
    m_lineSpacing = spacing;
    emit lineSpacingChanged();
    polish();
}

int FluentWrapRow::count() const
{
    // Refreshed in updatePolish(), so it still holds the previous number between a child's change
    // and the next polish.
    return m_count;
}

QList<QQuickItem *> FluentWrapRow::shownChildren() const
{
    QList<QQuickItem *> shown;
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children) {
        if (child->isVisible())
            shown.append(child);
    }
    return shown;
}

void FluentWrapRow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
    }
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
}

void FluentWrapRow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height plays no part in breaking lines, and the layout itself changes the implicit height,
    // so reacting to height would request needless polishes.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FluentWrapRow::updatePolish()
{
    const QList<QQuickItem *> items = shownChildren();
    if (m_count != items.size()) {
        m_count = int(items.size());
        emit countChanged();
    }
    qreal naturalWidth = 0;
    for (QQuickItem *item : items)
        naturalWidth += item->implicitWidth();
    // The implicit width is that of one unwrapped line, whatever the current width, so a parent
    // can offer enough room to undo the wrapping.
    naturalWidth += m_spacing * qMax(0, int(items.size()) - 1);
    setImplicitWidth(naturalWidth);

    // Before a width has been assigned, everything is laid out on a single line.
    const qreal available = width() > 0 ? width() : naturalWidth;
    // Break into lines first, then place each line against the end edge.
    QList<QList<QQuickItem *>> lines;
    qreal lineWidth = 0;
    for (QQuickItem *item : items) {
        const qreal itemWidth = item->implicitWidth();
        // A line that is still empty accepts any child, so one wider than the row gets its own
        // line instead of wrapping forever. With 120 available, spacing 8 and widths 60, 50 and
        // 40, the first two take 118, and the third would need 166, so it starts a second line.
        if (!lines.isEmpty() && !lines.last().isEmpty() && lineWidth + m_spacing + itemWidth > available) {
            lines.append(QList<QQuickItem *>());
            lineWidth = 0;
        }
        if (lines.isEmpty())
            lines.append(QList<QQuickItem *>());
        lineWidth += (lines.last().isEmpty() ? 0 : m_spacing) + itemWidth;
        lines.last().append(item);
    }
    qreal y = 0;
    for (const QList<QQuickItem *> &line : lines) {
        qreal widthOfLine = m_spacing * (line.size() - 1);
        qreal heightOfLine = 0;
        for (QQuickItem *item : line) {
            widthOfLine += item->implicitWidth();
            heightOfLine = qMax(heightOfLine, item->implicitHeight());
        }
        // The leftover space goes before the first child: a line of 118 in 120 starts at x = 2. A
        // line wider than the row starts at a negative x and overflows at the start edge.
        qreal x = available - widthOfLine;
        for (QQuickItem *item : line) {
            item->setSize(QSizeF(item->implicitWidth(), item->implicitHeight()));
            // Shorter children are centred vertically within the tallest one's height.
            item->setPosition(QPointF(x, y + (heightOfLine - item->implicitHeight()) / 2));
            x += item->implicitWidth() + m_spacing;
        }
        y += heightOfLine + m_lineSpacing;
    }
    // The loop adds a gap after the last line too, so it is taken off here: two lines of 32 with a
    // gap of 8 leave y at 80 and give a height of 72.
    setImplicitHeight(lines.isEmpty() ? 0 : y - m_lineSpacing);
}

} // namespace vesk
