#pragma once

#include "realtime_endpoint.h"
#include "standin_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <map>

namespace vesk::standin {

class IdentityEndpoints;

struct ChatPerson {
    QString id;
    QString firstName;
    QString lastName;
    QString email;

    QString name() const;
};

struct ChatAttachment {
    QString fileRef;
    QString name;
    QString mime;
    qint64 sizeBytes = -1; // unknown when negative
    int durationSeconds = -1;
    QByteArray content; // what the download answers; empty: made up from the name
};

struct ChatReaction {
    QString emoji;
    QStringList userIds; // in the order they reacted
};

struct ChatMessageRecord {
    QString id;
    QString channelId;
    QString authorId;
    QString body;
    QString messageType = QStringLiteral("TEXT"); // "SYSTEM_..." for system lines
    QString replyToId;
    QString threadRootId;
    QString deliveryLevel = QStringLiteral("STANDARD");
    QString clientId; // the idempotency key it was sent with
    QDateTime createdAt;
    QDateTime editedAt;
    bool deleted = false;
    QList<ChatAttachment> attachments;
    QJsonObject metadata; // "target", "forwardedFrom", "pollId", ...
    QList<ChatReaction> reactions;
    QString pinnedBy;
    QDateTime pinnedAt;
};

struct ChatMember {
    QString userId;
    QString role = QStringLiteral("MEMBER"); // OWNER, ADMIN, MEMBER, GUEST
    QDateTime joinedAt;
    bool favorite = false;
    QString notificationMode = QStringLiteral("ALL");
    QDateTime mutedUntil;
    QString lastReadMessageId;
    QDateTime modMutedUntil;
    QString displayName; // guests only
    bool guest = false;
    bool verified = false;
};

struct ChatLobbyEntry {
    QString userId;
    QString displayName;
    bool guest = false;
    bool verified = false;
    QDateTime since;
};

struct ChatThreadState {
    QString name;
    QHash<QString, int> levels; // member -> notification level 0..3
};

struct ChatJournalEntry {
    qint64 seq = 0;
    QString eventType;
    QJsonObject payload;
    QDateTime at;
};

struct ChatChannel {
    QString id;
    QString type; // DIRECT, GROUP_DM, PUBLIC, PRIVATE, EVENT, NOTE_TO_SELF
    QString name;
    QString createdBy;
    QDateTime createdAt;
    QList<ChatMember> members;
    QList<ChatMessageRecord> messages; // in the order they were created
    bool readOnly = false;
    int defaultPermissions = 0;
    int mentionPermissions = 0;
    int messageExpirationSeconds = 0;
    // A team's channel: its team ("" for none), topic and layout ("POSTS" or "THREADS").
    QString teamId;
    QString topic;
    QString layout = QStringLiteral("POSTS");
    QString meetingNumber;
    QString passcode;
    QString joinToken;
    QString lobbyBypass = QStringLiteral("ORGANIZATION");
    QString guestChat = QStringLiteral("ALWAYS");
    bool askToJoin = true;
    QList<ChatLobbyEntry> lobby;
    QStringList invitedEmails;
    QHash<QString, ChatThreadState> threads; // by root message
    QHash<QString, QSet<QString>> hiddenPins; // member -> message ids
    QHash<QString, std::pair<QString, QDateTime>> drafts; // member -> body, saved at
    // The event journal: entries with a sequence number above `journalFloor` are kept.
    QList<ChatJournalEntry> journal;
    qint64 seq = 0;
    qint64 journalFloor = 0;

    ChatMember *member(const QString &userId);
    const ChatMember *member(const QString &userId) const;
    ChatMessageRecord *message(const QString &messageId);
    bool isNamed() const;
};

struct ChatPoll {
    QString id;
    QString channelId;
    QString messageId;
    QString authorId;
    QString question;
    QList<std::pair<QString, QString>> options; // id, label
    QHash<QString, QStringList> votes; // member -> option ids
    bool multiChoice = false;
    bool anonymous = false;
    QDateTime createdAt;
    QDateTime closedAt;
};

struct ChatScheduled {
    QString id;
    QString channelId;
    QString authorId;
    QString body;
    QDateTime scheduledFor;
    QDateTime createdAt;
    QDateTime dispatchedAt;
    QDateTime cancelledAt;
    QString lastError;
};

struct ChatBookmark {
    QString messageId;
    QString channelId;
    QDateTime at;
};

struct ChatReminder {
    QString messageId;
    QString channelId;
    QDateTime remindAt;
};

struct ChatEmoji {
    QString id;
    QString shortcode;
    QString fileRef;
    QString createdBy;
    QDateTime createdAt;
};

// The chat part of the service under "/api/v1": conversations, members, messages and their
// operations, threads, polls, scheduled messages, drafts, emojis, slash commands, mentions, shared
// items, meeting access and lobby, invitations, read markers, the event journal with its resync,
// and link previews from a fixed table. Every write is journalled per channel and echoed live on
// the channel's topics (and the members' user queues) of the service's `RealtimeEndpoint`.
// The acting member is the one the bearer token was issued to by `IdentityEndpoints`.
// Tests and the sample world read and change the state directly.
class ChatEndpoints : public QObject {
    Q_OBJECT
public:
    ChatEndpoints(StandInService &service, IdentityEndpoints &identity);
    ~ChatEndpoints() override;

