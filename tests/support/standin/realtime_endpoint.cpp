/*
 * Keeps WebSocket sessions that speak STOMP inside SockJS messages. An accepted socket becomes a
 * numbered session; its texts are unpacked into frames, recorded and answered, and pushes go the
 * other way, from a destination over the matching subscriptions to the sockets. Subscriptions name
 * their session by number rather than by pointer, and both are removed together when the socket
 * reports its disconnection. Closing can trigger that removal at once, so loops that may close
 * sessions work on a copy of the list or stop after the first. One timer beats for all connected
 * sessions and starts with the first accepted CONNECT.
 */
#include "realtime_endpoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace vesk::standin {

// Each session is held by a unique_ptr, so its address stays the same when the list grows. The
// socket's handlers rely on that: they keep the raw pointer until forget() destroys the session.
struct RealtimeEndpoint::Session {
    // Accepted sessions count from 1, which leaves 0 free to mean "every session" in deliver().
    int id = 0;
    std::unique_ptr<QWebSocket> socket;
    // Set only when a CONNECT is accepted. Until then the session is open but gets no heart-beats.
    bool stompConnected = false;
    QByteArray authorization;
};

namespace {

// A raw line end in a value would end the header early and a raw colon in a name would move the
// split, so both are written as two characters: "a:b" becomes "a\cb".
QByteArray escapeHeader(const QByteArray &value)
{
    QByteArray out;
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case ':': out += "\\c"; break;
        default: out += c;
        }
    }
    return out;
}

QByteArray unescapeHeader(const QByteArray &value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value.at(i) != '\\' || i + 1 == value.size()) {
            out += value.at(i);
            continue;
        }
        // The character after the backslash is consumed with it. So an escaped backslash followed
        // by "n" gives a backslash and an "n", not a line end.
        const char next = value.at(++i);
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 'c' ? ':' : next;
    }
    return out;
}

// Each frame becomes one JSON string, so its line ends and closing NUL travel as escapes inside a
// text message. A lone newline gives a["\n"].
QByteArray sockJsArray(const QList<QByteArray> &frames)
{
    QJsonArray array;
    for (const QByteArray &frame : frames)
        array.append(QString::fromUtf8(frame));
    return "a" + QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// The first header of that name wins, which is the STOMP rule for repeated headers. An absent
// header and an empty one both give an empty result.
QByteArray StompFrame::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

// Adds no content-length of its own. A caller whose body may contain a NUL must put that header
// in, or the reader will end the body there.
QByteArray StompFrame::encode() const
{
    QByteArray out = command + '\n';
    for (const auto &[key, value] : headers)
        out += escapeHeader(key) + ':' + escapeHeader(value) + '\n';
    out += '\n';
    out += body;
    out += '\0';
    return out;
}

// Walks the text with one position that moves from frame to frame. For "SEND", two line ends, "hi"
// and a NUL, the headers end at 4, the body runs from 6 to 8 and the next search starts at 9.
QList<StompFrame> StompFrame::decodeAll(const QByteArray &text)
{
    QList<StompFrame> frames;
    qsizetype at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text.at(at) == '\n' || text.at(at) == '\r'))
            ++at;
        if (at >= text.size())
            break;
        // Without an empty line the headers are incomplete: the rest is dropped and the frames
        // read so far are returned.
        const qsizetype headerEnd = text.indexOf("\n\n", at);
        if (headerEnd < 0)
            break;
        const QList<QByteArray> lines = text.mid(at, headerEnd - at).split('\n');
        StompFrame frame;
        frame.command = lines.constFirst().trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            // Only the first colon splits, so a value may hold more of them. A line without a
            // colon or without a name is skipped.
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                frame.headers.append({unescapeHeader(line.left(colon)), unescapeHeader(line.mid(colon + 1))});
        }
        qsizetype bodyStart = headerEnd + 2;
        bool lengthKnown = false;
        // A stated length lets the body contain NUL bytes; without one the body ends at the next
        // NUL.
        const qsizetype length = frame.header("content-length").toLongLong(&lengthKnown);
        qsizetype bodyEnd = lengthKnown ? bodyStart + length : text.indexOf('\0', bodyStart);
        if (bodyEnd < 0 || bodyEnd > text.size())
            bodyEnd = text.size();
        frame.body = text.mid(bodyStart, bodyEnd - bodyStart);
        frames.append(frame);
        at = bodyEnd + 1;
    }
    return frames;
}

RealtimeEndpoint::RealtimeEndpoint()
{
    connect(&m_beats, &QTimer::timeout, this, &RealtimeEndpoint::sendHeartBeats);
}

// Switching on does not start the timer. That happens at the next accepted CONNECT.
void RealtimeEndpoint::beatOnItsOwn(bool on)
{
    m_beatsOnItsOwn = on;
    if (!on)
        m_beats.stop();
}

