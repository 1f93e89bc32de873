#pragma once

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// Makes one object from `component` while `active`: an item shown inside the loader (which
// takes the item's implicit size as its own, and gives the item its size when `fill` is set), or
// any other object (a popup) kept alive. Unlike Loader in Qt 6.4 it makes the object in the
// component's own context, so components of files marked `pragma ComponentBehavior: Bound`
// (which may read the ids around them) work too.
//
// Or, without `component`, from the file at `source` with `initialProperties`: a file named
// only by its address is compiled when first made, not when the file that holds the loader is,
// so what a screen rarely opens costs nothing at its start.
//
//     FluentLoader { id: drafts; active: false; source: "DraftsDialog.qml"
//                    initialProperties: ({cubit: root.cubit}) }
class FluentLoader : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *component READ component WRITE setComponent NOTIFY componentChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(
        QVariantMap initialProperties READ initialProperties WRITE setInitialProperties NOTIFY initialPropertiesChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(QObject *object READ object NOTIFY itemChanged)
    Q_PROPERTY(QQuickItem *item READ item NOTIFY itemChanged)
public:
    explicit FluentLoader(QQuickItem *parent = nullptr);
    ~FluentLoader() override;

    QQmlComponent *component() const { return m_component; }
    void setComponent(QQmlComponent *component);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QVariantMap initialProperties() const { return m_initialProperties; }
    // Taken by the objects made afterwards.
    void setInitialProperties(const QVariantMap &properties);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    QObject *object() const { return m_object; }
    QQuickItem *item() const { return qobject_cast<QQuickItem *>(m_object); }

signals:
    void fillChanged();
    void componentChanged();
    void sourceChanged();
    void initialPropertiesChanged();
    void activeChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void rebuild();
    void clear();
    void followItem();
    // The component objects are made from: `component`, else the one compiled from `source`.
    QQmlComponent *maker();

    QPointer<QQmlComponent> m_component;
    QUrl m_source;
    QVariantMap m_initialProperties;
    // Compiled from `source` at the first object, shared by the loaders of the same file.
    QPointer<QQmlComponent> m_sourceComponent;
    bool m_active = true;
    bool m_fill = false;
    QPointer<QObject> m_object;
};

} // namespace vesk
