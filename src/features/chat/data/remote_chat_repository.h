#pragma once

#include "core/api/http_client.h"
#include "core/models/meeting_access.h"
#include "core/models/team_meeting_records.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/attachment_cache.h"
#include "features/chat/data/chat_decoding.h"
#include "features/chat/data/chat_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <utility>

namespace vesk {

class ApiClient;
class DirectoryCache;
class TokenStore;

// The client of the chat part of the service: conversations, messages, threads, polls, drafts,
// emojis, commands, members, meeting access and resynchronisation. One per process, made by the
// container over the main ApiClient. Every identifier goes into a path as one encoded segment;
// an empty one is refused before anything is sent (ApiFailure of kind notFound, which the
// operations with a neutral result turn into it). The member's own id is read at each use.
class RemoteChatRepository : public QObject, public ChatRepository {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
public:
    using UserIdSource = std::function<QString()>;

    // What fetchConversations does when the unread counts cannot be read.
    enum class UnreadCountsFailure { absorb, report };

    RemoteChatRepository(ApiClient &client, UserIdSource myUserId, DirectoryCache *directory, QObject *parent = nullptr,
        qint64 attachmentCacheBytes = AttachmentCache::kDefaultLimit);
    ~RemoteChatRepository() override;

    // A live message payload, or nothing without a usable identifier. No request.
    std::optional<ChatMessage> decodeMessage(const QJsonObject &payload) const;
    // Forgets what the member downloaded (sign-out).
    void clearMemberCaches();
    const AttachmentCache &attachmentCache() const { return m_attachments; }
    // The people cache the repository resolves authors through (the new chat dialog searches it).
    DirectoryCache *directory() const { return m_directory; }
    // The service's API base address (custom emoji images are resolved against its origin).
    QString apiBaseUrl() const;
    // Where the member's access token is read (pictures of the service's own origin carry it).
    TokenStore *tokens() const;

    // Conversations and channels.
    QCoro::Task<QList<Conversation>> fetchConversations() override;
    // With `report`, a failure of the unread counts fails the whole read instead of showing none.
    QCoro::Task<QList<Conversation>> fetchConversations(UnreadCountsFailure onUnreadFailure);
    QCoro::Task<Conversation> createChannel(
        ConversationKind kind, QStringList memberUserIds, std::optional<QString> name = std::nullopt);
    QCoro::Task<> leaveConversation(QString channelId);
    QCoro::Task<> setConversationMuted(QString channelId, bool muted);
    QCoro::Task<> setConversationFavorite(QString channelId, bool favorite);
    QCoro::Task<> markRead(QString channelId, QString lastReadMessageId) override;
    QCoro::Task<bool> markUnread(QString channelId, QString lastReadMessageId);
    QCoro::Task<std::optional<Conversation>> noteToSelf();
    Q_INVOKABLE bool supportsMeetingLink(const QString &channelId) const;
    QCoro::Task<std::optional<QString>> fetchMyChannelRole(QString channelId);
    QCoro::Task<std::optional<bool>> fetchReadOnly(QString channelId);

    // Messages.
    QCoro::Task<QList<ChatMessage>> fetchMessages(QString channelId) override;
    QCoro::Task<ChatMessage> sendMessage(QString channelId, QString clientId, std::optional<MessageQuote> replyTo,
        QString text, QList<MessageAttachment> attachments = {},
        MessagePriority priority = MessagePriority::standard) override;
    QCoro::Task<ChatMessage> forwardMessage(QString messageId, QString targetChannelId, QString comment) override;
    QCoro::Task<ChatMessage> editMessage(QString messageId, QString text) override;
    QCoro::Task<> deleteMessage(QString messageId) override;
    QCoro::Task<> addReaction(QString messageId, QString emoji) override;
    QCoro::Task<> removeReaction(QString messageId, QString emoji) override;
    QCoro::Task<QHash<QString, QList<Reaction>>> fetchReactions(QString channelId, QStringList messageIds);
    QCoro::Task<QList<ReactionDetail>> reactionDetails(QString messageId);
    QCoro::Task<> pinMessage(QString messageId);
    QCoro::Task<> unpinMessage(QString messageId);
    QCoro::Task<bool> hidePinForSelf(QString messageId);
    QCoro::Task<QStringList> fetchPinnedMessageIds(QString channelId);
    QCoro::Task<> saveMessage(QString messageId);
    QCoro::Task<> unsaveMessage(QString messageId);
    QCoro::Task<QList<SavedMessage>> fetchSavedMessages();
    QCoro::Task<std::optional<ReadReceipts>> fetchReadBy(QString messageId);
    QCoro::Task<bool> setReminder(QString channelId, QString messageId, QDateTime at);
    QCoro::Task<bool> clearReminder(QString channelId, QString messageId);
    QCoro::Task<QSet<QString>> fetchUpcomingReminders();
    // The attachment's bytes, through the cache; nothing when they cannot be had or are larger
    // than the cache could keep.
    QCoro::Task<std::optional<QByteArray>> attachmentContent(QString messageId, QString fileRef);

