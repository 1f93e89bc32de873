/*
 * Gets a picture for the item's box from the avatar image cache and paints it with rounded
 * corners. A new source or a new size leads to load(), which shows a cached picture at once or
 * clears the item and waits for a fetch. Both ways end in show(), which keeps the picture, signals
 * a changed status and asks for a repaint.
 */
#include "features/chat/presentation/messages/link_preview_picture.h"

#include "design/avatar/avatar_image_cache.h"

#include <QPainter>
#include <QQuickWindow>

namespace vesk {

LinkPreviewPicture::LinkPreviewPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LinkPreviewPicture::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    load();
}

void LinkPreviewPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void LinkPreviewPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        load();
}

void LinkPreviewPicture::load()
{
    // Cuts off the fetch of the former source or size, so that its late answer cannot replace the
    // newer picture.
    disconnect(m_fetch);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The cache is asked in device pixels: an 80 by 60 item at ratio 2 asks for 160 by 120.
    const QSize pixelSize = (size() * ratio).toSize();
    // A source set before the item has a size waits here; geometryChange() calls load() again once
    // it has one.
    if (pixelSize.isEmpty())
        return;
    AvatarImageCache &cache = AvatarImageCache::instance();
    if (const std::optional<QImage> picture = cache.cached(m_source, pixelSize)) {
        show(*picture);
        return;
    }
    show({});
    const QPointer<AvatarFetch> fetch
        = AvatarImageCache::acceptsUrl(m_source) ? cache.fetch(m_source, pixelSize) : nullptr;
    if (fetch)
        m_fetch = connect(fetch, &AvatarFetch::finished, this, [this](const QImage &picture) {
            show(picture);
            if (picture.isNull() && !m_failed) {
                m_failed = true;
                emit statusChanged();
            }
        });
    else if (!m_failed && !m_source.isEmpty()) {
        m_failed = true;
        emit statusChanged();
    }
}

void LinkPreviewPicture::show(const QImage &picture)
{
    const bool wasLoaded = loaded();
    const bool wasFailed = m_failed;
    m_picture = picture;
    // A null picture leaves m_failed alone, since load() also passes one just to clear the item.
    if (!picture.isNull())
        m_failed = false;
    if (wasLoaded != loaded() || wasFailed != m_failed)
        emit statusChanged();
    update();
}

void LinkPreviewPicture::paint(QPainter *painter)
{
    if (m_picture.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    QBrush brush(m_picture);
    // Maps the picture's pixels onto the box, each axis on its own: 160 pixels across an 80 wide
    // item gives a factor of 0.5.
    brush.setTransform(QTransform::fromScale(width() / m_picture.width(), height() / m_picture.height()));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(box, m_radius, m_radius);
}

} // namespace vesk
