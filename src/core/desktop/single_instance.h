#pragma once

#include "core/desktop/instance_channel_secret.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

namespace vesk {

// Bounds on what one peer of the single-instance channel may cost: how long each line may take
// to arrive, and how many bytes are held for it.
struct InstanceChannelLimits {
    std::chrono::milliseconds readTimeout{2000};
    qsizetype maxLineBytes = 64 * 1024;
};

// One main window per user: the first process binds a loopback port derived from the user name;
// a later one hands its arguments over on that port, after both sides proved they know the
// instance channel secret, and exits.
//
// The exchange, one UTF-8 line each, ended by a line feed:
//   forwarder: QUENORVESK/2 HELLO <client nonce>
//   listener:  QUENORVESK/2 ACK <server nonce> <mac("ack|" client "|" server)>
//   forwarder: QUENORVESK/2 ARGS <mac("args|" client "|" server "|" json)>
//   forwarder: <json array of the arguments>
class SingleInstance {
public:
    static inline const QString kProtocolTag = QStringLiteral("QUENORVESK/2");
    static constexpr quint16 kFirstPort = 48000;
    static constexpr quint16 kPortCount = 1000;

    using Handler = std::function<void(const QStringList &arguments)>;
    // Reads the channel secret; nothing while none is stored.
    using SecretSource = std::function<QCoro::Task<std::optional<InstanceChannelSecret>>()>;

    // The port of the current user, computed again at each call.
    static quint16 port();
    // 48000 plus the FNV-1a hash of the name's UTF-16 code units, modulo 1000.
    static quint16 portForUser(const QString &userName);
    // USERNAME, else USER, else empty.
    static QString currentUserName();

    // The server listening on 127.0.0.1 at `port()`; nothing when the port is taken or binding
    // fails.
    static std::unique_ptr<QTcpServer> tryBind();

    // Hands `arguments` to the process listening on `port()`. True when they were written after
    // a verified acknowledgement; false on any failure.
    static QCoro::Task<bool> forward(QStringList arguments, InstanceChannelSecret secret);
    static QCoro::Task<bool> forwardTo(
        quint16 port, QStringList arguments, InstanceChannelSecret secret, InstanceChannelLimits limits = {});

    // Serves every connection of `server`, each on its own, those already waiting included;
    // `handler` receives each verified argument list. A peer that fails any check is disconnected
    // without an answer. The secret is read from `secret` when a peer first says hello (the
    // keyring is not touched at start, and a launch that finds no secret makes one before it
    // connects), and kept once found.
    static void listen(QTcpServer *server, Handler handler, SecretSource secret, InstanceChannelLimits limits = {});

    // 16 random bytes as 32 lower-case hex digits.
    static QString makeNonce();
    static bool isAcceptedNonce(const QString &nonce);
    // Equal length, then every code unit compared without stopping early.
    static bool macEquals(const QString &received, const QString &expected);
    // The text form of one element of the arguments array ("5" for the number 5).
    static QString argumentText(const QJsonValue &value);
};

} // namespace vesk
