#pragma once

#include "core/state/cubit.h"
#include "features/chat/application/chat_list_models.h"
#include "features/chat/application/chat_state.h"
#include "features/chat/data/chat_data_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace vesk {

class ChatRepository;
class ChatStore;
class RemoteChatRepository;
class SendQueue;
class StompVeskEventStream;
class VeskEventStream;
struct SendOutcome;
struct VeskEvent;

// What one forward came to once the service answered each copy.
struct ForwardReport {
    bool notYetSent = false; // refused: the message itself is still on its way, or failed
    int attempted = 0; // conversations a copy was queued for
    int reached = 0; // of those, the copies the service took
    std::optional<QString> failure; // the service's word on the first copy it refused
};

// The chat state holder: one `ChatState` published whole on every change, the operations of the
// chat screens, and the live upkeep of the process's chat store (events of the watched
// conversation and of the member's queues, send outcomes, resynchronisation after a break).
// Several may live at once over the same store, send queue and event stream.
class ChatCubit : public Cubit<ChatState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made through AppScope.createChatCubit")
    Q_PROPERTY(vesk::ChatState state READ state NOTIFY stateChanged)
    Q_PROPERTY(vesk::ConversationListModel *conversations READ conversationModel CONSTANT)
    Q_PROPERTY(vesk::MessageListModel *messages READ messageModel CONSTANT)
    Q_PROPERTY(vesk::MessageListModel *pinnedMessages READ pinnedModel CONSTANT)
    Q_PROPERTY(bool remindersDisponibles READ remindersDisponibles CONSTANT)
public:
    struct Options {
        VeskEventStream *eventStream = nullptr;
        std::optional<QString> initialSelection;
        std::optional<Person> me;
        // Asks the presence registry to follow these people (not awaited).
        std::function<void(QStringList)> watchPresence;
        SendQueue *sendQueue = nullptr;
    };
    // Timings, shortened by tests.
    struct Timings {
        std::chrono::milliseconds typingShown{5000};
        std::chrono::milliseconds typingSpacing{2000};
        std::chrono::milliseconds draftSave{2000};
    };

    ChatCubit(std::optional<QString> myUserId, ChatRepository *repository, Options options, QObject *parent = nullptr);
    ~ChatCubit() override;

    ConversationListModel *conversationModel() { return &m_conversationModel; }
    MessageListModel *messageModel() { return &m_messageModel; }
    MessageListModel *pinnedModel() { return &m_pinnedModel; }
    const std::shared_ptr<ChatStore> &store() const { return m_store; }
    void setTimings(Timings timings) { m_timings = timings; }

    // Loading and selection.
    QCoro::Task<> load();
    Q_INVOKABLE void reload() { load(); }
    void select(const std::optional<QString> &conversationId);
    Q_INVOKABLE void select(const QString &conversationId);
    Q_INVOKABLE void clearSelection() { select(std::optional<QString>()); }
    QCoro::Task<> loadThread(QString conversationId);
    // Ends the holder: subscriptions and timers stop, drafts still waiting are saved.
    void close() override;

    // Sending.
    void sendMessage(const QString &text, const std::optional<MessageQuote> &replyTo,
        const QList<MessageAttachment> &attachments = {}, const QStringList &mentions = {},
        MessagePriority priority = MessagePriority::standard);
    // For the composer: `replyToId` names a message of the open conversation ("" for none).
    Q_INVOKABLE void send(
        const QString &text, const QString &replyToId = {}, int priority = 0, const QStringList &mentions = {});
    Q_INVOKABLE void resendMessage(const QString &messageId);
    Q_INVOKABLE int forwardMessage(const QString &messageId, const QString &comment, const QStringList &targets);
    // As `forwardMessage`, then waits for the service's answer to each copy (at most `patience`).
    QCoro::Task<ForwardReport> forwardAndReport(QString messageId, QString comment, QStringList targets,
        std::chrono::milliseconds patience = std::chrono::seconds(90));
    QCoro::Task<bool> scheduleMessage(QString text, QDateTime at);
    QCoro::Task<std::optional<SlashCommandOutcome>> runSlashCommand(
        QString input, std::optional<MessageQuote> replyTo = std::nullopt);
    QCoro::Task<std::optional<QString>> createConversation(
        QList<Person> people, std::optional<QString> groupName = std::nullopt);
    QCoro::Task<std::optional<QString>> openNoteToSelf();

    // Message operations (optimistic, undone when the service refuses).
    Q_INVOKABLE void toggleSavedMessage(const QString &messageId);
    Q_INVOKABLE void togglePinnedMessage(const QString &messageId);
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    Q_INVOKABLE void editMessage(const QString &messageId, const QString &text);
    Q_INVOKABLE void addReaction(const QString &messageId, const QString &emoji);
    QCoro::Task<bool> setReminder(QString messageId, QDateTime at);
    QCoro::Task<bool> clearReminder(QString messageId);
    QCoro::Task<bool> hidePinForSelf(QString messageId);

    // Relays: no state change.
    QCoro::Task<std::optional<ReadReceipts>> readBy(QString messageId);
    QCoro::Task<std::optional<QList<Poll>>> polls(QString conversationId);
    QCoro::Task<bool> createPoll(QString conversationId, QString question, QStringList options);
    QCoro::Task<bool> votePoll(QString pollId, QStringList optionIds);
    QCoro::Task<bool> unvotePoll(QString pollId);
    QCoro::Task<bool> closePoll(QString pollId);
    QCoro::Task<bool> deletePoll(QString pollId);
    QCoro::Task<QList<ScheduledMessage>> scheduledMessages();
    QCoro::Task<bool> cancelScheduledMessage(QString scheduledId);
    QCoro::Task<bool> updateScheduledMessage(QString scheduledId, QString body);
    QCoro::Task<QList<SlashCommand>> slashCommands();
    QCoro::Task<std::optional<QList<SharedItem>>> sharedItems(QString conversationId);
    bool remindersDisponibles() const { return m_repository != nullptr; }
    // The service repository when the holder runs against the service, else null.
    RemoteChatRepository *remoteRepository() const { return m_remote; }
    // The signed-in member's id ("" when unknown).
    const QString &myUserId() const { return m_myUserId; }

    // Conversation rail.
    Q_INVOKABLE void setScope(int scope);
    Q_INVOKABLE void search(const QString &text);
    Q_INVOKABLE void toggleUnreadOnly();
    Q_INVOKABLE void togglePinnedSection();
    Q_INVOKABLE void toggleRecentSection();
    Q_INVOKABLE void toggleHiddenSection();
    Q_INVOKABLE void togglePinned(const QString &conversationId);
    Q_INVOKABLE void toggleMuted(const QString &conversationId);
    Q_INVOKABLE void toggleUnread(const QString &conversationId);
    Q_INVOKABLE void hide(const QString &conversationId);
    Q_INVOKABLE void unhide(const QString &conversationId);
    QCoro::Task<> leave(QString conversationId);
    Q_INVOKABLE void leaveConversation(const QString &conversationId) { leave(conversationId); }
    QCoro::Task<bool> admettre(QString userId);

    // Live: the composer's typing signal and draft, and the catch-up after a break.
    Q_INVOKABLE void signalerSaisie(const QString &conversationId);
    Q_INVOKABLE void noterBrouillon(const QString &conversationId, const QString &text);
    QCoro::Task<> synchroniser();
    bool resyncRunning() const { return m_resyncRunning; }
    std::optional<qint64> resyncCursor(const QString &conversationId) const;

