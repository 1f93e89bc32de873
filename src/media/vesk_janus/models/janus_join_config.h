#pragma once

#include "media/vesk_webrtc/webrtc_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk::janus {

// What the call needs to join a room: the room, the participant's display name, the room's
// token and the TURN servers of the call ticket.
struct JanusJoinConfig {
    qint64 room = 0;
    QString display;
    std::optional<QString> joinToken;
    QStringList turnUrls;
    QString username;
    QString credential;

    // One ICE server with the expanded addresses and the ticket's user name and credential.
    QList<webrtc::IceServer> iceServers() const;
    // Trimmed, without repeats, each plain "turn:" address followed by its TCP variant.
    static QStringList expandTurnUrls(const QStringList &urls);

    friend bool operator==(const JanusJoinConfig &, const JanusJoinConfig &) = default;
};

} // namespace vesk::janus
