#pragma once

#include <QQuickPaintedItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace vesk::webrtc {

// Paints the pictures of its own video sink where Qt Quick renders in software (VideoOutput
// shows nothing there). Pictures arrive as RGBA, so painting needs no conversion. `contain`
// fits the whole picture inside (letterboxed), else it covers the item and is cropped; `mirror`
// flips it left to right; the item's `smooth` chooses the filtering. With a `radius` the picture
// is filled into a rounded rectangle (antialiased edges) in the same one pass: no copy of it.
class SoftwareVideoItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool contain READ contain WRITE setContain NOTIFY containChanged)
    Q_PROPERTY(bool mirror READ mirror WRITE setMirror NOTIFY mirrorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit SoftwareVideoItem(QQuickItem *parent = nullptr);

    QVideoSink *videoSink() const { return m_sink; }
    bool contain() const { return m_contain; }
    void setContain(bool contain);
    bool mirror() const { return m_mirror; }
    void setMirror(bool mirror);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    void paint(QPainter *painter) override;

signals:
    void containChanged();
    void mirrorChanged();
    void radiusChanged();

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
    bool m_contain = true;
    bool m_mirror = false;
    qreal m_radius = 0;
};

} // namespace vesk::webrtc
