/*
 * Paints the latest picture of a video sink with QPainter. Each arriving frame and each changed
 * property only stores its value and asks for a repaint; paint() then maps the stored frame, fits
 * it to the item and draws it, optionally mirrored or with rounded corners.
 */
#include "software_video_item.h"

#include "video_fit.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vesk::webrtc {

SoftwareVideoItem::SoftwareVideoItem(QQuickItem *parent) : QQuickPaintedItem(parent), m_sink(new QVideoSink(this))
{
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // Only the newest frame is kept, so frames that arrive between two repaints are not drawn.
        m_frame = frame;
        update();
    });
}

void SoftwareVideoItem::setContain(bool contain)
{
    if (contain == m_contain)
        return;
    m_contain = contain;
    emit containChanged();
    update();
}

void SoftwareVideoItem::setMirror(bool mirror)
{
    if (mirror == m_mirror)
        return;
    m_mirror = mirror;
    emit mirrorChanged();
    update();
}

void SoftwareVideoItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void SoftwareVideoItem::paint(QPainter *painter)
{
    if (!m_frame.isValid() || m_frame.pixelFormat() != QVideoFrameFormat::Format_RGBA8888)
        return;
    QVideoFrame frame = m_frame;
    if (!frame.map(QVideoFrame::ReadOnly))
        return;
    // Wraps the mapped memory without copying, so the image is valid only until unmap().
    const QImage image(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), QImage::Format_RGBA8888);
    const QRectF target = fittedPictureRect(image.size(), boundingRect().size(), m_contain);
    painter->setClipRect(boundingRect());
    if (m_mirror) {
        // Together these send x to width - x: in an item 100 wide, 10 lands at 90.
        painter->translate(width(), 0);
        painter->scale(-1, 1);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth());
    if (m_radius <= 0) {
        painter->drawImage(target, image);
    } else {
        // The picture as the brush of the rounded shape: the brush shares the frame's memory,
        // and the shape's edges are antialiased (a clip path would not be).
        QBrush picture(image);
        // Scaling applies first, then the shift: with a 640 wide picture on a 320 wide target,
        // pixel 100 lands 50 right of the target's left edge.
        picture.setTransform(QTransform::fromTranslate(target.x(), target.y())
                                 .scale(target.width() / image.width(), target.height() / image.height()));
        QPainterPath shape;
        shape.addRoundedRect(boundingRect(), m_radius, m_radius);
        const QRectF shown = target.intersected(boundingRect());
        // A texture brush repeats beyond its image, so without this cut the bands would fill with
        // copies of the picture.
        if (shown != boundingRect()) {
            // Letterboxed: only the bands' side of the corners is cut.
            QPainterPath band;
            band.addRect(shown);
            shape = shape.intersected(band);
        }
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(shape, picture);
    }
    frame.unmap();
}

} // namespace vesk::webrtc
