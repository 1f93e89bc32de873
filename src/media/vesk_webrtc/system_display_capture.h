#pragma once

#include "core/async/completion.h"
#include "media_capture.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace vesk::webrtc {

// A screen that can be shared on this desktop.
struct DisplaySource {
    QString id; // "screen:<index>"; windows are "window:<X11 window id>"
    QString name;
    friend bool operator==(const DisplaySource &, const DisplaySource &) = default;
};

// The desktop's own screen capture. X11: the monitor or window of the source id (the whole
// desktop without one) through ximagesrc. Wayland: the desktop portal's ScreenCast, whose
// picker chooses the source (the id is not used), read through PipeWire. Elsewhere, or when the
// needed elements are missing, the capture fails with the reason.
class SystemDisplayCapture : public DisplayCapture {
public:
    enum class Kind { x11, portal, none };
    static Kind detect();
    // The screens of an X11 desktop (empty elsewhere: the portal's picker chooses).
    static QList<DisplaySource> sources();

    QCoro::Task<MediaStream *> getDisplayMedia(DisplayConstraints constraints) override;
};

namespace detail {

// Receives the answer of one portal request. The first answer counts, also one that comes
// before anybody waits for it.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    uint code = 2;
    QVariantMap results;
    Completion<> answered;
public slots:
    void onResponse(uint response, const QVariantMap &answer)
    {
        if (answered.isComplete())
            return;
        code = response;
        results = answer;
        answered.complete();
    }
};

} // namespace detail

} // namespace vesk::webrtc
