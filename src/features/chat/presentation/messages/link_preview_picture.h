#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// A preview's picture: fetched at the size shown through the avatar image cache (http(s) only,
// bounded), covering its box with rounded corners. Nothing is painted until it has loaded, and
// `failed` tells that it never will.
class LinkPreviewPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
public:
    explicit LinkPreviewPicture(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool loaded() const { return !m_picture.isNull(); }
    bool failed() const { return m_failed; }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void statusChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void load();
    void show(const QImage &picture);

    QUrl m_source;
    qreal m_radius = 6;
    QImage m_picture;
    bool m_failed = false;
    QMetaObject::Connection m_fetch;
};

} // namespace vesk
