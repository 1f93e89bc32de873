#pragma once

#include <QRectF>
#include <QSizeF>

namespace vesk::webrtc {

// Where a picture of `picture` size lands in an item of `area` size, centred: fitted inside it
// (`contain`, letterboxed) or covering it (cropped on the overflowing sides).
inline QRectF fittedPictureRect(QSizeF picture, QSizeF area, bool contain)
{
    picture.scale(area, contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return {QPointF((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2), picture};
}

} // namespace vesk::webrtc
