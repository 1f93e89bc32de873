/*
 * Paints an image cropped to fill the item inside rounded corners. The setters store a changed
 * value, signal it and request a repaint; paint() then asks coverSource which part to draw.
 */
#include "screen_source_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk::meeting {

ScreenSourcePicture::ScreenSourcePicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ScreenSourcePicture::setPicture(const QImage &picture)
{
    if (picture == m_picture)
        return;
    m_picture = picture;
    emit pictureChanged();
    update();
}

void ScreenSourcePicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

QRectF ScreenSourcePicture::coverSource(QSizeF pictureSize, QSizeF box)
{
    if (pictureSize.isEmpty() || box.isEmpty())
        return {};
    // Fits the box's proportions into the picture: a 400x300 picture for a 200x100 box keeps
    // 400x200, starting 50 down, so nothing is stretched.
    const QSizeF kept = box.scaled(pictureSize, Qt::KeepAspectRatio);
    return QRectF(QPointF((pictureSize.width() - kept.width()) / 2, (pictureSize.height() - kept.height()) / 2), kept);
}

void ScreenSourcePicture::paint(QPainter *painter)
{
    const QRectF target(0, 0, width(), height());
    const QRectF source = coverSource(m_picture.size(), target.size());
    if (source.isEmpty())
        return;
    QPainterPath corners;
    corners.addRoundedRect(target, m_radius, m_radius);
    // Set before drawing, since a clip affects only what is painted after it.
    painter->setClipPath(corners);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_picture, source);
}

} // namespace vesk::meeting
