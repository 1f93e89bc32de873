/*
 * Loads the member's teams and the selected channel's messages, and keeps the view settings,
 * failures and write block in step with QML. Each change copies state(), edits the copy and hands
 * it to publish; the stateChanged handler connected in the constructor then refreshes the three
 * list models. Coroutines that touch the object after a co_await hold a LifetimeGuard and read
 * state() afresh, since it may have changed meanwhile. Failures and the write block are members
 * outside TeamsState, so changing them bumps failureRevision to publish a state that differs. The
 * constructor fetches nothing: load() has to be called.
 */
#include "features/teams/application/teams_cubit.h"

#include "core/api/api_failure.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/teams/data/teams_repository.h"

namespace vesk {

TeamsCubit::TeamsCubit(std::optional<QString> initialChannelId, RemoteChatRepository *chat, std::optional<Person> me,
    TeamsRepository *teams, bool sideChatOpen, QObject *parent)
    : Cubit<TeamsState>(
        [&] {
            TeamsState initial;
            initial.selectedChannelId = initialChannelId;
            initial.sideChatOpen = sideChatOpen;
            return initial;
        }(),
        parent),
      m_chat(chat),
      m_teams(teams),
      m_me(std::move(me)),
      m_teamModel(this),
      m_pinnedModel(this),
      m_postModel(this)
{
    // An empty id counts as no id, so leaveTeam never asks the service to remove a user without
    // one.
    if (m_me && !m_me->id.isEmpty())
        m_myUserId = m_me->id;
    // The models follow every published state.
    connect(this, &CubitBase::stateChanged, this, [this] {
        m_teamModel.apply(TeamRow::of(state()));
        QList<Team> pinned;
        QSet<QString> keys;
        for (const Team &entry : state().pinnedChannelsTeams) {
            // Entries with the same team and first channel collapse into the first one: of
            // "t1/c1", "t1/c2", "t1/c1" two remain. An entry without channels gets the key "t1/",
            // as value(0) then gives a default Channel.
            const QString key = entry.id + QLatin1Char('/') + entry.channels.value(0).id;
            if (!keys.contains(key)) {
                keys.insert(key);
                pinned.append(entry);
            }
        }
        m_pinnedModel.apply(pinned);
        m_postModel.show(state().sideChatMessages);
    });
}

void TeamsCubit::publish(TeamsState next)
{
    // Extra tabs are not kept across changes.
    next.channelTabs.clear();
    emitState(std::move(next));
}

std::optional<Channel> TeamsCubit::channel(const QString &channelId) const
{
    for (const Team &team : state().teams) {
        for (const Channel &candidate : team.channels) {
            if (candidate.id == channelId)
                return candidate;
        }
    }
    return std::nullopt;
}

// ---- Loading and selection ---------------------------------------------------------------

QCoro::Task<> TeamsCubit::load()
{
    const LifetimeGuard guard(this);
    if (!guard.alive())
        co_return;
    if (m_teams) {
        // The loading flag is raised only while there are no teams, so a reload leaves the current
        // list on screen.
        if (state().teams.isEmpty()) {
            TeamsState next = state();
            next.loading = true;
            publish(next);
        }
        std::optional<ApiFailure> failure;
        try {
            const TeamsSnapshot snapshot = co_await m_teams->fetchSnapshot();
            if (!guard.alive())
                co_return;
            // Taken again after the await: a selection or view setting changed during the fetch
            // stays, and just the teams and pins are replaced.
            TeamsState next = state();
            next.teams = snapshot.teams;
            next.pinnedChannelsTeams = pinnedFrom(snapshot.teams, snapshot.favoriteChannelIds);
            publish(next);
            clearFailure();
        } catch (const ApiFailure &caught) {
            failure = caught;
        }
        if (!guard.alive())
            co_return;
        // Set after a refusal too, and before the publishes below, so that their stateChanged
        // handlers already read it as true.
        m_firstLoadAnswered = true;
        if (failure)
            reportFailure(*failure);
        TeamsState next = state();
        next.loading = false;
        publish(next);
    }
    // A reload does not fetch the posts of a channel already loaded. When their fetch failed,
    // m_loadedChannel does not name the channel, so the next load() tries again.
    const std::optional<QString> selected = state().selectedChannelId;
    if (selected && selected != m_loadedChannel)
        co_await loadMessages(*selected);
}

std::optional<QString> TeamsCubit::openTeam(const QString &teamId)
{
    for (const Team &team : state().teams) {
        if (team.id != teamId)
            continue;
        const QList<Channel> visible = state().visibleChannelsOf(team);
        if (visible.isEmpty())
            return std::nullopt;
        if (state().isCollapsed(teamId))
            toggleCollapsed(teamId);
        // `team` refers into the state that toggleCollapsed may just have replaced; from here on
        // only the separate list `visible` is used, and the return ends the loop.
        selectChannel(std::optional<QString>(visible.constFirst().id));
        return visible.constFirst().id;
    }
    return std::nullopt;
}

void TeamsCubit::selectChannel(const std::optional<QString> &channelId)
{
    if (channelId == state().selectedChannelId)
        return;
    TeamsState next = state();
    next.selectedChannelId = channelId;
    next.selectedTabIndex = 0;
    // Without the chat service the messages exist nowhere else, so they stay.
    if (m_chat)
        next.sideChatMessages.clear();
    publish(next);
    // The block belonged to the channel just left; foreseeReadOnly finds out about the new one
    // once its messages are in.
    setWriteBlock(std::nullopt);
    if (m_chat && channelId) {
        m_loadedChannel.reset();
        loadMessages(*channelId);
    }
}

QCoro::Task<> TeamsCubit::loadMessages(QString channelId)
{
    const LifetimeGuard guard(this);
    if (!m_chat || !guard.alive())
        co_return;
    std::optional<ApiFailure> failure;
    try {
        QList<ChatMessage> messages = co_await m_chat->fetchMessages(channelId);
        // Another channel may have been selected during the fetch; its posts must not be
        // overwritten by this late answer.
        if (!guard.alive() || state().selectedChannelId != channelId)
            co_return;
        messages = co_await withReactions(channelId, messages);
        if (!guard.alive() || state().selectedChannelId != channelId)
            co_return;
        m_loadedChannel = channelId;
        TeamsState next = state();
        next.sideChatMessages = messages;
        publish(next);
        foreseeReadOnly(channelId);
    } catch (const ApiFailure &caught) {
        failure = caught;
    }
    if (failure && guard.alive() && state().selectedChannelId == channelId)
        reportFailure(*failure);
}

// Needs no LifetimeGuard: after the await it touches its own parameters and locals, not the
// object. A message the answer does not mention keeps the reactions it came with.
QCoro::Task<QList<ChatMessage>> TeamsCubit::withReactions(QString channelId, QList<ChatMessage> messages)
{
    QStringList ids;
    for (const ChatMessage &message : std::as_const(messages)) {
        if (!message.id.isEmpty())
            ids.append(message.id);
    }
    try {
        const QHash<QString, QList<Reaction>> reactions = co_await m_chat->fetchReactions(channelId, ids);
        for (ChatMessage &message : messages)
            message.reactions = reactions.value(message.id, message.reactions);
    } catch (const ApiFailure &) {
        // The posts still show, without the reactions of others.
    }
    co_return messages;
}

QCoro::Task<> TeamsCubit::foreseeReadOnly(QString channelId)
{
    const LifetimeGuard guard(this);
    if (!m_chat || !guard.alive())
        co_return;
    const std::optional<bool> readOnly = co_await lectureSeulePourMoi(*m_chat, channelId);
    if (!guard.alive() || !readOnly || state().selectedChannelId != channelId)
        co_return;
    // Lifts a ReadOnly block and no other: a different block, set by a refused send, stays. An
    // empty answer changed nothing above.
    if (*readOnly)
        setWriteBlock(ChatWriteBlock::ReadOnly);
    else if (m_writeBlock == ChatWriteBlock::ReadOnly)
        setWriteBlock(std::nullopt);
}

void TeamsCubit::setWriteBlock(std::optional<ChatWriteBlock> block)
{
    if (block == m_writeBlock)
        return;
    m_writeBlock = block;
    bumpFailureRevision();
}

void TeamsCubit::reportFailure(const ApiFailure &failure)
{
    // Both members are set before the bump, because handlers of stateChanged read them. The same
    // failure twice still gives two revisions, say 4 and then 5.
    m_failed = true;
    m_failureMessage = failure.message();
    bumpFailureRevision();
}

void TeamsCubit::clearFailure()
{
    if (!m_failed && !m_failureMessage)
        return;
    m_failed = false;
    m_failureMessage.reset();
    bumpFailureRevision();
}

void TeamsCubit::bumpFailureRevision()
{
    TeamsState next = state();
    ++next.failureRevision;
    publish(next);
}

// ---- View settings -----------------------------------------------------------------------

namespace {

QSet<QString> toggled(QSet<QString> set, const QString &id)
{
    // remove() returns false when the id was absent, which is the case for inserting it. The set
    // is a copy, so the state's own set is untouched.
    if (!set.remove(id))
        set.insert(id);
    return set;
}

} // namespace

void TeamsCubit::toggleCollapsed(const QString &id)
{
    change(&TeamsState::collapsedIds, toggled(state().collapsedIds, id));
}

void TeamsCubit::toggleChannelHidden(const QString &channelId)
{
    change(&TeamsState::hiddenChannelIds, toggled(state().hiddenChannelIds, channelId));
}

void TeamsCubit::setUnreadOnly(bool value)
{
    change(&TeamsState::unreadOnly, value);
}

void TeamsCubit::setShowHidden(bool value)
{
    change(&TeamsState::showHidden, value);
}

void TeamsCubit::setSideChatOpen(bool value)
{
    change(&TeamsState::sideChatOpen, value);
}

void TeamsCubit::selectTab(int index)
{
    change(&TeamsState::selectedTabIndex, index);
}

QCoro::Task<std::optional<QString>> TeamsCubit::channelRole(QString channelId)
{
    if (!m_chat)
        co_return std::nullopt;
    // A refusal is not caught here: the ApiFailure reaches whoever awaits the role, and nothing is
    // reported in the state.
    co_return co_await m_chat->fetchMyChannelRole(channelId);
}

QCoro::Task<std::optional<QList<ChannelMember>>> TeamsCubit::channelMembers(QString channelId)
{
    if (!m_chat)
        co_return std::nullopt;
    co_return co_await m_chat->fetchChannelMembers(channelId);
}

} // namespace vesk
