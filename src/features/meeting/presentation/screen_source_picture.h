#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// A source's picture in the picker: it covers the item (cropped, centred) inside rounded
// corners; a null picture paints nothing.
class ScreenSourcePicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A QImage (a variant for QML, which has no image type); anything else is no picture.
    Q_PROPERTY(QVariant picture READ pictureValue WRITE setPictureValue NOTIFY pictureChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit ScreenSourcePicture(QQuickItem *parent = nullptr);

    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    QVariant pictureValue() const { return m_picture; }
    void setPictureValue(const QVariant &picture) { setPicture(picture.value<QImage>()); }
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
