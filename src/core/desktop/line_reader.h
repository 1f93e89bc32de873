#pragma once

#include "core/async/completion.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <chrono>
#include <optional>

class QAbstractSocket;

namespace vesk {

// Cuts a socket's byte stream into lines ended by a line feed (dropped; a carriage return
// before it stays). Each complete line is decoded as UTF-8 with malformed sequences replaced.
// At most `maxBufferedBytes` are held: a peer that sends more without completing lines that
// are read is cut off (the socket is aborted and the reader ends).
class LineReader : public QObject {
    Q_OBJECT

public:
    LineReader(QAbstractSocket *socket, qsizetype maxBufferedBytes);

    // The next line, waiting at most `timeout`; nothing after a time-out, once the socket is
    // closed or failed and no line is left, or after `cancel`.
    QCoro::Task<std::optional<QString>> next(std::chrono::milliseconds timeout);
    // Ends the reader: waiting requests receive nothing; the socket is no longer read.
    void cancel();

    [[nodiscard]] bool overflowed() const { return m_overflowed; }

private:
    void readAvailable();
    void end();

    QPointer<QAbstractSocket> m_socket;
    qsizetype m_maxBufferedBytes;
    QByteArray m_partial;
    struct Line {
        QString text;
        qsizetype rawBytes = 0;
    };
    QQueue<Line> m_lines;
    qsizetype m_queuedBytes = 0;
    bool m_ended = false;
    bool m_overflowed = false;
    // Woken when a line arrives or the stream ends.
    WaitQueue<> m_changes;
};

} // namespace vesk