    // Threads, polls, scheduled messages and drafts.
    QCoro::Task<QList<ChatMessage>> fetchThread(QString channelId, QString rootId);
    QCoro::Task<ChatMessage> replyInThread(QString channelId, QString rootId, QString idempotencyKey, QString text);
    QCoro::Task<ChatThread> renameThread(QString channelId, QString rootId, QString name);
    QCoro::Task<ChatThread> setThreadNotification(QString channelId, QString rootId, ThreadNotificationLevel level);
    QCoro::Task<QList<ChatThread>> recentThreads(QString channelId);
    QCoro::Task<QList<ChatThread>> subscribedThreads();
    QCoro::Task<std::optional<QList<Poll>>> fetchPolls(QString channelId);
    QCoro::Task<bool> createPoll(QString channelId, QString question, QStringList options);
    QCoro::Task<bool> votePoll(QString pollId, QStringList optionIds);
    QCoro::Task<bool> unvotePoll(QString pollId);
    QCoro::Task<std::optional<Poll>> closePoll(QString pollId);
    QCoro::Task<bool> deletePoll(QString pollId);
    // Failures give an empty list, for callers that have nowhere to show them.
    QCoro::Task<QList<ScheduledMessage>> fetchScheduledMessages();
    // The same read, failing with ApiFailure: "none scheduled" is never shown for "unknown".
    QCoro::Task<QList<ScheduledMessage>> fetchScheduledMessagesOrFail();
    QCoro::Task<bool> scheduleMessage(QString channelId, QString text, QDateTime at);
    QCoro::Task<bool> editScheduledMessage(QString scheduledId, QString text);
    QCoro::Task<bool> cancelScheduledMessage(QString scheduledId);
    QCoro::Task<std::optional<QString>> fetchDraft(QString channelId);
    QCoro::Task<> saveDraft(QString channelId, QString text);
    QCoro::Task<> deleteDraft(QString channelId);
    QCoro::Task<std::optional<QList<ChatDraft>>> myDrafts();
    static constexpr qsizetype kDraftLimit = 8000;

    // Emojis, slash commands, mentions, shared items and members.
    QCoro::Task<QList<CustomEmoji>> customEmojis();
    QCoro::Task<std::optional<CustomEmoji>> createCustomEmoji(QString shortcode, QString fileRef);
    QCoro::Task<bool> deleteCustomEmoji(QString emojiId);
    QCoro::Task<QList<SlashCommand>> slashCommands(QString channelId);
    QCoro::Task<std::optional<SlashCommandOutcome>> executeSlashCommand(QString channelId, QString input);
    QCoro::Task<QList<MentionSuggestion>> fetchMentionCandidates(QString channelId, int limit, QString search);
    QCoro::Task<std::optional<QList<SharedItem>>> fetchSharedItems(QString channelId);
    QCoro::Task<QList<Person>> fetchMembers(QString channelId);
    QCoro::Task<std::optional<QList<ChannelMember>>> fetchChannelMembers(QString channelId);

