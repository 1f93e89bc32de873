/*
 * Carries out what the chat screens ask of the current ChatCubit and reports awaited results
 * through signals. setCubit ties the object to one holder; from then on each of its state changes
 * runs followSelection, which refreshes the lobby and the copy of the open conversation and emits
 * only for what differs. The awaited operations run as coroutines that take their arguments by
 * value and look at a LifetimeGuard before they emit, since this object may be gone when the
 * answer comes.
 */
#include "features/chat/presentation/page/chat_screen_actions.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/directory_cache.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QGuiApplication>

namespace vesk {

ChatScreenActions::ChatScreenActions(QObject *parent) : QObject(parent) { }

void ChatScreenActions::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    // Without this the previous holder would go on driving followSelection after the switch.
    QObject::disconnect(m_stateConnection);
    m_cubit = cubit;
    m_repository = cubit ? cubit->remoteRepository() : nullptr;
    if (cubit)
        m_stateConnection = connect(cubit, &CubitBase::stateChanged, this, &ChatScreenActions::followSelection);
    // Runs before cubitChanged, so that whoever handles that signal already reads the new holder's
    // selection and lobby.
    followSelection();
    emit cubitChanged();
}

void ChatScreenActions::followLobby()
{
    const QList<Person> waiting = m_cubit ? m_cubit->state().lobbyOuvert() : QList<Person>();
    if (waiting == m_lobby)
        return;
    m_lobby = waiting;
    emit lobbyChanged();
}

void ChatScreenActions::followSelection()
{
    // Stands ahead of the early return below, so the lobby is compared even when the selected
    // record has not changed. When both change, lobbyChanged goes out while selected() still gives
    // the old record.
    followLobby();
    const std::optional<Conversation> next = m_cubit ? m_cubit->state().selected() : std::nullopt;
    if (next == m_selected)
        return;
    // Compares ids, not records: going from "a" to "b" or from none to "a" counts as opened, while
    // a change within "a" only leads to selectedChanged.
    const bool opened = next && (!m_selected || m_selected->id != next->id);
    // Stored before loadThread: a state published from inside that call runs this method again,
    // which must find the new id here or it would load the thread a second time.
    m_selected = next;
    // A conversation opened after the first load brings its messages (the load itself brings
    // those of the conversation it opens on).
    if (opened && m_cubit->state().status != ChatStatus::Loading)
        m_cubit->loadThread(next->id);
    emit selectedChanged();
}

Conversation ChatScreenActions::conversation(const QString &id) const
{
    if (m_cubit) {
        for (const Conversation &c : m_cubit->state().conversations) {
            if (c.id == id)
                return c;
        }
    }
    return Conversation();
}

void ChatScreenActions::scheduleLater(const QString &text)
{
    // The values are passed as parameters because a coroutine copies those into its frame;
    // captures would die with the temporary lambda at its first suspension.
    [](ChatScreenActions *self, QPointer<ChatCubit> cubit, QString text) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        bool accepted = false;
        // Without a holder `accepted` stays false and the signal still goes out, with the text, so
        // the caller gets an answer.
        if (cubit)
            accepted = co_await cubit->scheduleMessage(text, QDateTime::currentDateTime().addSecs(3600));
        if (guard.alive())
            emit self->scheduled(accepted, text);
    }(this, m_cubit, text);
}

void ChatScreenActions::createConversation(const QVariantList &people, const QVariant &groupName)
{
    QList<Person> chosen;
    for (const QVariant &value : people) {
        if (value.canConvert<Person>())
            chosen.append(value.value<Person>());
    }
    // No signal follows in this case, nor when the creation below yields no id.
    if (chosen.isEmpty() || !m_cubit)
        return;
    // Only a null or invalid value means no name; an empty string is passed on as a name.
    const std::optional<QString> name
        = groupName.isNull() || !groupName.isValid() ? std::nullopt : std::optional<QString>(groupName.toString());
    [](ChatScreenActions *self, QPointer<ChatCubit> cubit, QList<Person> chosen,
        std::optional<QString> name) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const std::optional<QString> id = co_await cubit->createConversation(chosen, name);
        if (guard.alive() && id && !id->isEmpty())
            emit self->conversationCreated(*id);
    }(this, m_cubit, chosen, name);
}

void ChatScreenActions::openNoteToSelf()
{
    if (!m_cubit)
        return;
    // A QCoro task starts at once, so the check above still holds when `cubit` is first used.
    [](ChatScreenActions *self, QPointer<ChatCubit> cubit) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const std::optional<QString> id = co_await cubit->openNoteToSelf();
        if (guard.alive() && id && !id->isEmpty())
            emit self->noteToSelfOpened(*id);
    }(this, m_cubit);
}

void ChatScreenActions::leave(const QString &conversationId)
{
    if (!m_cubit)
        return;
    // Read before the wait, as the selection may have changed by the time leaving is done.
    const bool wasSelected = m_cubit->state().selectedId == conversationId;
    [](ChatScreenActions *self, QPointer<ChatCubit> cubit, QString id, bool wasSelected) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        co_await cubit->leave(id);
        if (guard.alive())
            emit self->left(id, wasSelected);
    }(this, m_cubit, conversationId, wasSelected);
}

void ChatScreenActions::admit(const QString &userId)
{
    if (m_cubit)
        m_cubit->admettre(userId);
}

void ChatScreenActions::searchPeople(const QString &query)
{
    DirectoryCache *directory = m_repository ? m_repository->directory() : nullptr;
    if (!directory) {
        // Answers during the call itself, so a screen waiting for peopleFound is not left hanging.
        emit peopleFound(query, {});
        return;
    }
    [](ChatScreenActions *self, QPointer<DirectoryCache> directory, QString query) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const QList<Person> found = co_await directory->search(query);
        if (!guard.alive())
            co_return;
        QVariantList people;
        for (const Person &person : found)
            people.append(QVariant::fromValue(person));
        // An earlier search is not cancelled by a later one, so answers can come out of order; the
        // query lets the receiver tell which one this is.
        emit self->peopleFound(query, people);
    }(this, directory, query);
}

void ChatScreenActions::fetchMeetingAccess(const QString &channelId)
{
    if (!m_repository) {
        emit meetingAccess(channelId, QString(), QString());
        return;
    }
    [](ChatScreenActions *self, QPointer<RemoteChatRepository> repository, QString id) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const auto [number, code] = co_await meetingNumberAndCode(*repository, id);
        if (guard.alive())
            emit self->meetingAccess(id, number, code);
    }(this, m_repository, channelId);
}

bool ChatScreenActions::supportsMeetingLink(const QString &channelId) const
{
    return m_repository && m_repository->supportsMeetingLink(channelId);
}

void ChatScreenActions::copyText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace vesk
