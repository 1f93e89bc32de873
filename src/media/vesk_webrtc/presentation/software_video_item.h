#pragma once

#include <QQuickPaintedItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace vesk::webrtc {

// Paints the pictures of its own video sink where Qt Quick renders in software (VideoOutput
// shows nothing there). Pictures arrive as RGBA, so painting needs no conversion.
class SoftwareVideoItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink CONSTANT)
public:
    explicit SoftwareVideoItem(QQuickItem *parent = nullptr);

    QVideoSink *videoSink() const { return m_sink; }
    void paint(QPainter *painter) override;

private:
    QVideoSink *m_sink;
    QVideoFrame m_frame;
};

} // namespace vesk::webrtc
