/*
 * Keeps a plain snapshot of the selected channel and its team for QML, and turns the page's
 * requests into cubit calls. setCubit ties the holder's state signal to follow, which rebuilds the
 * snapshot and emits selectionChanged only when it differs. A team asked for before the first load
 * has answered waits in m_pendingTeam until follow opens it. Meeting access comes back through a
 * signal, not a return value.
 */
#include "features/teams/presentation/teams_screen_actions.h"

#include "features/chat/data/remote_chat_repository.h"
#include "features/teams/application/teams_cubit.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesk {

TeamsScreenActions::TeamsScreenActions(QObject *parent) : QObject(parent), m_rail(this) { }

void TeamsScreenActions::setCubit(TeamsCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    // Without this, later states of the old holder would go on running follow.
    disconnect(m_stateConnection);
    m_cubit = cubit;
    // A team still awaited from the old holder must not open in the new one.
    m_pendingTeam.clear();
    m_rail.setCubit(cubit);
    if (m_cubit)
        m_stateConnection = connect(m_cubit, &CubitBase::stateChanged, this, &TeamsScreenActions::follow);
    emit cubitChanged();
    // Run once by hand, since the new holder may not change state for a while. With a null holder
    // the snapshot falls back to its defaults, which clears the selection.
    follow();
}

void TeamsScreenActions::follow()
{
    if (m_cubit && !m_pendingTeam.isEmpty() && m_cubit->firstLoadAnswered()) {
        // Emptied before the call, so that a follow re-entered through a state change in openTeam
        // finds nothing pending and cannot open the team again.
        const QString teamId = std::exchange(m_pendingTeam, QString());
        m_cubit->openTeam(teamId);
    }
    Selection next;
    if (m_cubit) {
        const TeamsState &state = m_cubit->state();
        if (const auto selection = state.selection()) {
            const auto &[channel, team] = *selection;
            next = Selection{true, team.id, team.name, channel.id, channel.name, channel.isPrivate};
        }
        next.waiting = state.loading && state.teams.isEmpty();
    }
    if (next == m_selection)
        return;
    m_selection = next;
    emit selectionChanged();
}

void TeamsScreenActions::openRequestedTeam(const QString &teamId)
{
    if (!m_cubit || teamId.isEmpty())
        return;
    m_cubit->openTeam(teamId);
    if (!m_cubit->firstLoadAnswered())
        m_pendingTeam = teamId;
}

QStringList TeamsScreenActions::channelTabs(bool french, bool phone, const QStringList &ownTabs) const
{
    QStringList tabs{french ? QStringLiteral("Publications") : QStringLiteral("Posts"),
        french ? QStringLiteral("Fichiers") : QStringLiteral("Files"), QStringLiteral("Notes")};
    if (phone)
        tabs.append(french ? QStringLiteral("Conversation") : QStringLiteral("Chat"));
    tabs.append(ownTabs);
    return tabs;
}

void TeamsScreenActions::reply(const QString &messageId, const QString &text)
{
    if (!m_cubit)
        return;
    for (const ChatMessage &message : m_cubit->state().sideChatMessages) {
        // Only messages held in the state can be quoted; an unknown id sends nothing.
        if (message.id == messageId) {
            m_cubit->replyToPost(message, text);
            return;
        }
    }
}

void TeamsScreenActions::fetchMeetingAccess(const QString &channelId)
{
    RemoteChatRepository *repository = m_cubit ? m_cubit->chatRepository() : nullptr;
    if (!repository) {
        // The signal still answers, before this call returns, so a listener is not left waiting.
        emit meetingAccess(channelId, QString(), QString());
        return;
    }
    // The lambda captures nothing: it is gone after this statement, while its by-value parameters
    // live on in the coroutine frame. `self` turns null if this object is deleted during the wait.
    [](QPointer<TeamsScreenActions> self, QPointer<RemoteChatRepository> chat, QString id) -> QCoro::Task<> {
        const auto [number, code] = co_await meetingNumberAndCode(*chat, id);
        if (self)
            emit self->meetingAccess(id, number, code);
    }(this, repository, channelId);
}

bool TeamsScreenActions::supportsMeetingLink(const QString &channelId) const
{
    RemoteChatRepository *repository = m_cubit ? m_cubit->chatRepository() : nullptr;
    return repository && repository->supportsMeetingLink(channelId);
}

void TeamsScreenActions::copyText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace vesk