void RealtimeEndpoint::startBeating()
{
    // The first number is the server's own sending interval in milliseconds, so "15000,15000"
    // beats every 15 seconds. Zero or an unreadable number means no beats.
    const qint64 every = m_heartBeat.split(',').value(0).trimmed().toLongLong();
    if (!m_beatsOnItsOwn || every <= 0)
        return;
    // All sessions share the timer. Restarting it at an unchanged rate would put off the beat of
    // the sessions already connected each time another one joins.
    if (!m_beats.isActive() || m_beats.interval() != every)
        m_beats.start(int(every));
}

RealtimeEndpoint::~RealtimeEndpoint()
{
    // A socket going away reports its disconnection; nobody must hear it now.
    for (const auto &session : m_sessions)
        session->socket->disconnect(this);
}

// The queue holds upgrades still waiting for their socket and is emptied by accept(). The second
// list keeps every request for later inspection.
void RealtimeEndpoint::expectUpgrade(const Request &request)
{
    m_pendingUpgrades.enqueue(request);
    m_upgrades.append(request);
}

// Takes over the socket. The session is stored before "o" is sent and before the signal, so a slot
// can already reach it by its number.
void RealtimeEndpoint::accept(std::unique_ptr<QWebSocket> socket)
{
    if (!m_pendingUpgrades.isEmpty())
        m_pendingUpgrades.dequeue();
    auto session = std::make_unique<Session>();
    session->id = m_nextSession++;
    session->socket = std::move(socket);
    Session *raw = session.get();
    connect(raw->socket.get(), &QWebSocket::textMessageReceived, this,
        [this, raw](const QString &text) { onText(raw, text); });
    connect(raw->socket.get(), &QWebSocket::disconnected, this, [this, raw] { forget(raw); });
    m_sessions.push_back(std::move(session));
    if (!m_holdHandshake)
        raw->socket->sendTextMessage(QStringLiteral("o"));
    emit sessionOpened(raw->id);
}

void RealtimeEndpoint::onText(Session *session, const QString &text)
{
    // The client sends a JSON array of strings, each holding one or more STOMP frames.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON array is taken as one part, so bare STOMP frames are read as well.
    const QJsonArray parts = document.isArray() ? document.array() : QJsonArray{text};
    for (const QJsonValue &part : parts) {
        // Only a part that has characters, all of them white space, counts as a beat; an empty
        // string does not.
        if (!part.toString().isEmpty() && part.toString().trimmed().isEmpty())
            ++m_heartBeatsReceived; // a bare end of line
        for (const StompFrame &frame : StompFrame::decodeAll(part.toString().toUtf8()))
            onFrame(session, frame);
    }
}

void RealtimeEndpoint::onFrame(Session *session, const StompFrame &frame)
{
    // Recorded before it is handled, so a refused CONNECT is in the record too.
    m_received.append(frame);
    emit frameReceived(frame);
    if (frame.command == "CONNECT" || frame.command == "STOMP") {
        // A refused session is not marked connected and its credentials are not kept. It stays
        // open unless closing after errors is on.
        if (!m_refusal.isEmpty()) {
            sendFrames(session, {StompFrame{"ERROR", {{"message", m_refusal}}, {}}.encode()});
            if (m_closeAfterError)
                close(session, 1002, "STOMP error");
            return;
        }
        session->stompConnected = true;
        session->authorization = frame.header("Authorization");
        sendFrames(session, {StompFrame{"CONNECTED", {{"version", "1.2"}, {"heart-beat", m_heartBeat}}, {}}.encode()});
        startBeating();
    } else if (frame.command == "SUBSCRIBE") {
        m_subscriptions.append(Subscription{frame.header("id"), frame.header("destination"), session->id});
    } else if (frame.command == "UNSUBSCRIBE") {
        const QByteArray id = frame.header("id");
        // Clients choose their own subscription ids, so two sessions may use the same one. The
        // session number keeps one client from ending another's subscription.
        m_subscriptions.removeIf([&](const Subscription &s) { return s.session == session->id && s.id == id; });
    } else if (frame.command == "SEND") {
        emit sent(session->id, frame);
    } else if (frame.command == "DISCONNECT") {
        const QByteArray receipt = frame.header("receipt");
        if (!receipt.isEmpty())
            sendFrames(session, {StompFrame{"RECEIPT", {{"receipt-id", receipt}}, {}}.encode()});
    }
}

void RealtimeEndpoint::sendFrames(Session *session, const QList<QByteArray> &frames)
{
    session->socket->sendTextMessage(QString::fromUtf8(sockJsArray(frames)));
}

int RealtimeEndpoint::push(
    const QByteArray &destination, const QByteArray &body, const QList<std::pair<QByteArray, QByteArray>> &extraHeaders)
{
    return deliver(destination, body, extraHeaders, 0);
}

int RealtimeEndpoint::pushToSession(int session, const QByteArray &destination, const QByteArray &body)
{
    // Numbers below 1 stop here, because deliver() would take 0 as every session.
    return session > 0 ? deliver(destination, body, {}, session) : 0;
}

QByteArray RealtimeEndpoint::connectAuthorization(int session) const
{
    for (const auto &open : m_sessions) {
        if (open->id == session)
            return open->authorization;
    }
    return {};
}

