#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// A source's picture in the picker: it covers the item (cropped, centred) inside rounded
// corners; a null picture paints nothing.
class ScreenSourcePicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit ScreenSourcePicture(QQuickItem *parent = nullptr);

    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The part of a picture of `pictureSize` that covers `box`: its proportions, centred.
    static QRectF coverSource(QSizeF pictureSize, QSizeF box);

    void paint(QPainter *painter) override;

signals:
    void pictureChanged();
    void radiusChanged();

private:
    QImage m_picture;
    qreal m_radius = 0;
};

} // namespace vesk::meeting
