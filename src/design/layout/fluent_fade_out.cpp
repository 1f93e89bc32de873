#include "design/layout/fluent_fade_out.h"

#include "design/theme/theme_change_notice.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace vesk {

FluentFadeOut::FluentFadeOut(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setVisible(false);
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    m_fade.setEasingCurve(QEasingCurve::Linear);
    connect(
        &m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setOpacity(value.toReal()); });
    connect(&m_fade, &QAbstractAnimation::finished, this, &FluentFadeOut::finish);
    connect(&m_fade, &QAbstractAnimation::stateChanged, this, &FluentFadeOut::runningChanged);
}

void FluentFadeOut::setDuration(int duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationChanged();
}

void FluentFadeOut::setFollowTheme(bool follow)
{
    if (follow == m_followTheme)
        return;
    m_followTheme = follow;
    if (follow)
        connect(&ThemeChangeNotice::instance(), &ThemeChangeNotice::aboutToChange, this, [this] { capture(); });
    else
        disconnect(&ThemeChangeNotice::instance(), &ThemeChangeNotice::aboutToChange, this, nullptr);
    emit followThemeChanged();
}

void FluentFadeOut::capture(QQuickItem *area)
{
    QQuickWindow *shown = window();
    if (!shown || !shown->isVisible() || !shown->isExposed() || m_duration <= 0)
        return;
    QQuickItem *source = area ? area : this;
    const QRectF sceneRect = source->mapRectToScene(QRectF(0, 0, source->width(), source->height()));
    if (sceneRect.isEmpty())
        return;
    // What the user sees now, a picture still fading out included.
    const QImage whole = shown->grabWindow();
    if (whole.isNull())
        return;
    const qreal ratio = whole.devicePixelRatio();
    const QRect pixels
        = QRectF(sceneRect.topLeft() * ratio, sceneRect.size() * ratio).toAlignedRect().intersected(whole.rect());
    if (pixels.isEmpty())
        return;
    // The whole grab is kept and only the area's part of it is drawn: a copy of the part would
    // take a second buffer as large as the area (the window, for a page that fills it), whose
    // fresh pages can cost more than the grab itself.
    m_picture = whole;
    m_pictureSource = pixels;
    m_pictureRect = mapRectFromScene(QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio));
    m_pictureChanged = true;

    m_fade.stop();
    m_fade.setDuration(m_duration);
    setOpacity(1.0);
    setVisible(true);
    update();
    m_fade.start();
}

QSGNode *FluentFadeOut::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (m_picture.isNull() || !window()) {
        delete oldNode;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(oldNode);
    // A new picture gets a new node, which owns the picture's texture and frees it with itself.
    if (m_pictureChanged || !node) {
        m_pictureChanged = false;
        delete node;
        node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(m_picture));
        node->setOwnsTexture(true);
    }
    node->setRect(m_pictureRect);
    node->setSourceRect(m_pictureSource);
    return node;
}

void FluentFadeOut::finish()
{
    setVisible(false);
    m_picture = QImage();
    update();
}

} // namespace vesk