// Counts deliveries by subscription, not by session: a client with two subscriptions on the
// destination gets two messages, each with its own id, and counts twice.
int RealtimeEndpoint::deliver(const QByteArray &destination, const QByteArray &body,
    const QList<std::pair<QByteArray, QByteArray>> &extraHeaders, int onlySession)
{
    int delivered = 0;
    for (const Subscription &subscription : std::as_const(m_subscriptions)) {
        if (subscription.destination != destination || (onlySession > 0 && subscription.session != onlySession))
            continue;
        for (const auto &session : m_sessions) {
            if (session->id != subscription.session)
                continue;
            StompFrame frame{"MESSAGE",
                {{"destination", destination}, {"subscription", subscription.id},
                    {"message-id", QByteArray::number(m_nextMessageId++)}, {"content-type", "application/json"},
                    {"content-length", QByteArray::number(body.size())}},
                body};
            // Extra headers come last. Since the first of a repeated header wins, they can add to
            // the ones above but not replace them.
            frame.headers.append(extraHeaders);
            sendFrames(session.get(), {frame.encode()});
            ++delivered;
        }
    }
    return delivered;
}

void RealtimeEndpoint::sendError(const QByteArray &message, const QByteArray &body)
{
    // Closing a session may remove it from the list at once, so the loop runs over its own copy.
    QList<Session *> targets;
    for (const auto &session : m_sessions)
        targets.append(session.get());
    for (Session *session : targets) {
        sendFrames(session, {StompFrame{"ERROR", {{"message", message}}, body}.encode()});
        if (m_closeAfterError)
            close(session, 1002, "STOMP error");
    }
}

void RealtimeEndpoint::sendRaw(const QByteArray &sockJsFrame)
{
    for (const auto &session : m_sessions)
        session->socket->sendTextMessage(QString::fromUtf8(sockJsFrame));
}

void RealtimeEndpoint::sendHeartBeats()
{
    // A broker beats once it has said CONNECTED, never before.
    for (const auto &session : m_sessions) {
        // Only sessions that were sent CONNECTED pass this test.
        if (session->stompConnected) {
            session->socket->sendTextMessage(QStringLiteral("h"));
            session->socket->sendTextMessage(QString::fromUtf8(sockJsArray({"\n"})));
        }
    }
}

// The code and reason travel in a SockJS frame, such as c[3000,"Go away!"], which must go out
// before the socket closes.
void RealtimeEndpoint::close(Session *session, int code, const QByteArray &reason)
{
    const QByteArray frame
        = "c" + QJsonDocument(QJsonArray{code, QString::fromUtf8(reason)}).toJson(QJsonDocument::Compact);
    session->socket->sendTextMessage(QString::fromUtf8(frame));
    session->socket->close();
}

void RealtimeEndpoint::closeAll(int code, const QByteArray &reason)
{
    QList<Session *> targets;
    for (const auto &session : m_sessions)
        targets.append(session.get());
    for (Session *session : targets)
        close(session, code, reason);
}

// Returns right after closing, because the list may have changed under the loop. An unknown number
// does nothing.
void RealtimeEndpoint::closeSession(int session, int code, const QByteArray &reason)
{
    for (const auto &open : m_sessions) {
        if (open->id == session) {
            close(open.get(), code, reason);
            return;
        }
    }
}

QList<int> RealtimeEndpoint::sessionIds() const
{
    QList<int> ids;
    for (const auto &session : m_sessions)
        ids.append(session->id);
    return ids;
}

// Ends the connections without a close frame, so a client sees a lost connection rather than a
// farewell.
void RealtimeEndpoint::dropAll()
{
    // Aborting may report the disconnection at once, which forgets the session.
    QList<QWebSocket *> sockets;
    for (const auto &session : m_sessions)
        sockets.append(session->socket.get());
    for (QWebSocket *socket : sockets)
        socket->abort();
}

int RealtimeEndpoint::sessionCount() const
{
    return int(m_sessions.size());
}

QList<StompFrame> RealtimeEndpoint::receivedFrames(const QByteArray &command) const
{
    QList<StompFrame> result;
    for (const StompFrame &frame : m_received) {
        if (frame.command == command)
            result.append(frame);
    }
    return result;
}

// The one place where a session ends, reached from its socket's disconnected signal.
void RealtimeEndpoint::forget(Session *session)
{
    // Copied first, because the session is destroyed in the loop below while the signal still
    // needs its number.
    const int id = session->id;
    m_subscriptions.removeIf([id](const Subscription &s) { return s.session == id; });
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->get() == session) {
            std::unique_ptr<Session> owned = std::move(*it);
            m_sessions.erase(it);
            // We are inside one of the socket's signals: let it finish before it goes.
            owned->socket.release()->deleteLater();
            break;
        }
    }
    // Sent last, so a slot that asks for the open sessions no longer finds this one.
    emit sessionClosed(id);
}

} // namespace vesk::standin
