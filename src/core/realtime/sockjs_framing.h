#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

class QRandomGenerator;

// SockJS over a raw WebSocket: the server wraps what it sends in one-letter frames ("o" open,
// "h" heart-beat, "a[...]" messages, "c[code,reason]" close) and the client sends JSON arrays of
// strings. Nothing here touches a socket, so the readers can be fed anything.
namespace vesk::sockjs {

struct ServerFrame {
    enum class Kind { open, heartbeat, messages, close, invalid };

    Kind kind = Kind::invalid;
    QList<QByteArray> messages; // messages: each string, as UTF-8
    int closeCode = 0; // close
    QString closeReason; // close
};

// Reads one text message of the server. Anything that is not a SockJS frame is `invalid`.
ServerFrame decodeServerFrame(QStringView text);

// The client's frame: a JSON array holding each message as a string.
QString encodeClientMessages(const QList<QByteArray> &messages);

// The WebSocket address of a SockJS endpoint: the endpoint's path followed by a random server
// segment of three digits, a random session segment of eight characters and "websocket", with
// http turned into ws and https into wss. Absent for an endpoint with any other scheme.
std::optional<QUrl> websocketUrl(const QUrl &endpoint, QRandomGenerator &random);

} // namespace vesk::sockjs
