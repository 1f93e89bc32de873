#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// A place in a control's layout for an element the caller hands over (an icon, a trailing
// button, a title): it shows `item`, takes the item's implicit size as its own, and gives the
// item its own width and height when told to fill them.
//
//     FluentSlot { item: root.trailing }
//     FluentSlot { item: root.title; fillWidth: true; Layout.fillWidth: true }
class FluentSlot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool fillWidth READ fillWidth WRITE setFillWidth NOTIFY fillChanged)
    Q_PROPERTY(bool fillHeight READ fillHeight WRITE setFillHeight NOTIFY fillChanged)
public:
    explicit FluentSlot(QQuickItem *parent = nullptr);

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    bool fillWidth() const { return m_fillWidth; }
    void setFillWidth(bool fill);
    bool fillHeight() const { return m_fillHeight; }
    void setFillHeight(bool fill);

signals:
    void itemChanged();
    void fillChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void followItem();
    void sizeItem();

    QPointer<QQuickItem> m_item;
    bool m_fillWidth = false;
    bool m_fillHeight = false;
};

} // namespace vesk
