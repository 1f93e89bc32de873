/*
 * Socket signals fill a queue of complete lines and next empties it; both sides meet at the wait
 * queue, which is woken for new lines and for the end. The queued lines and the unfinished one
 * together count against the cap. Once ended, the reader takes in nothing more.
 */
#include "core/desktop/line_reader.h"

#include "core/state/lifetime_guard.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>

namespace vesk {

LineReader::LineReader(QAbstractSocket *socket, qsizetype maxBufferedBytes)
    : m_socket(socket), m_maxBufferedBytes(maxBufferedBytes)
{
    connect(socket, &QAbstractSocket::readyRead, this, &LineReader::readAvailable);
    connect(socket, &QAbstractSocket::disconnected, this, &LineReader::end);
    connect(socket, &QAbstractSocket::errorOccurred, this, &LineReader::end);
    // Data that came before the connections were made may bring no further signal, so it is read
    // now; the test below does the same for a socket that is already closed.
    readAvailable();
    if (socket->state() != QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
        end();
}

void LineReader::readAvailable()
{
    if (m_ended || !m_socket)
        return;
    bool arrived = false;
    while (m_socket->bytesAvailable() > 0) {
        // Never hold more than the cap, whatever the peer sends.
        const qsizetype room = m_maxBufferedBytes - m_queuedBytes - m_partial.size();
        // With a cap of 100, 60 bytes queued and 40 unfinished leave no room, and one more waiting
        // byte cuts the peer off.
        if (room <= 0) {
            // Set before the abort, which can emit disconnected at once and wake the waiters
            // through end; the second end then does nothing.
            m_overflowed = true;
            m_socket->abort();
            end();
            return;
        }
        const QByteArray chunk = m_socket->read(qMin<qint64>(room, 16 * 1024));
        if (chunk.isEmpty())
            break;
        m_partial += chunk;
        qsizetype start = 0;
        qsizetype feed = m_partial.indexOf('\n');
        while (feed >= 0) {
            // Decoding whole lines keeps characters split between two reads intact.
            const QByteArray line = m_partial.mid(start, feed - start);
            // The size counts raw bytes with the dropped line feed, "ab" as 3, because decoding
            // can change the length and next must subtract exactly what was added.
            m_lines.enqueue({QString::fromUtf8(line), line.size() + 1});
            m_queuedBytes += line.size() + 1;
            arrived = true;
            start = feed + 1;
            feed = m_partial.indexOf('\n', start);
        }
        m_partial.remove(0, start);
    }
    if (arrived)
        m_changes.wakeAll();
}

void LineReader::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_changes.wakeAll();
}

void LineReader::cancel()
{
    if (m_socket)
        disconnect(m_socket, nullptr, this, nullptr);
    m_lines.clear();
    m_queuedBytes = 0;
    m_partial.clear();
    // Comes last, so that woken callers find the queue already empty.
    end();
}

QCoro::Task<std::optional<QString>> LineReader::next(std::chrono::milliseconds timeout)
{
    // One deadline covers the whole call; a wake-up whose line went to another caller does not
    // extend it.
    const QDeadlineTimer deadline(timeout);
    const LifetimeGuard guard(this);
    while (true) {
        if (!m_lines.isEmpty()) {
            const Line line = m_lines.dequeue();
            m_queuedBytes -= line.rawBytes;
            co_return std::optional<QString>(line.text);
        }
        // Tested after the queue, so lines received before the socket closed are still handed out.
        if (m_ended)
            co_return std::nullopt;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            co_return std::nullopt;
        const std::optional<std::monostate> changed = co_await m_changes.wait(std::chrono::milliseconds(remaining));
        // The reader may have been destroyed during the wait, so this is checked before the loop
        // touches a member again.
        if (!changed || !guard.alive())
            co_return std::nullopt;
    }
}

} // namespace vesk
