#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace vesk::test {

// The time the UI thread spent between two turns of its event loop, split into what it waited
// for a core (the run queue of /proc/thread-self/schedstat) and the rest: running or blocked,
// which is what a stall of ours is made of.
class LoopGaps {
public:
    LoopGaps() : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) { m_clock.start(); }
    ~LoopGaps()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    LoopGaps(const LoopGaps &) = delete;
    LoopGaps &operator=(const LoopGaps &) = delete;

    bool readable() const { return m_schedstat >= 0; }

    // One turn of the loop. The thread can be preempted inside the read itself, right after the
    // kernel took its figures (a return from a system call is where that happens), and that wait
    // is counted in the next sample's run queue time. So a gap runs from the end of one sample
    // to the start of the next: such a wait then lies outside it, and taking it off the gap
    // only ever makes the gap's own time smaller, never larger.
    void turn()
    {
        const Sample now = sample();
        if (m_last) {
            const qint64 gap = now.startNs - m_last->endNs;
            const qint64 queued = now.queuedNs - m_last->queuedNs;
            const qint64 own = gap - queued;
            if (gap > m_longestGapNs) {
                m_longestGapNs = gap;
                m_queuedInLongestNs = queued;
            }
            m_longestOwnNs = std::max(m_longestOwnNs, own);
        }
        m_last = now;
    }

    qint64 longestOwnMs() const { return m_longestOwnNs / 1000000; }
    QString describe() const
    {
        return QStringLiteral("longest gap %1 ms (waiting for a core %2 ms); longest running or blocked %3 ms")
            .arg(m_longestGapNs / 1000000)
            .arg(m_queuedInLongestNs / 1000000)
            .arg(longestOwnMs());
    }

private:
    struct Sample {
        qint64 startNs = 0;
        qint64 endNs = 0;
        qint64 queuedNs = 0;
    };

    Sample sample() const
    {
        Sample result;
        char text[128] = {};
        result.startNs = m_clock.nsecsElapsed();
        const ssize_t read = ::pread(m_schedstat, text, sizeof text - 1, 0);
        result.endNs = m_clock.nsecsElapsed();
        if (read > 0) {
            // "<running ns> <queued ns> <time slices>"
            const QList<QByteArray> fields = QByteArray(text, read).trimmed().split(' ');
            if (fields.size() >= 2)
                result.queuedNs = fields.at(1).toLongLong();
        }
        return result;
    }

    int m_schedstat = -1;
    QElapsedTimer m_clock;
    std::optional<Sample> m_last;
    qint64 m_longestGapNs = 0;
    qint64 m_queuedInLongestNs = 0;
    qint64 m_longestOwnNs = 0;
};

} // namespace vesk::test
