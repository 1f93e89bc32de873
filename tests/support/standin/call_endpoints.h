#pragma once

#include "chat_endpoints.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <map>

namespace vesk::standin {

struct CallParticipant {
    QString userId;
    QString role = QStringLiteral("ATTENDEE"); // HOST, CO_ORGANIZER, PRESENTER, ATTENDEE
    QDateTime joinedAt;
    QDateTime leftAt; // invalid while present
    qint64 secondsBefore = 0; // time spent in earlier stays
    bool audioMuted = false;
    bool videoOff = false;
    bool screenSharing = false;
    bool raiseHand = false;
    QString joinToken;

    bool present() const { return !leftAt.isValid(); }
};

struct CallRecordingRecord {
    QString id;
    QString status = QStringLiteral("RECORDING"); // RECORDING, PROCESSING, READY, STORED, FAILED
    QDateTime startedAt;
    QDateTime readyAt; // while PROCESSING: when it becomes READY
    qint64 durationSeconds = -1;
    QString sharedMessageId;
};

struct CallRecord {
    QString id;
    QString channelId;
    QString type; // VIDEO, AUDIO
    QString startedBy;
    QStringList coOrganizers; // who hosts it with its starter, named by the meeting's invitation
    QDateTime startedAt;
    QDateTime endedAt; // invalid while running
    qint64 janusRoomId = 0;
    bool locked = false;
    QString spotlightUserId;
    QList<CallParticipant> participants; // in the order they first joined
    QStringList bans;
    QStringList declined;
    QList<CallRecordingRecord> recordings;
    bool consentRequired = false; // set by a consent request: recording waits for everyone present
    QSet<QString> consented;
    QList<std::pair<QString, QString>> reactions; // user, emoji
    QStringList rung;

    bool running() const { return !endedAt.isValid(); }
    CallParticipant *participant(const QString &userId);
};

struct BreakoutRoomRecord {
    QString roomId;
    QString name;
    QStringList assigned;
};

struct BreakoutRecord {
    int mode = 0; // 1 manual, 2 automatic, 3 free
    bool running = false;
    QList<BreakoutRoomRecord> rooms;
    QSet<QString> assistance; // rooms that asked for help
    QStringList broadcasts;
};

// The call service under "/api/v1": a channel's calls with their join tickets for the video-room
// gateway, the roster and moderation, locking, hands, reactions, ringing, recordings and consent,
// bans and attendance; a channel's breakout rooms; invitations into a meeting channel by e-mail
// and by person; the channel read and the paged channel list the meeting side uses. Rooms are
// taken in turn from the gateway's rooms [gatewayRoomBase, gatewayRoomBase + gatewayRoomCount),
// the rooms the tests' lab and `scripts/run` configure.
class CallEndpoints {
public:
    CallEndpoints(StandInService &service, IdentityEndpoints &identity, ChatEndpoints &chat);

    qint64 gatewayRoomBase = 4200;
    int gatewayRoomCount = 24;
    // The TURN part of a ticket; without addresses the ticket carries none.
    QStringList turnUrls;
    QString turnUser;
    QString turnPassword;
    qint64 turnTtlSeconds = 0;
    int maxImportedAddresses = 500;
    // How long a stopped recording stays PROCESSING before it is READY; none: READY at once.
    std::chrono::milliseconds recordingProcessing{0};

    std::map<QString, CallRecord> calls; // by identifier
    QHash<QString, BreakoutRecord> breakouts; // by channel
    QHash<QString, QStringList> importedEmails; // by channel, in order
    // Calendar meetings the calendar service answers for, as it sends them, by identifier.
    QHash<QString, QJsonObject> calendarEvents;

    CallRecord *activeCallOf(const QString &channelId);

    // A call already running in `channelId` when the service starts, started by `startedBy` with
    // `present` in it (camera and microphone on) and `coOrganizers` hosting it once they join; it
    // takes the next gateway room like any call. Returns its identifier.
    QString startRunningCall(const QString &channelId, const QString &startedBy, const QStringList &present,
        const QStringList &coOrganizers, const QDateTime &startedAt);
    // What the call's realtime topics carry for everyone following it: a participant's raised or
    // lowered hand (its media-state topic) and a reaction (the channel's calls topic).
    void announceHand(const CallRecord &call, const CallParticipant &participant);
    void announceReaction(const CallRecord &call, const QString &user, const QString &emoji);

    // The sample world's one ring: `delay` after the first member subscribes to their calls (as
    // a signed-in client does), the other member of one of their one-to-one chats calls them
    // there, once in the service's life.
    void ringOnceAfterSignIn(std::chrono::milliseconds delay);

private:
    using Authed = std::function<Reply(const Request &, const QString &user)>;
    void on(const QByteArray &method, const QString &pattern, Authed handler);
    void registerCalls();
    void registerModeration();
    void registerRecordings();
    void registerBreakouts();
    void registerInvitations();

    // The call of ":id" when `user` may act in it; otherwise null with `failure` set.
    CallRecord *callFor(const Request &request, const QString &user, Reply *failure);
    // As callFor, for the call's hosts only.
    CallRecord *hostedCallFor(const Request &request, const QString &user, Reply *failure);
    QJsonObject ticketFor(CallRecord &call, CallParticipant &participant);
    void endCall(CallRecord &call);
    // A stopped recording: PROCESSING for `recordingProcessing`, else READY now.
    void stopRecording(CallRecordingRecord &recording, const QDateTime &at) const;
    // The recordings whose processing time is over become READY.
    static void settleRecordings(CallRecord &call, const QDateTime &at);
    QString newId(const QString &prefix);
    void ringSubscribedMember();

    StandInService &m_service;
    IdentityEndpoints &m_identity;
    ChatEndpoints &m_chat;
    qint64 m_nextId = 1;
    qint64 m_nextRoom = 0;
};

} // namespace vesk::standin
