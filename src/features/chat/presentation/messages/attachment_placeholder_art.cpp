#include "features/chat/presentation/messages/attachment_placeholder_art.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

AttachmentPlaceholderArt::AttachmentPlaceholderArt(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    m_art = thread::placeholderArt(m_name);
}

void AttachmentPlaceholderArt::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_art = thread::placeholderArt(name);
    emit nameChanged();
    update();
}

void AttachmentPlaceholderArt::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    // QColor::fromHslF takes a hue from 0 to 1, so the degrees are divided by 360: a hue of 90
    // becomes 0.25.
    const auto hsl
        = [&](double s, double l) { return QColor::fromHslF(float(m_art.hue) / 360.0f, float(s), float(l)); };
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_cornerRadius > 0) {
        QPainterPath round;
        round.addRoundedRect(QRectF(0, 0, w, h), m_cornerRadius, m_cornerRadius);
        painter->setClipPath(round);
    }
    painter->fillRect(QRectF(0, 0, w, h), hsl(0.28, 0.94));
    painter->fillRect(QRectF(0, 0, w, 0.16 * h), hsl(0.42, 0.72));
    painter->setPen(Qt::NoPen);
    painter->setBrush(hsl(0.20, 0.84));
    for (qsizetype k = 0; k < m_art.barWidths.size(); ++k) {
        // In an item 200 high, the third bar (k = 2) starts at (0.28 + 0.23) * 200 = 102 and is 11
        // high.
        const double y = (0.28 + 0.115 * double(k)) * h;
        painter->drawRoundedRect(QRectF(0.06 * w, y, m_art.barWidths.at(k) * w, 0.055 * h), 2, 2);
    }
}

} // namespace vesk
