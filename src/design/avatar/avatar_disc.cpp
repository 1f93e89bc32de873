/*
 * Paints avatar faces: one person's photo or initials, or the initials of up to three people in
 * one circle. For a single face, a new address, size, window or pixel ratio runs loadPhoto, which
 * takes the photo from the shared AvatarImageCache or waits for a fetch. Either way the result
 * ends in setPhoto, which stores it and asks for a repaint. Both discs draw through paintMasked.
 */
#include "design/avatar/avatar_disc.h"

#include "design/avatar/avatar_image_cache.h"
#include "design/avatar/avatar_painting.h"
#include "design/people/name_initials.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <functional>

namespace vesk {

namespace {

qreal pixelRatio(const QQuickItem *item)
{
    // Without a window the ratio is unknown and 1.0 stands in; itemChange loads the photo again
    // when the item enters a window.
    return item->window() ? item->window()->effectiveDevicePixelRatio() : 1.0;
}

// Paints `content` into a layer and keeps only what lies inside `shape`, with an
// anti-aliased edge (a clip path alone would leave it jagged).
void paintMasked(QPainter *painter, const QSizeF &size, qreal ratio, const QPainterPath &shape,
    const std::function<void(QPainter &)> &content)
{
    QImage layer((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A size that rounds to zero pixels gives a null image, which cannot be painted on.
    if (layer.isNull())
        return;
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer itself is drawn onto the target.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(
            QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        content(layerPainter);
        // Clears everything outside the shape; the edge keeps its partial coverage.
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), size));
        outside.addPath(shape);
        // With odd-even filling the shape, covered by both paths, becomes a hole, so only its
        // surroundings are erased.
        outside.setFillRule(Qt::OddEvenFill);
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        layerPainter.fillPath(outside, Qt::black);
    }
    painter->drawImage(QRectF(QPointF(0, 0), size), layer);
}

} // namespace

AvatarDisc::AvatarDisc(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AvatarDisc::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    update();
}

void AvatarDisc::setSquare(bool square)
{
    if (square == m_square)
        return;
    m_square = square;
    emit squareChanged();
    update();
}

void AvatarDisc::setPhotoUrl(const QUrl &url)
{
    if (url == m_photoUrl)
        return;
    m_photoUrl = url;
    emit photoUrlChanged();
    loadPhoto();
}

QString AvatarDisc::initials() const
{
    return nameInitials(m_name);
}

void AvatarDisc::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The photo depends on the size alone, so a mere move does not load it again.
    if (newGeometry.size() != oldGeometry.size())
        loadPhoto();
}

void AvatarDisc::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        loadPhoto();
}

void AvatarDisc::loadPhoto()
{
    // Only the connection is cut, because other avatars may wait on the same fetch. Left
    // connected, a late answer for an earlier address would be stored as the photo of the current
    // one.
    if (m_fetch)
        disconnect(m_fetch, nullptr, this, nullptr);
    m_fetch = nullptr;
    // In device pixels: a 40 by 40 item at a ratio of 1.5 asks for 60 by 60.
    const QSize pixelSize = (size() * pixelRatio(this)).toSize();
    AvatarImageCache &cache = AvatarImageCache::instance();
    if (!AvatarImageCache::acceptsUrl(m_photoUrl) || pixelSize.isEmpty()) {
        setPhoto({});
        return;
    }
    if (const std::optional<QImage> photo = cache.cached(m_photoUrl, pixelSize)) {
        setPhoto(*photo);
        return;
    }
    // Until the photo arrives the initials show; the same photo at another size stays meanwhile.
    if (m_photoSource != m_photoUrl)
        setPhoto({});
    // The fetch reports from a later event, not inside this call, so connecting afterwards misses
    // nothing. It is null after a recent failure, and then the initials show.
    m_fetch = cache.fetch(m_photoUrl, pixelSize);
    if (m_fetch)
        connect(m_fetch, &AvatarFetch::finished, this, &AvatarDisc::setPhoto);
    else
        setPhoto({});
}

void AvatarDisc::setPhoto(const QImage &photo)
{
    // Read before m_photo changes, so the signal goes out only on a switch between initials and
    // photo.
    const bool wasShown = photoShown();
    m_photo = photo;
    // m_photoUrl is the source of this photo because loadPhoto drops the old fetch whenever the
    // address changes.
    m_photoSource = photo.isNull() ? QUrl() : m_photoUrl;
    if (wasShown != photoShown())
        emit photoShownChanged();
    update();
}

void AvatarDisc::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    QPainterPath shape;
    if (m_square)
        shape.addRoundedRect(box, width() / 8, width() / 8);
    else
        shape.addEllipse(box);
    // A photo kept from another size is stretched to the box until the new one arrives.
    paintMasked(painter, box.size(), pixelRatio(this), shape, [&](QPainter &layer) {
        if (m_photo.isNull())
            avatar_painting::paintInitials(layer, box, shape, m_name);
        else
            layer.drawImage(box, m_photo);
    });
}

AvatarGroupDisc::AvatarGroupDisc(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AvatarGroupDisc::setNames(const QStringList &names)
{
    if (names == m_names)
        return;
    m_names = names;
    emit namesChanged();
    update();
}

void AvatarGroupDisc::setRingColor(const QColor &color)
{
    if (color == m_ringColor)
        return;
    m_ringColor = color;
    emit ringColorChanged();
    update();
}

void AvatarGroupDisc::paint(QPainter *painter)
{
    const qreal s = width();
    const QRectF box(0, 0, s, s);
    QPainterPath circle;
    circle.addEllipse(box);
    // Two units stay free for the gap where ringColor shows: with s = 40 a half is 19 wide and the
    // right column starts at 21.
    const qreal half = (s - 2) / 2;
    // A slice shows the middle of a full avatar of the slice's height, its initials whole: made
    // smaller when the slice is narrower than them (two letters in half a disc).
    auto slice = [&](QPainter &layer, const QRectF &rect, const QString &name) {
        // With s = 40, the left half of 19 by 40 gets a disc of 40 reaching from x = -10.5 to
        // 29.5, which the clip cuts; a quarter of 19 by 19 gets a disc of 19.
        const qreal diameter = qMin(rect.height(), s);
        const QRectF disc(rect.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
        QPainterPath discShape;
        discShape.addEllipse(disc);
        layer.save();
        layer.setClipRect(rect);
        avatar_painting::paintInitials(layer, disc, discShape, name, rect.width() - 4);
        layer.restore();
    };
    paintMasked(
        painter, box.size(), window() ? window()->effectiveDevicePixelRatio() : 1.0, circle, [&](QPainter &layer) {
            layer.fillRect(box, m_ringColor);
            if (m_names.isEmpty())
                return;
            slice(layer, QRectF(0, 0, half, s), m_names.at(0));
            if (m_names.size() == 2) {
                slice(layer, QRectF(half + 2, 0, half, s), m_names.at(1));
            } else if (m_names.size() > 2) {
                slice(layer, QRectF(half + 2, 0, half, half), m_names.at(1));
                // Names after the third are not drawn.
                slice(layer, QRectF(half + 2, half + 2, half, half), m_names.at(2));
            }
        });
}

} // namespace vesk
