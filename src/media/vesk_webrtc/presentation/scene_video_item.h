#pragma once

#include <QQuickItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace vesk::webrtc {

// Draws the pictures of its own video sink where Qt Quick renders through a graphics API: each
// picture becomes one opaque texture of the scene graph, drawn as a plain textured rectangle, so
// the renderer's opaque pass hides what lies under it and the fragment work per pixel is one
// texture read (a software rasteriser pays for every per-pixel step on every frame). Pictures
// arrive as RGBA with full alpha, so they upload as they are. `contain` fits the whole picture
// inside (letterboxed), else it covers the item and only the part inside is drawn; `mirror`
// flips it left to right; the item's `smooth` chooses the filtering.
class SceneVideoItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool contain READ contain WRITE setContain NOTIFY containChanged)
    Q_PROPERTY(bool mirror READ mirror WRITE setMirror NOTIFY mirrorChanged)
public:
    explicit SceneVideoItem(QQuickItem *parent = nullptr);

    QVideoSink *videoSink() const { return m_sink; }
    bool contain() const { return m_contain; }
    void setContain(bool contain);
    bool mirror() const { return m_mirror; }
    void setMirror(bool mirror);

signals:
    void containChanged();
    void mirrorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
    bool m_newFrame = false;
    bool m_contain = true;
    bool m_mirror = false;
};

} // namespace vesk::webrtc
