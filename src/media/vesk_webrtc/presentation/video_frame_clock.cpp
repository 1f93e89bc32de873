#include "video_frame_clock.h"

#include "video_feed.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace vesk::webrtc {

namespace {

// The tick's share of the fastest feed's interval before the pictures' step is known: about as
// fast as the pictures come (timers fire late, never early); and twice as fast while a feed
// still holds two pictures after a tick, so what a burst left drains.
constexpr double clockShareOfInterval = 0.97;
constexpr double drainingShareOfInterval = 0.5;
// Arrivals that set the step: the last second's, and enough of them to say where the pictures
// come within an interval.
constexpr qint64 arrivalsKeptUs = 1'000'000;
constexpr qsizetype fewestArrivalsForStep = 8;
constexpr int fastestTickMs = 8;
// With no feed's rate known yet, and the slowest the clock goes while pictures flow.
constexpr int defaultTickMs = 33;
constexpr int slowestTickMs = 100;
// How long a tick waits for a window that has not taken the last pictures (hidden, stalled).
constexpr int framePatienceMs = 100;

// The window that draws the item the feed belongs to: none for a hidden item, which asks its
// window for no frame.
QQuickWindow *windowDrawingFeed(const QObject *feed)
{
    for (const QObject *holder = feed->parent(); holder; holder = holder->parent()) {
        if (const auto *item = qobject_cast<const QQuickItem *>(holder))
            return item->isVisible() ? item->window() : nullptr;
    }
    return nullptr;
}

} // namespace

qint64 quietestPhase(QList<qint64> phases, qint64 period)
{
    if (phases.isEmpty() || period <= 0)
        return -1;
    std::sort(phases.begin(), phases.end());
    // The gap after the last moment wraps round to the first of the next period.
    qint64 widest = phases.first() + period - phases.last();
    qint64 widestStart = phases.last();
    for (qsizetype index = 1; index < phases.size(); ++index) {
        const qint64 gap = phases.at(index) - phases.at(index - 1);
        if (gap > widest) {
            widest = gap;
            widestStart = phases.at(index - 1);
        }
    }
    return (widestStart + widest / 2) % period;
}

VideoFrameClock &VideoFrameClock::instance()
{
    // One per process, never destroyed: the views live on the UI thread, and render threads may
    // still report a synchronisation while the program ends.
    static VideoFrameClock *clock = new VideoFrameClock;
    return *clock;
}

VideoFrameClock::VideoFrameClock(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VideoFrameClock::tick);
    m_time.start();
}

void VideoFrameClock::schedule(VideoFeed *feed)
{
    const qint64 now = m_time.nsecsElapsed() / 1000;
    m_arrivals.push_back(now);
    while (now - m_arrivals.front() > arrivalsKeptUs)
        m_arrivals.pop_front();
    if (!m_waiting.contains(feed))
        m_waiting << feed;
    if (!m_timer.isActive() && !m_waitingForFrame)
        m_timer.start(0);
}

void VideoFrameClock::cancel(VideoFeed *feed)
{
    m_waiting.removeAll(feed);
}

bool VideoFrameClock::framesTookLastPictures() const
{
    return std::all_of(m_windows.cbegin(), m_windows.cend(), [](const ShowingWindow &showing) {
        return !showing.window || !showing.window->isExposed() || showing.syncs->load() > showing.syncsAtHandOver;
    });
}

void VideoFrameClock::tick()
{
    if (!m_waitingForFrame && !framesTookLastPictures()) {
        // Bounded: a window that never draws again must not stop every other view.
        m_waitingForFrame = true;
        m_timer.start(framePatienceMs);
        return;
    }
    m_waitingForFrame = false;
    const QList<QPointer<VideoFeed>> due = std::exchange(m_waiting, {});
    qint64 interval = 0;
    bool presented = false;
    bool draining = false;
    for (const QPointer<VideoFeed> &feed : due) {
        if (!feed)
            continue;
        presented = true;
        const int stillWaiting = feed->presentNextPicture();
        if (stillWaiting > 0)
            m_waiting << feed;
        // One picture left is one that came early (a feed in step with the clock); more is a
        // backlog.
        draining = draining || stillWaiting > 1;
        if (QQuickWindow *window = windowDrawingFeed(feed))
            handedOverTo(window);
        const qint64 feedInterval = feed->pictureIntervalUs();
        if (feedInterval > 0)
            interval = interval == 0 ? feedInterval : std::min(interval, feedInterval);
    }
    if (presented) {
        ++m_presentingTicks;
        int next = defaultTickMs;
        if (interval > 0)
            next = draining ? int(double(interval) * drainingShareOfInterval / 1000) : untilNextTickMs(interval);
        m_timer.start(std::clamp(next, fastestTickMs, slowestTickMs));
    }
    emit ticked();
}

int VideoFrameClock::untilNextTickMs(qint64 intervalUs) const
{
    if (qsizetype(m_arrivals.size()) < fewestArrivalsForStep)
        return int(double(intervalUs) * clockShareOfInterval / 1000);
    QList<qint64> phases;
    phases.reserve(qsizetype(m_arrivals.size()));
    for (const qint64 arrival : m_arrivals)
        phases << arrival % intervalUs;
    const qint64 phase = quietestPhase(phases, intervalUs);
    // The next moment of that phase at least half an interval away: one tick per interval, even
    // while the phase moves.
    const qint64 now = m_time.nsecsElapsed() / 1000;
    qint64 at = now - now % intervalUs + phase;
    while (at < now + intervalUs / 2)
        at += intervalUs;
    return int((at - now + 500) / 1000);
}

void VideoFrameClock::handedOverTo(QQuickWindow *window)
{
    m_windows.removeIf([](const ShowingWindow &showing) { return !showing.window; });
    auto known = std::find_if(m_windows.begin(), m_windows.end(),
        [window](const ShowingWindow &showing) { return showing.window == window; });
    if (known == m_windows.end()) {
        ShowingWindow showing{window, std::make_shared<std::atomic<quint64>>(0)};
        // On the render thread, while the UI thread waits for the synchronisation.
        connect(
            window, &QQuickWindow::afterSynchronizing, window,
            [this, syncs = showing.syncs] {
                syncs->fetch_add(1);
                QMetaObject::invokeMethod(this, &VideoFrameClock::windowSynchronised, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        m_windows << showing;
        known = m_windows.end() - 1;
    }
    known->syncsAtHandOver = known->syncs->load();
}

void VideoFrameClock::windowSynchronised()
{
    if (m_waitingForFrame && framesTookLastPictures()) {
        m_timer.stop();
        tick();
    }
}

} // namespace vesk::webrtc
