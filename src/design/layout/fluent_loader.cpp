#include "design/layout/fluent_loader.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace vesk {

FluentLoader::FluentLoader(QQuickItem *parent) : QQuickItem(parent) { }

FluentLoader::~FluentLoader()
{
    clear();
}

void FluentLoader::setComponent(QQmlComponent *component)
{
    if (component == m_component)
        return;
    m_component = component;
    emit componentChanged();
    rebuild();
}

void FluentLoader::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    rebuild();
}

void FluentLoader::setFill(bool fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    emit fillChanged();
    followItem();
}

void FluentLoader::componentComplete()
{
    QQuickItem::componentComplete();
    rebuild();
}

void FluentLoader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_fill && item())
        item()->setSize(newGeometry.size());
}

void FluentLoader::clear()
{
    if (!m_object)
        return;
    QObject *object = m_object;
    m_object = nullptr;
    disconnect(object, nullptr, this, nullptr);
    if (auto *oldItem = qobject_cast<QQuickItem *>(object)) {
        oldItem->setParentItem(nullptr);
        oldItem->setVisible(false);
    }
    object->deleteLater();
}

void FluentLoader::rebuild()
{
    if (!isComponentComplete())
        return;
    clear();
    if (m_active && m_component && m_component->isReady()) {
        QQmlContext *context = m_component->creationContext();
        if (!context)
            context = qmlContext(this);
        QObject *object = m_component->beginCreate(context);
        if (object) {
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
            object->setParent(this);
            if (auto *newItem = qobject_cast<QQuickItem *>(object))
                newItem->setParentItem(this);
        }
        m_component->completeCreate();
        m_object = object;
        if (auto *newItem = item()) {
            connect(newItem, &QQuickItem::implicitWidthChanged, this, &FluentLoader::followItem);
            connect(newItem, &QQuickItem::implicitHeightChanged, this, &FluentLoader::followItem);
        }
    }
    followItem();
    emit itemChanged();
}

void FluentLoader::followItem()
{
    QQuickItem *shown = item();
    setImplicitSize(shown ? shown->implicitWidth() : 0, shown ? shown->implicitHeight() : 0);
    if (m_fill && shown)
        shown->setSize(size());
}

} // namespace vesk