    // Meeting access, lobby and invitations.
    QCoro::Task<std::optional<MeetingAccess>> fetchMeetingAccess(QString channelId);
    QCoro::Task<bool> revokeMeetingAccess(QString channelId);
    QCoro::Task<std::optional<ChannelMembership>> joinMeetingByNumber(QString number, QString passcode);
    QCoro::Task<bool> syncMeetingInvitees(
        QStringList add, QStringList addEmails, QString number, QString passcode, QStringList remove);
    QCoro::Task<QList<Person>> fetchLobby(QString channelId);
    // Both with one read each: a channel without a lobby tells its waiting people through the
    // members it lists. Either part is empty when its read fails.
    QCoro::Task<LobbyAndMembers> fetchLobbyAndMembers(QString channelId);
    QCoro::Task<bool> admitFromLobby(QString channelId, QString userId);
    QCoro::Task<bool> denyFromLobby(QString channelId, QString userId);
    QCoro::Task<std::optional<int>> admitAllFromLobby(QString channelId);
    QCoro::Task<QList<Person>> fetchGuests(QString channelId);
    QCoro::Task<std::optional<qint64>> fetchDefaultPermissions(QString channelId);
    QCoro::Task<bool> setAttendeeRights(QString channelId, AttendeeRights rights);
    // The same write, telling a refusal from a service that could not be reached.
    QCoro::Task<AttendeeRightsWrite> writeAttendeeRights(QString channelId, AttendeeRights rights);
    QCoro::Task<std::optional<MeetingEntryPolicy>> fetchEntryPolicy(QString channelId);
    QCoro::Task<MeetingEntryPolicyWrite> setEntryPolicy(QString channelId, MeetingEntryPolicy policy);
    // Outer absent: the read failed; inner absent: an unknown value.
    QCoro::Task<std::optional<std::optional<MeetingGuestChat>>> fetchGuestChat(QString channelId);
    QCoro::Task<bool> setGuestChat(QString channelId, MeetingGuestChat value);
    QCoro::Task<std::optional<bool>> fetchAskToJoin(QString channelId);
    QCoro::Task<bool> setAskToJoin(QString channelId, bool on);
    QCoro::Task<std::optional<ChannelMembership>> acceptInviteLink(QString code);
    QCoro::Task<std::optional<ChannelMembership>> acceptEmailInvitation(QString token);

    // Resynchronisation: every conversation, 100 cursors per request, in the given order.
    QCoro::Task<SyncDelta> sync(SyncCursors cursors);
    QCoro::Task<qint64> seedCursor(QString channelId);
    static constexpr qsizetype kResyncBatch = 100;

    // The new mask of the attendees' default rights, from the current one.
    static qint64 attendeeRightsMask(qint64 current, const AttendeeRights &rights);

signals:
    // The member's downloads were forgotten (sign-out); what was made of them goes too.
    void memberCachesCleared();

private:
    // After an await: the repository went with its container while the request was on its way.
    static void throwIfGone(const LifetimeGuard &guard);
    QCoro::Task<QList<ChatMessage>> fetchPage(QString channelId, QueryParams query);
    // A list of messages under "messages" at `path`, with their authors resolved.
    QCoro::Task<QList<ChatMessage>> messagesAt(QString path, QueryParams query, bool withQuotes);
    // The "room" object of a channel's capabilities, or nothing when it could not be read.
    QCoro::Task<std::optional<QJsonObject>> roomCapabilities(QString channelId);
    chat::ChatReader reader() const;
    QCoro::Task<> resoudre(QStringList ids);
    QCoro::Task<QList<QJsonObject>> tousLesMembres(QString channelId);
    QCoro::Task<QHash<QString, int>> nonLus();
    QCoro::Task<QList<Person>> peopleOf(QStringList ids);
    // The channel's members, or only those held back; none when the members cannot be read.
    QCoro::Task<QList<Person>> membersOf(QString channelId, bool heldBack);
    static QStringList idsOfMembers(const QList<QJsonObject> &members, bool heldOnly);
    // The lobby's list; none when it could not be read (`noLobby` when the channel has none).
    QCoro::Task<std::optional<QList<QJsonObject>>> lobbyEntries(QString channelId, bool *noLobby);
    QCoro::Task<QList<Person>> waitingIn(QList<QJsonObject> entries);
    QCoro::Task<ChatMessage> messageWithAuthors(QJsonObject answer);
    QCoro::Task<std::optional<ChannelMembership>> membership(QString path);
    QCoro::Task<QList<ChatThread>> threads(QString path);
    QCoro::Task<QJsonObject> meetingSettings(QString channelId);
    QCoro::Task<bool> patchMeetingSettings(QString channelId, QJsonObject body);

    ApiClient &m_client;
    UserIdSource m_myUserId;
    DirectoryCache *m_directory;
    QSet<QString> m_namedChannels;
    AttachmentCache m_attachments;
    QHash<QString, QString> m_lastRead;
};

// The number and link code of the channel's meeting, both empty when it has none or the read
// fails (a call options menu then says there is no link).
QCoro::Task<std::pair<QString, QString>> meetingNumberAndCode(RemoteChatRepository &repository, QString channelId);

// Whether the member may not write in a read-only channel: unknown (absent) when either read
// gives nothing; owners and administrators still write.
QCoro::Task<std::optional<bool>> lectureSeulePourMoi(RemoteChatRepository &repository, QString channelId);

} // namespace vesk
