#include "software_video_item.h"

#include <QImage>
#include <QPainter>

namespace vesk::webrtc {

SoftwareVideoItem::SoftwareVideoItem(QQuickItem *parent) : QQuickPaintedItem(parent), m_sink(new QVideoSink(this))
{
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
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

void SoftwareVideoItem::paint(QPainter *painter)
{
    if (!m_frame.isValid() || m_frame.pixelFormat() != QVideoFrameFormat::Format_RGBA8888)
        return;
    QVideoFrame frame = m_frame;
    if (!frame.map(QVideoFrame::ReadOnly))
        return;
    const QImage image(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), QImage::Format_RGBA8888);
    QSizeF size = image.size();
    size.scale(boundingRect().size(), m_contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter->setClipRect(boundingRect());
    if (m_mirror) {
        painter->translate(width(), 0);
        painter->scale(-1, 1);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth());
    painter->drawImage(target, image);
    frame.unmap();
}

} // namespace vesk::webrtc
