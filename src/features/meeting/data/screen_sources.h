#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace vesk::meeting {

// A screen or a window the member may share; `id` is what the share takes.
struct ScreenSource {
    QString id;
    QString name;
    bool isScreen = false;
    QImage thumbnail; // null: none
    friend bool operator==(const ScreenSource &, const ScreenSource &) = default;
};

// A newer picture of one source.
struct ScreenSourceThumbnail {
    QString id;
    QImage picture;
};

// The desktop's capturer of screens and windows, through its three operations. Its pictures
// stay in memory: never written to a file or a log. No operation throws.
class ScreenSourceCapturer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether this desktop lists its sources (X11); elsewhere the system's own picker chooses
    // when the share starts (the desktop portal on Wayland).
    virtual bool listsSources() const = 0;
    // The sources of both kinds with pictures within `thumbnailSize`; nothing when they cannot
    // be listed.
    virtual QCoro::Task<std::optional<QList<ScreenSource>>> sources(QSize thumbnailSize) = 0;
    // Takes new pictures of the sources last listed: `thumbnailChanged` for each that changed.
    // False when it could not.
    virtual QCoro::Task<bool> update() = 0;

signals:
    void thumbnailChanged(const vesk::meeting::ScreenSource &source);
};

// The sources to offer: listed with 640 x 360 pictures, then updated once (a failed update is
// ignored); nothing when the capturer cannot list them.
QCoro::Task<std::optional<QList<ScreenSource>>> loadScreenSources(ScreenSourceCapturer *capturer);

} // namespace vesk::meeting

Q_DECLARE_METATYPE(vesk::meeting::ScreenSource)