    // State.
    QHash<QString, ChatPerson> people;
    std::map<QString, ChatChannel> channels; // nodes stay put, so pointers to channels last
    std::map<QString, ChatPoll> polls;
    QList<ChatScheduled> scheduled;
    QHash<QString, QList<ChatBookmark>> bookmarks; // member -> newest last
    QHash<QString, QList<ChatReminder>> reminders; // member
    QHash<QString, QJsonObject> customStatuses; // member -> {statusText, clearAfter}
    QList<ChatEmoji> emojis;
    QHash<QString, QJsonObject> linkPreviews; // address exactly as asked -> the answer
    QHash<QString, QString> inviteCodes; // code -> channel
    QHash<QString, QString> emailInvitations; // token -> channel
    QStringList lobbyBypassAllowed{QStringLiteral("NOBODY"), QStringLiteral("INVITED"), QStringLiteral("ORGANIZATION"),
        QStringLiteral("NAMED_GUESTS")}; // the organisation's cap
    int journalLimit = 1000; // entries kept per channel
    int resyncBatch = 100; // journal entries per channel per resync answer
    int readReceiptThreshold = 20; // larger channels do not tell who read
    // Live events leave this long after their change (a slow broker): answers overtake echoes.
    std::chrono::milliseconds echoDelay{0};
    // The next this many sends are stored and echoed, but their connection drops before the answer.
    int lostSendAnswers = 0;
    // Sits in front of every send of a message, replies in threads included: answers instead (a fault that never
    // reached the service), or calls `send` and changes its answer (late, lost). Absent: the send as is.
    std::function<Reply(const Request &request, const std::function<Reply()> &send)> sendInterceptor;
    // Decides a new channel of a team: status 0 lets `user` make a channel of `type` in `teamId`
    // and may add the team's people to `members`; any other answer refuses. Absent: refused.
    std::function<Reply(const QString &teamId, const QString &user, const QString &type, QStringList *members)>
        admitTeamChannel;
    // Adds what other parts of the service know about a channel to its JSON for `viewer`.
    std::function<void(const ChatChannel &channel, const QString &viewer, QJsonObject *json)> decorateChannel;

    // Building blocks for the sample world and tests.
    ChatChannel &addChannel(const QString &id, const QString &type, const QString &name, const QStringList &memberIds,
        const QDateTime &createdAt = QDateTime::currentDateTimeUtc());
    // Appends a message without journal or echo, as history the service already had.
    ChatMessageRecord &addHistory(ChatChannel &channel, ChatMessageRecord message);
    QString newId(const QString &prefix);
    // Posts as `authorId` like the REST call does: journal, live echo, read marker.
    ChatMessageRecord &post(ChatChannel &channel, const QString &authorId, const QString &body,
        const QString &messageType = QStringLiteral("TEXT"), const QJsonObject &metadata = {});
    // Journals one event of `channel` and pushes it on the topic its type belongs to.
    void publish(ChatChannel &channel, const QString &eventType, QJsonObject payload);
    // Pushes one event to every live session of `userId` on a user queue.
    // "/app/channel/{id}/typing" from a member: the others who watch the channel see it.
    void relayTyping(int session, const StompFrame &frame);
    void pushToUser(const QString &userId, const QByteArray &queue, const QString &eventType, QJsonObject payload);

    // Arms the timer that sends the next scheduled message; call it after changing `scheduled`.
    void planDispatch();

    ChatChannel *channel(const QString &id);
    ChatChannel *channelOfMessage(const QString &messageId);
    QJsonObject messageJson(const ChatMessageRecord &message) const;
    QJsonObject channelJson(const ChatChannel &channel, const QString &viewer) const;
    // The live event that tells a member about a conversation they are now in.
    QJsonObject conversationCreated(const ChatChannel &channel, const QString &member) const;

private:
    using Authed = std::function<Reply(const Request &, const QString &user)>;
    void on(const QByteArray &method, const QString &pattern, Authed handler);
    void registerConversations();
    void registerMessages();
    void registerThreadsAndPolls();
    void registerScheduledAndDrafts();
    void registerComposerHelpers();
    void registerMeetings();
    void registerResync();
    void registerCustomStatus();

    // The channel named by the path's ":c" (or the message's ":m") when the member may use it;
    // otherwise null with `failure` set to the answer.
    ChatChannel *channelFor(const Request &request, const QString &user, Reply *failure);
    ChatMessageRecord *messageFor(const Request &request, const QString &user, ChatChannel **channel, Reply *failure);
    enum class Need { Channel, ChannelAndBody, Message, MessageAndBody };
    struct Target {
        bool ok = false;
        ChatChannel *channel = nullptr;
        ChatMessageRecord *message = nullptr;
        QJsonObject body;
        Reply failure; // the answer when not `ok`
    };
    // What a handler works on: the channel of ":c" or the message of ":m" with its channel, and
    // the body as an object when asked for.
    Target target(const Request &request, const QString &user, Need need);
    Reply refuseWriting(const ChatChannel &channel, const QString &user) const; // status 0 when allowed
    // The thread root's id is taken by value: it may live in the list the new message grows.
    Reply sendInto(ChatChannel &channel, const Request &request, const QString &user, QString threadRootId);
    Reply idempotent(const Request &request, const QString &user, const std::function<Reply()> &perform);
    Reply membership(ChatChannel &channel, const QString &user, bool alreadyMember);
    void addMember(ChatChannel &channel, const QString &userId, const QString &role, const QString &actor);
    void dispatchDue();
    int unreadCount(const ChatChannel &channel, const QString &user) const;
    QJsonObject pollJson(const ChatPoll &poll, const QString &viewer) const;
    QJsonObject threadJson(const ChatChannel &channel, const QString &rootId, const QString &viewer) const;

    StandInService &m_service;
    IdentityEndpoints &m_identity;
    QHash<QString, Reply> m_idempotent; // member + key -> the first answer
    QTimer m_dispatch;
    qint64 m_nextId = 1000;
};

} // namespace vesk::standin