private:
    using MessageChange = std::function<std::optional<ChatMessage>(const ChatMessage &current)>;

    void publish(const std::function<void(ChatState &)> &change);
    void emitThread(const QString &conversationId);
    void emitConversations();
    void refreshModels();
    std::optional<ChatMessage> findMessage(const QString &conversationId, const QString &messageId);
    // The open conversation and its message of that id, while the holder is open.
    struct SelectedMessage {
        std::optional<QString> conversationId;
        std::optional<ChatMessage> message;
    };
    SelectedMessage selectedMessage(const QString &messageId);
    void setFailure(ChatRequest request, const ApiFailure &failure);
    void setFailure(ChatRequest request, std::optional<ApiFailureKind> kind, const std::optional<QString> &message);
    // A request of this kind succeeded: the failure it left shown goes.
    void settleFailure(ChatRequest request);

    // Loading.
    QCoro::Task<std::optional<QList<SavedMessage>>> enregistresDuService();
    QCoro::Task<> releverLesRappels();
    QCoro::Task<QList<ChatMessage>> withLocalMarks(QString conversationId, QList<ChatMessage> messages);
    void suivrePresences(const QList<Conversation> &conversations);
    void pousserCurseur(const QString &conversationId);
    QCoro::Task<> chargerBrouillon(QString conversationId);
    QCoro::Task<> completerLesMembres(QString conversationId);
    // The service lists members in its own order, me among them; a one-to-one conversation's
    // avatar is its first participant, so the others come first and I come last.
    QList<Person> othersFirst(QList<Person> members) const;
    void prendreLesMembres(const QString &conversationId, const QList<Person> &members);
    QCoro::Task<> releverLeLobby(QString conversationId);
    QCoro::Task<> releverLeLobbyEtLesMembres(QString conversationId);
    void prendreLeLobby(const QString &conversationId, const QList<Person> &waiting, quint64 writesBefore);
    QCoro::Task<> prevoirLeBlocage(QString conversationId);
    QCoro::Task<QList<ChatMessage>> avecReactions(QString conversationId, QList<ChatMessage> messages);
    QCoro::Task<QList<ChatMessage>> avecEpingles(QString conversationId, QList<ChatMessage> messages);
    void leverLeBlocage(const QString &conversationId);

    // Sending.
    void oublierBrouillon(const QString &conversationId);
    void pousserAuService(const QString &conversationId, const ChatMessage &message);
    void appliquerIssueEnvoi(const SendOutcome &outcome);
    QString previewOf(const QString &text, const QList<MessageAttachment> &attachments) const;
    // Places and queues the copies of a forward; answers each copy's client id with its target.
    QHash<QString, QString> placeForwardCopies(
        const ChatMessage &source, const QString &comment, const QStringList &targets);

    // Optimistic writes: `undo` turns the message as it is by then back, or says nothing to do.
    QCoro::Task<> ecrireAuService(std::function<QCoro::Task<>()> call, std::function<void()> rollback,
        QString conversationId, QSet<int> dejaFait = {});
    void changeMessage(const QString &conversationId, const ChatMessage &next, MessageChange undo,
        std::function<QCoro::Task<>()> call, QSet<int> dejaFait = {});
    void toggleConversationFlag(const QString &conversationId, bool Conversation::*flag,
        QCoro::Task<> (RemoteChatRepository::*call)(QString, bool));
    void retirerLocalement(const QString &conversationId);

    // Live events.
    void appliquerEvenement(const VeskEvent &event);
    void appliquerContenu(const QString &conversationId, const VeskEvent &event, bool replay);
    void appliquerMessage(const QString &conversationId, const VeskEvent &event, bool replay);
    void appliquerEffacement(const QString &conversationId, const VeskEvent &event);
    void appliquerReaction(const QString &conversationId, const VeskEvent &event, bool adding);
    void appliquerEpingle(const QString &conversationId, const VeskEvent &event, bool pinned);
    void appliquerPreferences(const QString &conversationId, const VeskEvent &event);
    void appliquerReglage(const QString &conversationId, const VeskEvent &event);
    void appliquerParticipant(const QString &conversationId, const VeskEvent &event, bool joined);
    void rafraichirApercu(const QString &conversationId, const ChatMessage &message, bool edit);
    QCoro::Task<> rafraichirLesMembres(QString conversationId);
    QCoro::Task<> rechargerLesConversations();
    QCoro::Task<> appliquerDelta(ChannelDelta delta);
    void quelquUnTape(const QString &userId);
    void sauverBrouillon(const QString &conversationId);
    // The text still waiting for its timer, saved at once; nothing when none waits.
    std::optional<QString> garderBrouillon(const QString &conversationId);

    std::shared_ptr<ChatStore> m_store;
    ChatRepository *m_repository;
    RemoteChatRepository *m_remote;
    QPointer<VeskEventStream> m_events;
    QPointer<StompVeskEventStream> m_typingChannel;
    QPointer<SendQueue> m_sendQueue;
    std::function<void(QStringList)> m_watchPresence;
    QString m_myUserId;
    Person m_me;
    std::optional<QString> m_initialSelection;
    Timings m_timings;

    QHash<QString, qint64> m_resyncCursors;
    QHash<QString, qint64> m_liveSequences;
    bool m_resyncRunning = false;
    bool m_resyncAgain = false;
    QHash<QString, QTimer *> m_typingTimers;
    std::optional<QDateTime> m_lastTypingSignal;
    QHash<QString, QString> m_pendingDrafts;
    QHash<QString, QTimer *> m_draftTimers;
    // Reactions as events last left them (conversation -> message|emoji|user -> present), so a
    // replayed event is not counted twice; forgotten when the conversation is loaded again.
    QHash<QString, QHash<QString, bool>> m_reactionMarks;
    // Admissions made here, per conversation: a lobby read that started before one is older
    // than what the screen shows, and is dropped.
    QHash<QString, quint64> m_lobbyWrites;
    // Conversations whose opening asked for their draft and lobby, until their messages come.
    QSet<QString> m_openingReads;
    // Messages whose arrival already moved their conversation's preview and unread flag.
    QSet<QString> m_announced;
    QList<QMetaObject::Connection> m_connections;

    ConversationListModel m_conversationModel;
    MessageListModel m_messageModel;
    MessageListModel m_pinnedModel;
};

} // namespace vesk
