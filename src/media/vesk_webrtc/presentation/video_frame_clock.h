#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>

class QQuickWindow;

namespace vesk::webrtc {

class VideoFeed;

// The moment of a period farthest from every given moment (all in microseconds modulo
// `period`), the middle of the widest gap between them; -1 without any.
qint64 quietestPhase(QList<qint64> phases, qint64 period);

// One clock for every shown feed of the UI thread: new pictures wait in their feed and reach
// the views together, once per tick, so nine feeds out of step ask the window for one frame,
// not nine. A picture that comes while the clock is idle is shown at the end of the event loop's
// turn; the clock then ticks once per interval of the fastest feed showing pictures, in step
// with the pictures: at the moment of that interval farthest from the recent arrivals of any
// feed's pictures, so each tick finds one new picture of every feed even when they come a
// little early or late. It ticks faster while a feed has a backlog (each holds a few, so none
// is lost to one that comes early), and stops after a tick with nothing. A tick hands over
// nothing new until the windows showing the last pictures have taken them into a frame
// (bounded wait): a slow frame delays pictures instead of losing them.
class VideoFrameClock : public QObject {
    Q_OBJECT
public:
    static VideoFrameClock &instance();

    // A feed with pictures waiting; it is asked for them at the next tick.
    void schedule(VideoFeed *feed);
    void cancel(VideoFeed *feed);
    // Ticks that showed at least one picture, for tests.
    int presentingTicks() const { return m_presentingTicks; }

signals:
    void ticked();

private:
    struct ShowingWindow {
        QPointer<QQuickWindow> window;
        // Synchronisations of its scene (counted on its render thread).
        std::shared_ptr<std::atomic<quint64>> syncs;
        quint64 syncsAtHandOver = 0;
    };

    explicit VideoFrameClock(QObject *parent = nullptr);
    void tick();
    bool framesTookLastPictures() const;
    void handedOverTo(QQuickWindow *window);
    void windowSynchronised();
    int untilNextTickMs(qint64 intervalUs) const;

    QTimer m_timer;
    QList<QPointer<VideoFeed>> m_waiting;
    QList<ShowingWindow> m_windows;
    QElapsedTimer m_time;
    // When pictures came (microseconds of m_time), the last second's.
    std::deque<qint64> m_arrivals;
    bool m_waitingForFrame = false;
    int m_presentingTicks = 0;
};

} // namespace vesk::webrtc
