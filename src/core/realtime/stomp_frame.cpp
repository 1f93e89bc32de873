/*
 * Turns STOMP frames into wire bytes and a byte stream back into frames. Both directions ask the
 * same function whether a command's headers are escaped, so what one side writes the other reads
 * back. The decoder keeps unread bytes in `m_buffer` between calls: `feed` appends to it, lets
 * `next` parse one frame at a time from an offset, then cuts off what was consumed. `next` never
 * changes the buffer, it only moves the offset. Once parsing fails, `feed` refuses everything
 * until `reset`.
 */
#include "core/realtime/stomp_frame.h"

namespace vesk {

namespace {

// CONNECT and CONNECTED keep their headers as they are, so that 1.0 peers read them.
bool escapesHeaders(const QByteArray &command)
{
    return command != "CONNECT" && command != "CONNECTED";
}

void appendEscaped(QByteArray &out, QByteArrayView value)
{
    for (const char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case ':': out += "\\c"; break;
        default: out += c;
        }
    }
}

QByteArray unescaped(QByteArrayView value)
{
    if (!value.contains('\\'))
        return value.toByteArray();
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash in last place has no partner and is kept as it is; this test also keeps the
        // read of the next character within the value.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'c': out += ':'; break;
        case '\\': out += '\\'; break;
        default:
            // Not a STOMP escape: keep both characters rather than lose the frame.
            out += '\\';
            out += next;
        }
    }
    return out;
}

// A line ends at LF; any carriage returns just before it belong to the line end. Keeping a stray
// one in the command or an unescaped CONNECT header would give a frame that re-encodes as another.
QByteArrayView withoutCarriageReturn(QByteArrayView line)
{
    while (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

QByteArray StompFrame::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

bool StompFrame::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (entry.first == name)
            return true;
    }
    return false;
}

QByteArray StompFrame::encode() const
{
    const bool escape = escapesHeaders(command);
    QByteArray out;
    // Only an estimate, 64 bytes for each header, to spare reallocations; longer headers still fit
    // because the array grows.
    out.reserve(command.size() + body.size() + 64 * (headers.size() + 1));
    out += command;
    out += '\n';
    for (const auto &[key, value] : headers) {
        if (escape) {
            appendEscaped(out, key);
            out += ':';
            appendEscaped(out, value);
        } else {
            out += key;
            out += ':';
            out += value;
        }
        out += '\n';
    }
    // Without a length the reader would stop at the first NUL, so a body that contains one would
    // be cut short. A length set by the caller is left untouched.
    if (!body.isEmpty() && !hasHeader("content-length")) {
        out += "content-length:";
        out += QByteArray::number(body.size());
        out += '\n';
    }
    out += '\n';
    out += body;
    // This appends a single char. The string literal "\0" would count as empty and add nothing.
    out += '\0';
    return out;
}

void StompDecoder::reset()
{
    m_buffer.clear();
    m_failed = false;
}

bool StompDecoder::feed(QByteArrayView bytes, QList<StompFrame> &frames)
{
    if (m_failed)
        return false;
    m_buffer.append(bytes);
    qsizetype at = 0;
    for (;;) {
        StompFrame frame;
        const Step step = next(at, frame);
        if (step == Step::frame) {
            frames.append(std::move(frame));
            continue;
        }
        // Frames completed before the malformed one are already in `frames`, so a false answer can
        // still come with frames to handle.
        if (step == Step::malformed) {
            m_failed = true;
            m_buffer.clear();
            return false;
        }
        break;
    }
    // Cut once, after the loop, because the offset counts from the start of the buffer. The frames
    // hold copies of their bytes, so they don't depend on it.
    m_buffer.remove(0, at);
    // Checked after complete frames are removed: a large chunk made of many small frames passes,
    // and only the unfinished rest counts against the limit.
    if (m_buffer.size() > m_limit) {
        m_failed = true;
        m_buffer.clear();
        return false;
    }
    return true;
}

StompDecoder::Step StompDecoder::next(qsizetype &at, StompFrame &frame) const
{
    const QByteArrayView data(m_buffer);
    // Heart-beats: bare line ends between frames.
    while (at < data.size() && (data[at] == '\n' || data[at] == '\r'))
        ++at;
    if (at >= data.size())
        return Step::needMore;

    // From here `at` moves only when a frame is complete. Every needMore below therefore leaves
    // the command in the buffer, and the next `feed` parses this frame again from its start.
    qsizetype lineEnd = data.indexOf('\n', at);
    if (lineEnd < 0)
        return Step::needMore;
    frame.command = withoutCarriageReturn(data.sliced(at, lineEnd - at)).toByteArray();
    const bool escaped = escapesHeaders(frame.command);

    qsizetype cursor = lineEnd + 1;
    for (;;) {
        lineEnd = data.indexOf('\n', cursor);
        if (lineEnd < 0)
            return Step::needMore;
        const QByteArrayView line = withoutCarriageReturn(data.sliced(cursor, lineEnd - cursor));
        cursor = lineEnd + 1;
        if (line.isEmpty())
            break;
        // Only the first colon separates, so an unescaped CONNECT header "a:b:c" gives the key "a"
        // and the value "b:c".
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue; // not a header; ignored
        const QByteArrayView key = line.first(colon);
        const QByteArrayView value = line.sliced(colon + 1);
        frame.headers.append(
            escaped ? std::pair{unescaped(key), unescaped(value)} : std::pair{key.toByteArray(), value.toByteArray()});
    }

    const QByteArray lengthText = frame.header("content-length");
    if (!lengthText.isEmpty()) {
        bool ok = false;
        const qsizetype length = lengthText.trimmed().toLongLong(&ok);
        // Bounding the length by the limit also keeps the sums below from overflowing.
        if (!ok || length < 0 || length > m_limit)
            return Step::malformed;
        // One byte more than the body, for the closing NUL: a length of 5 needs 6 bytes from the
        // cursor.
        if (data.size() - cursor < length + 1)
            return Step::needMore;
        if (data[cursor + length] != '\0')
            return Step::malformed;
        frame.body = data.sliced(cursor, length).toByteArray();
        at = cursor + length + 1;
        return Step::frame;
    }
    const qsizetype nul = data.indexOf('\0', cursor);
    if (nul < 0)
        return Step::needMore;
    frame.body = data.sliced(cursor, nul - cursor).toByteArray();
    at = nul + 1;
    return Step::frame;
}

} // namespace vesk
