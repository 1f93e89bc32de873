/*
 * Lists what can be shared, then waits for one refresh before answering.
 */
#include "screen_sources.h"

#include "core/state/lifetime_guard.h"

namespace vesk::meeting {

QCoro::Task<std::optional<QList<ScreenSource>>> loadScreenSources(ScreenSourceCapturer *capturer)
{
    const LifetimeGuard guard(capturer);
    std::optional<QList<ScreenSource>> listed = co_await capturer->sources(QSize(640, 360));
    // The capturer may go away during the listing; update() needs it alive.
    if (!listed || !guard.alive())
        co_return listed;
    co_await capturer->update();
    co_return listed;
}

} // namespace vesk::meeting
