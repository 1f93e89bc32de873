#pragma once

#include <QRectF>
#include <QString>
#include <limits>

class QPainter;
class QPainterPath;

// Shared by the avatar items: the disc that shows a name's initials (`nameInitials`).
namespace vesk::avatar_painting {

// Size of the initials for an avatar of `diameter` logical pixels.
qreal initialsFontSize(qreal diameter);

// `shape` filled with the avatar colour of `name`, and the initials centred on `disc`, made
// smaller when needed to be no wider than `maxTextWidth` (a slice narrower than its disc).
void paintInitials(QPainter &painter, const QRectF &disc, const QPainterPath &shape, const QString &name,
    qreal maxTextWidth = std::numeric_limits<qreal>::infinity());

} // namespace vesk::avatar_painting
