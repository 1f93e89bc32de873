/*
 * Fills an avatar's shape with the colour derived from a name and draws the name's initials over
 * it, measuring them first so that wide ones can be shrunk.
 */
#include "design/avatar/avatar_painting.h"

#include "design/people/name_initials.h"
#include "design/theme/fluent_colors.h"
#include "design/theme/fluent_typography.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace vesk::avatar_painting {

qreal initialsFontSize(qreal diameter)
{
    // A 24-pixel avatar gets 10.5-pixel initials; one of exactly 20 takes the smaller factor and
    // gets 7.
    return diameter > 20 ? 0.4375 * diameter : 0.35 * diameter;
}

void paintInitials(
    QPainter &painter, const QRectF &disc, const QPainterPath &shape, const QString &name, qreal maxTextWidth)
{
    const AvatarColorPair colors = FluentColors::avatarColorsFor(name);
    painter.fillPath(shape, colors.background);
    const QString text = nameInitials(name);
    if (text.isEmpty())
        return;
    QFont font;
    font.setFamilies(FluentTypography::families());
    font.setWeight(QFont::DemiBold);
    // Fractional pixel sizes (10.5 for a 24-pixel avatar) go through the device's resolution.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // A point is 1/72 inch, so at 96 dpi 10.5 pixels become 7.875 points.
    const qreal pointSize = initialsFontSize(disc.width()) * 72.0 / dpi;
    font.setPointSizeF(pointSize);
    if (const qreal width = QFontMetricsF(font, painter.device()).horizontalAdvance(text); width > maxTextWidth)
        font.setPointSizeF(pointSize * maxTextWidth / width);
    painter.setFont(font);
    painter.setPen(colors.foreground);
    // Measured again because the font may have shrunk. With an ascent of 10 and a descent of 2 the
    // baseline lands 4 below the centre, so the line reaches 6 above and 6 below it.
    const QFontMetricsF metrics(font, painter.device());
    // The line is as tall as the font; its glyph box is centred on the disc.
    const qreal baseline = disc.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    const qreal x = disc.center().x() - metrics.horizontalAdvance(text) / 2;
    painter.drawText(QPointF(x, baseline), text);
}

} // namespace vesk::avatar_painting
