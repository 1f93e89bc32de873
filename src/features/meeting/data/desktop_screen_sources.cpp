/*
 * Lists the screens and windows that can be shared, with their thumbnails, and signals the
 * pictures that change. sources() makes the full list and remembers its size and pictures;
 * update() lists again at that size and compares, so sources() is meant to come first. Both await
 * a background listing and recheck that the object still exists before touching its members.
 */
#include "desktop_screen_sources.h"

#include "core/state/lifetime_guard.h"
#include "media/vesk_webrtc/desktop_sources.h"
#include "media/vesk_webrtc/system_display_capture.h"

#include <QLoggingCategory>

namespace vesk::meeting {

Q_LOGGING_CATEGORY(lcScreenSources, "vesk.meeting.ScreenSources")

DesktopScreenSources::DesktopScreenSources(QString display, QObject *parent)
    : ScreenSourceCapturer(parent), m_display(std::move(display))
{
}

bool DesktopScreenSources::listsSources() const
{
    // A display named at construction is enough; otherwise the detected system must be X11.
    return !m_display.isEmpty() || webrtc::SystemDisplayCapture::detect() == webrtc::SystemDisplayCapture::Kind::x11;
}

QCoro::Task<std::optional<QList<ScreenSource>>> DesktopScreenSources::sources(QSize thumbnailSize)
{
    if (!listsSources())
        co_return std::nullopt;
    const LifetimeGuard guard(this);
    QList<webrtc::DesktopSource> listed;
    try {
        listed = co_await webrtc::listX11SourcesInBackground(m_display, webrtc::applicationScreens(), thumbnailSize);
    } catch (const std::exception &failure) {
        // The reason only: never a picture.
        qCWarning(lcScreenSources) << "the screens and windows could not be listed:" << failure.what();
        co_return std::nullopt;
    }
    if (!guard.alive())
        co_return std::nullopt;
    // Stored after success, so a failed listing leaves the earlier size and pictures in place for
    // update().
    m_thumbnailSize = thumbnailSize;
    m_pictures.clear();
    QList<ScreenSource> list;
    for (const webrtc::DesktopSource &source : std::as_const(listed)) {
        list << ScreenSource{source.id, source.name, source.isScreen, source.thumbnail};
        m_pictures.insert(source.id, source.thumbnail);
    }
    co_return list;
}

QCoro::Task<bool> DesktopScreenSources::update()
{
    if (!listsSources())
        co_return false;
    const LifetimeGuard guard(this);
    QList<webrtc::DesktopSource> listed;
    try {
        listed = co_await webrtc::listX11SourcesInBackground(m_display, webrtc::applicationScreens(), m_thumbnailSize);
    } catch (const std::exception &) {
        co_return false;
    }
    if (!guard.alive())
        co_return false;
    for (const webrtc::DesktopSource &source : std::as_const(listed)) {
        const auto known = m_pictures.constFind(source.id);
        // A source not seen before has no stored picture, so it is signalled as well. One that
        // disappeared gives no signal.
        if (known != m_pictures.cend() && *known == source.thumbnail)
            continue;
        m_pictures.insert(source.id, source.thumbnail);
        emit thumbnailChanged(ScreenSource{source.id, source.name, source.isScreen, source.thumbnail});
    }
    // True means the listing worked, even if no picture changed.
    co_return true;
}

} // namespace vesk::meeting
