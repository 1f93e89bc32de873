/*
 * Passes sizes both ways between the slot and the one item it hosts: the item's implicit size
 * becomes the slot's, and the slot's actual size is pushed back along the axes set to fill.
 * setItem() releases the old item before adopting the new one, then runs both directions once.
 */
#include "design/layout/fluent_slot.h"

namespace vesk {

FluentSlot::FluentSlot(QQuickItem *parent) : QQuickItem(parent) { }

void FluentSlot::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    if (m_item) {
        disconnect(m_item, nullptr, this, nullptr);
        // An item that has since been moved under another parent is left there.
        if (m_item->parentItem() == this)
            m_item->setParentItem(nullptr);
    }
    m_item = item;
    if (m_item) {
        m_item->setParentItem(this);
        m_item->setPosition(QPointF(0, 0));
        connect(m_item, &QQuickItem::implicitWidthChanged, this, &FluentSlot::followItem);
        connect(m_item, &QQuickItem::implicitHeightChanged, this, &FluentSlot::followItem);
        // QPointer is already cleared when destroyed() is emitted, so followItem() then sees null
        // and resets the implicit size to 0 by 0.
        connect(m_item, &QObject::destroyed, this, &FluentSlot::followItem);
    }
    followItem();
    sizeItem();
    emit itemChanged();
}

void FluentSlot::setFillWidth(bool fill)
{
    if (fill == m_fillWidth)
        return;
    m_fillWidth = fill;
    sizeItem();
    emit fillChanged();
}

void FluentSlot::setFillHeight(bool fill)
{
    if (fill == m_fillHeight)
        return;
    m_fillHeight = fill;
    sizeItem();
    emit fillChanged();
}

void FluentSlot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    sizeItem();
}

void FluentSlot::followItem()
{
    setImplicitSize(m_item ? m_item->implicitWidth() : 0, m_item ? m_item->implicitHeight() : 0);
}

void FluentSlot::sizeItem()
{
    if (!m_item)
        return;
    if (m_fillWidth)
        m_item->setWidth(width());
    if (m_fillHeight)
        m_item->setHeight(height());
}

} // namespace vesk
