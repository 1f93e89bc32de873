/*
 * Translates between SockJS text frames and plain messages, and builds the address to connect to.
 * `decodeServerFrame` switches on the first character and hands the rest to `StringArrayReader`
 * for message frames or to Qt's JSON parser for close frames. The reader walks a view of the text
 * with one cursor, `m_at`, and a false from any required step turns the whole frame into
 * `invalid`. `encodeClientMessages` does the wrapping for outgoing messages.
 */
#include "core/realtime/sockjs_framing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace vesk::sockjs {

namespace {

// A small reader of exactly what "a" frames hold: a JSON array of strings. It is the hot path of
// every live event, so it unescapes straight into one buffer instead of building a document.
class StringArrayReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit StringArrayReader(QStringView text) : m_text(text) { }

    // On failure `out` may already hold the strings read so far; `decodeServerFrame` drops them
    // with the frame. `[]` succeeds with nothing added, while `["x",]` fails because a comma must
    // be followed by another string.
    bool readArray(QList<QByteArray> &out)
    {
        skipSpace();
        if (!take(u'['))
            return false;
        skipSpace();
        if (take(u']'))
            return atEnd();
        for (;;) {
            QByteArray message;
            if (!readString(message))
                return false;
            out.append(std::move(message));
            skipSpace();
            if (take(u']'))
                return atEnd();
            if (!take(u','))
                return false;
            skipSpace();
        }
    }

    bool readSingleString(QByteArray &out)
    {
        skipSpace();
        return readString(out) && atEnd();
    }

private:
    bool readString(QByteArray &out)
    {
        if (!take(u'"'))
            return false;
        m_buffer.clear();
        // Plain characters are copied in runs, not one by one. For `"ab\ncd"` with an escaped
        // newline, `ab` is appended at the backslash, then the newline, and `cd` at the closing
        // quote.
        qsizetype runStart = m_at;
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at].unicode();
            if (c == u'"') {
                m_buffer.append(m_text.mid(runStart, m_at - runStart));
                ++m_at;
                // Converted only once the string is whole, since a surrogate pair written as two
                // escapes is not valid text until both halves are in the buffer.
                out = m_buffer.toUtf8();
                return true;
            }
            if (c != u'\\') {
                ++m_at;
                continue;
            }
            m_buffer.append(m_text.mid(runStart, m_at - runStart));
            if (!readEscape())
                return false;
            runStart = m_at;
        }
        return false; // unterminated
    }

    bool readEscape()
    {
        ++m_at; // the backslash
        if (m_at >= m_text.size())
            return false;
        const char16_t c = m_text[m_at++].unicode();
        switch (c) {
        case u'"': m_buffer.append(QChar(u'"')); return true;
        case u'\\': m_buffer.append(QChar(u'\\')); return true;
        case u'/': m_buffer.append(QChar(u'/')); return true;
        case u'b': m_buffer.append(QChar(u'\b')); return true;
        case u'f': m_buffer.append(QChar(u'\f')); return true;
        case u'n': m_buffer.append(QChar(u'\n')); return true;
        case u'r': m_buffer.append(QChar(u'\r')); return true;
        case u't': m_buffer.append(QChar(u'\t')); return true;
        case u'u': {
            if (m_at + 4 > m_text.size())
                return false;
            // Four hex digits, highest first: `00e9` goes through 0, 0, 0xe and 0xe9, which is é.
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i) {
                const char16_t h = m_text[m_at++].unicode();
                unit <<= 4;
                if (h >= u'0' && h <= u'9')
                    unit |= char16_t(h - u'0');
                else if (h >= u'a' && h <= u'f')
                    unit |= char16_t(h - u'a' + 10);
                else if (h >= u'A' && h <= u'F')
                    unit |= char16_t(h - u'A' + 10);
                else
                    return false;
            }
            // Surrogate pairs arrive as two escapes and join up in the UTF-16 buffer.
            m_buffer.append(QChar(unit));
            return true;
        }
        default: return false;
        }
    }

    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at].unicode();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++m_at;
        }
    }

    bool take(char16_t expected)
    {
        if (m_at < m_text.size() && m_text[m_at].unicode() == expected) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Trailing space is accepted but nothing else is, so `["x"]y` is refused.
    bool atEnd()
    {
        skipSpace();
        return m_at == m_text.size();
    }

    QStringView m_text;
    qsizetype m_at = 0;
    QString m_buffer;
};

// A fresh frame is `invalid` by default and carries nothing of what was read before the failure.
ServerFrame invalid()
{
    return ServerFrame{};
}

} // namespace

ServerFrame decodeServerFrame(QStringView text)
{
    if (text.isEmpty())
        return invalid();
    ServerFrame frame;
    const QStringView rest = text.mid(1);
    switch (text.front().unicode()) {
    case u'o':
        if (!rest.isEmpty())
            return invalid();
        frame.kind = ServerFrame::Kind::open;
        return frame;
    case u'h':
        if (!rest.isEmpty())
            return invalid();
        frame.kind = ServerFrame::Kind::heartbeat;
        return frame;
    case u'a':
        if (!StringArrayReader(rest).readArray(frame.messages))
            return invalid();
        frame.kind = ServerFrame::Kind::messages;
        return frame;
    case u'm': {
        // The older single-message frame.
        QByteArray message;
        if (!StringArrayReader(rest).readSingleString(message))
            return invalid();
        frame.kind = ServerFrame::Kind::messages;
        frame.messages.append(std::move(message));
        return frame;
    }
    case u'c': {
        const QJsonDocument document = QJsonDocument::fromJson(rest.toUtf8());
        if (!document.isArray())
            return invalid();
        // `c[3000,"Go away!"]` gives code 3000 and that reason. `at` past the end yields an
        // undefined value, so a shorter array leaves code 0 or an empty reason.
        const QJsonArray parts = document.array();
        frame.kind = ServerFrame::Kind::close;
        frame.closeCode = parts.at(0).toInt();
        frame.closeReason = parts.at(1).toString();
        return frame;
    }
    default: return invalid();
    }
}

// Each message must be valid UTF-8, since it passes through a QString on its way into the JSON. A
// single message `a"b` becomes `["a\"b"]`; an empty list becomes `[]`.
QString encodeClientMessages(const QList<QByteArray> &messages)
{
    QJsonArray array;
    for (const QByteArray &message : messages)
        array.append(QString::fromUtf8(message));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<QUrl> websocketUrl(const QUrl &endpoint, QRandomGenerator &random)
{
    const QString scheme = endpoint.scheme().toLower();
    QUrl url = endpoint;
    if (scheme == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else
        return std::nullopt;

    // The size less one, used below, leaves out the terminating NUL, so an index runs from 0 to
    // 31.
    static constexpr char kSessionAlphabet[] = "abcdefghijklmnopqrstuvwxyz012345";
    // `bounded(1000)` gives 0 to 999, padded to three digits: 7 becomes `007`.
    const QString server = QStringLiteral("%1").arg(random.bounded(1000), 3, 10, QLatin1Char('0'));
    QString session;
    for (int i = 0; i < 8; ++i)
        session.append(QLatin1Char(kSessionAlphabet[random.bounded(int(sizeof(kSessionAlphabet) - 1))]));

    // Trailing slashes go first to avoid an empty segment: `/live/` with server 007 and session
    // `abcdefgh` becomes `/live/007/abcdefgh/websocket`.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QLatin1Char('/') + server + QLatin1Char('/') + session + QStringLiteral("/websocket"));
    return url;
}

} // namespace vesk::sockjs
