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

void SoftwareVideoItem::paint(QPainter *painter)
{
    if (!m_frame.isValid() || m_frame.pixelFormat() != QVideoFrameFormat::Format_RGBA8888)
        return;
    QVideoFrame frame = m_frame;
    if (!frame.map(QVideoFrame::ReadOnly))
        return;
    const QImage image(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), QImage::Format_RGBA8888);
    QSizeF size = image.size();
    size.scale(boundingRect().size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
    frame.unmap();
}

} // namespace vesk::webrtc
