/*
 * Makes, replaces and drops the loader's one object. Changes of component, source or activity lead
 * to rebuild(), which waits for the loader's own completion, clears the old object, asks maker()
 * for a component and creates from it once it is ready. A file still being read brings rebuild()
 * back when its status changes. Sizes then pass both ways: the item's implicit size outwards, and
 * the loader's size inwards when it fills.
 */
#include "design/layout/fluent_loader.h"

#include <QHash>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

namespace vesk {

namespace {

// One component for each file an engine's loaders make objects from, kept with the engine: the
// loaders of a list's rows share it rather than hold one each.
QQmlComponent *componentOfFile(QQmlEngine *engine, const QUrl &address)
{
    // The entry goes with its engine, so a later engine at the same address cannot find components
    // of the old one.
    static QHash<QQmlEngine *, QHash<QUrl, QPointer<QQmlComponent>>> components;
    auto known = components.find(engine);
    if (known == components.end()) {
        known = components.insert(engine, {});
        QObject::connect(engine, &QObject::destroyed, engine, [engine] { components.remove(engine); });
    }
    QPointer<QQmlComponent> &component = (*known)[address];
    if (!component)
        component = new QQmlComponent(engine, address, QQmlComponent::PreferSynchronous, engine);
    return component;
}

} // namespace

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

void FluentLoader::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Forgets the component of the old address, so that maker() looks up the new one; the
    // component itself stays with the engine for other loaders.
    m_sourceComponent = nullptr;
    emit sourceChanged();
    rebuild();
}

void FluentLoader::setInitialProperties(const QVariantMap &properties)
{
    if (properties == m_initialProperties)
        return;
    m_initialProperties = properties;
    emit initialPropertiesChanged();
}

QQmlComponent *FluentLoader::maker()
{
    if (m_component)
        return m_component;
    if (m_source.isEmpty())
        return nullptr;
    if (!m_sourceComponent) {
        QQmlEngine *engine = qmlEngine(this);
        if (!engine)
            return nullptr;
        // A relative address is resolved against the loader's context, so the table is keyed by
        // the full one.
        const QQmlContext *context = qmlContext(this);
        const QUrl address = context ? context->resolvedUrl(m_source) : m_source;
        m_sourceComponent = componentOfFile(engine, address);
        if (m_sourceComponent->isError())
            qmlWarning(this) << m_sourceComponent->errorString();
        // A file that is not compiled in gets read first: the object comes once it is.
        if (m_sourceComponent->isLoading()) {
            connect(m_sourceComponent, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
                if (status == QQmlComponent::Error)
                    qmlWarning(this) << m_sourceComponent->errorString();
                else if (status == QQmlComponent::Ready)
                    rebuild();
            });
        }
    }
    return m_sourceComponent;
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
    // Emptied before the item is detached and hidden, so whatever reacts to those changes already
    // finds no object here.
    m_object = nullptr;
    disconnect(object, nullptr, this, nullptr);
    if (auto *oldItem = qobject_cast<QQuickItem *>(object)) {
        oldItem->setParentItem(nullptr);
        oldItem->setVisible(false);
    }
    // Deferred because the change that led here may come from a handler of the object itself,
    // which must still return.
    object->deleteLater();
}

void FluentLoader::rebuild()
{
    // QML sets the properties one by one; waiting until all are set avoids making an object from
    // half of them.
    if (!isComponentComplete())
        return;
    clear();
    // While inactive, maker() is not called, so a source file is not compiled either.
    QQmlComponent *component = m_active ? maker() : nullptr;
    if (component && component->isReady()) {
        QQmlContext *context = component == m_component ? component->creationContext() : nullptr;
        if (!context)
            context = qmlContext(this);
        // Creation is split in two so that the parents and initial properties are in place before
        // completeCreate() finishes the bindings and runs Component.onCompleted.
        QObject *object = component->beginCreate(context);
        if (object) {
            // The object lives until clear() or the loader's end, through its QObject parent, and
            // is not left to the JavaScript garbage collector. The visual parent is set
            // separately.
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
            object->setParent(this);
            if (auto *newItem = qobject_cast<QQuickItem *>(object))
                newItem->setParentItem(this);
            if (component != m_component && !m_initialProperties.isEmpty())
                component->setInitialProperties(object, m_initialProperties);
        }
        component->completeCreate();
        m_object = object;
        if (auto *newItem = item()) {
            connect(newItem, &QQuickItem::implicitWidthChanged, this, &FluentLoader::followItem);
            connect(newItem, &QQuickItem::implicitHeightChanged, this, &FluentLoader::followItem);
        }
    }
    followItem();
    // Emitted also when nothing was made, so that bindings to object and item see the null.
    emit itemChanged();
}

void FluentLoader::followItem()
{
    QQuickItem *shown = item();
    // Without an item the implicit size falls back to zero, so an inactive loader asks for no room
    // in a layout.
    setImplicitSize(shown ? shown->implicitWidth() : 0, shown ? shown->implicitHeight() : 0);
    if (m_fill && shown)
        shown->setSize(size());
}

} // namespace vesk
