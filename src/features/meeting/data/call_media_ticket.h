#pragma once

#include <QString>
#include <QStringList>

namespace vesk::meeting {

// What joining a call gives the media: the gateway room and its token, the identity under which
// this user joins the room, and the TURN relays with their credential and its lifetime.
struct CallMediaTicket {
    qint64 janusRoomId = 0;
    QString janusJoinToken;
    QString participantUserId;
    QStringList urls;
    QString username;
    QString credential;
    qint64 ttlSeconds = 0;
    friend bool operator==(const CallMediaTicket &, const CallMediaTicket &) = default;
};

} // namespace vesk::meeting
