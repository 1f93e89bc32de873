#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <utility>

namespace vesk {

// One STOMP 1.2 frame: a command, ordered headers and a body of bytes.
struct StompFrame {
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    QByteArray command;
    Headers headers;
    QByteArray body;

    // The first value of `name` (a repeated header keeps its first value); empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;

    // The wire form: command, headers (escaped, except in CONNECT and CONNECTED frames),
    // "content-length" when the body is not empty and none was given, a blank line, the body
    // and the closing NUL.
    QByteArray encode() const;

    friend bool operator==(const StompFrame &, const StompFrame &) = default;
};

// Reads STOMP frames out of a stream of bytes that may split frames anywhere or carry several
// at once. End-of-line heart-beats between frames are skipped. A body is read by its
// "content-length" when there is one, otherwise up to the first NUL.
class StompDecoder {
public:
    // Above this much unfinished input the stream counts as malformed.
    static constexpr qsizetype kDefaultLimit = 16 * 1024 * 1024;

    explicit StompDecoder(qsizetype limit = kDefaultLimit) : m_limit(limit) { }

    // Appends `bytes` and moves every complete frame to `frames`. False once the stream is
    // malformed (a bad "content-length", a body not closed by NUL, too much unfinished input);
    // the decoder then stays failed.
    bool feed(QByteArrayView bytes, QList<StompFrame> &frames);

    bool failed() const { return m_failed; }
    void reset();

private:
    enum class Step { frame, needMore, malformed };
    Step next(qsizetype &at, StompFrame &frame) const;

    QByteArray m_buffer;
    qsizetype m_limit;
    bool m_failed = false;
};

} // namespace vesk
