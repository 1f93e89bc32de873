#pragma once

#include "core/state/cubit.h"
#include "features/chat/data/chat_write_block.h"
#include "features/chat/data/message_list_model.h"
#include "features/teams/application/teams_list_models.h"
#include "features/teams/application/teams_state.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace vesk {

class ApiFailure;
class RemoteChatRepository;
class TeamsRepository;

// The teams state holder: the member's teams and channels, the pinned channels, the selected
// channel with its messages (posts and side chat), the rail's view settings, and every team,
// channel, post and reaction operation. Without repositories it works on local data that starts
// empty. It has no live subscription: it reloads its snapshot after membership and team changes.
class TeamsCubit : public Cubit<TeamsState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made through AppScope.createTeamsCubit")
    Q_PROPERTY(vesk::TeamsState state READ state NOTIFY stateChanged)
    Q_PROPERTY(vesk::TeamListModel *teams READ teamModel CONSTANT)
    Q_PROPERTY(vesk::PinnedChannelListModel *pinnedChannels READ pinnedModel CONSTANT)
    Q_PROPERTY(vesk::MessageListModel *posts READ postModel CONSTANT)
    Q_PROPERTY(QString failureMessage READ failureText NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // -1 while the selected channel can be written in; else a ChatWriteBlock value.
    Q_PROPERTY(int writeBlock READ writeBlockValue NOTIFY stateChanged)
    Q_PROPERTY(QString myUserId READ myUserIdText CONSTANT)
    Q_PROPERTY(bool isRemote READ isRemote CONSTANT)
    // The first load has answered (at once without a teams repository).
    Q_PROPERTY(bool firstLoadAnswered READ firstLoadAnswered NOTIFY stateChanged)
public:
    TeamsCubit(std::optional<QString> initialChannelId, RemoteChatRepository *chat, std::optional<Person> me,
        TeamsRepository *teams, bool sideChatOpen, QObject *parent = nullptr);

    TeamListModel *teamModel() { return &m_teamModel; }
    PinnedChannelListModel *pinnedModel() { return &m_pinnedModel; }
    MessageListModel *postModel() { return &m_postModel; }

    std::optional<QString> failureMessage() const { return m_failed ? m_failureMessage : std::nullopt; }
    QString failureText() const { return failureMessage().value_or(QString()); }
    bool failed() const { return m_failed; }
    std::optional<ChatWriteBlock> writeBlock() const { return m_writeBlock; }
    int writeBlockValue() const { return m_writeBlock ? int(*m_writeBlock) : -1; }
    std::optional<QString> myUserId() const { return m_myUserId; }
    QString myUserIdText() const { return m_myUserId.value_or(QString()); }
    bool isRemote() const { return m_teams != nullptr; }
    RemoteChatRepository *chatRepository() const { return m_chat; }
    bool firstLoadAnswered() const { return m_teams == nullptr || m_firstLoadAnswered; }

    // Loading and navigation.
    QCoro::Task<> load();
    Q_INVOKABLE void reload() { load(); }
    std::optional<QString> openTeam(const QString &teamId);
    Q_INVOKABLE QString openTeamChannel(const QString &teamId) { return openTeam(teamId).value_or(QString()); }
    void selectChannel(const std::optional<QString> &channelId);
    Q_INVOKABLE void selectChannel(const QString &channelId)
    {
        selectChannel(channelId.isEmpty() ? std::nullopt : std::optional<QString>(channelId));
    }

    // View settings.
    Q_INVOKABLE void toggleCollapsed(const QString &id);
    Q_INVOKABLE void toggleChannelHidden(const QString &channelId);
    Q_INVOKABLE void setUnreadOnly(bool value);
    Q_INVOKABLE void setShowHidden(bool value);
    Q_INVOKABLE void setSideChatOpen(bool value);
    Q_INVOKABLE void toggleSideChat() { setSideChatOpen(!state().sideChatOpen); }
    Q_INVOKABLE void selectTab(int index);

    // What the member may do in a channel, from the chat service; nothing without it.
    QCoro::Task<std::optional<QString>> channelRole(QString channelId);
    QCoro::Task<std::optional<QList<ChannelMember>>> channelMembers(QString channelId);

    // Teams and channels.
    QCoro::Task<std::optional<QString>> createTeam(QString name);
    QCoro::Task<bool> renameTeam(QString teamId, QString name);
    QCoro::Task<bool> archiveTeam(QString teamId);
    QCoro::Task<std::optional<int>> deleteTeam(QString teamId);
    QCoro::Task<int> addMembers(QString teamId, QList<Person> people);
    QCoro::Task<bool> removeMember(QString teamId, QString userId);
    QCoro::Task<bool> leaveTeam(QString teamId);
    QCoro::Task<std::optional<QString>> addChannel(QString teamId, QString description, ChannelLayout layout,
        QString name, ChannelPrivacy privacy, bool sharedWithTeam);
    QCoro::Task<bool> joinChannel(QString channelId);
    QCoro::Task<QList<Channel>> joinableChannels();
    QCoro::Task<> togglePinnedChannel(QString channelId);
    Q_INVOKABLE void togglePinned(const QString &channelId) { togglePinnedChannel(channelId); }
    ChannelNotifications notificationsOf(const QString &channelId) const;
    QCoro::Task<> setChannelNotifications(QString channelId, ChannelNotifications mode);

    // Posts, side chat and reactions.
    QCoro::Task<> sendSideChatMessage(QString text, std::optional<MessageQuote> replyTo = std::nullopt);
    Q_INVOKABLE void send(const QString &text) { sendSideChatMessage(text); }
    QCoro::Task<> replyToPost(ChatMessage message, QString text);
    QCoro::Task<> toggleReaction(QString messageId, QString emoji);
    Q_INVOKABLE void react(const QString &messageId, const QString &emoji) { toggleReaction(messageId, emoji); }

    // The first channel of `teams` with that id (pinned entries are not searched).
    std::optional<Channel> channel(const QString &channelId) const;

private:
    void publish(TeamsState next);
    // Publishes the state with one field set (nothing when it holds that value already).
    template<typename V>
    void change(V TeamsState::*field, V value)
    {
        TeamsState next = state();
        next.*field = std::move(value);
        publish(std::move(next));
    }
    // The answer of `request`, or nothing after a refusal, which is reported.
    template<typename T>
    QCoro::Task<std::optional<T>> reported(QCoro::Task<T> request);
    // Awaits a change the state already shows; a refusal undoes it while `stillShown` and is
    // reported either way.
    QCoro::Task<> confirmOrUndo(QCoro::Task<> request, std::function<bool()> stillShown, std::function<void()> undo);
    QCoro::Task<> loadMessages(QString channelId);
    // The messages with the reactions the service holds for them (as they were when it fails).
    QCoro::Task<QList<ChatMessage>> withReactions(QString channelId, QList<ChatMessage> messages);
    QCoro::Task<> foreseeReadOnly(QString channelId);
    void setWriteBlock(std::optional<ChatWriteBlock> block);
    void reportFailure(const ApiFailure &failure);
    void clearFailure();
    void bumpFailureRevision();
    QList<Team> withPinToggled(const QString &channelId) const;
    QList<Team> withNotifications(const QString &channelId, ChannelNotifications mode) const;
    void replaceMessage(const QString &messageId, const std::function<ChatMessage(const ChatMessage &)> &change);
    ChatMessage newMessage(const QString &id, const QString &text, const std::optional<MessageQuote> &replyTo,
        MessageDelivery delivery) const;
    QString nextMessageId();

    RemoteChatRepository *m_chat;
    TeamsRepository *m_teams;
    std::optional<Person> m_me;
    std::optional<QString> m_myUserId;
    bool m_failed = false;
    bool m_firstLoadAnswered = false;
    std::optional<QString> m_failureMessage;
    std::optional<ChatWriteBlock> m_writeBlock;
    std::optional<QString> m_loadedChannel;
    int m_messageCounter = 0;
    int m_teamCounter = 0;
    int m_channelCounter = 0;
    TeamListModel m_teamModel;
    PinnedChannelListModel m_pinnedModel;
    MessageListModel m_postModel;
};

} // namespace vesk
