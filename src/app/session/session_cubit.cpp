#include "app/session/session_cubit.h"

#include "app/di/presence_registry.h"
#include "core/api/api_failure_text.h"
#include "core/auth/session.h"
#include "features/common/data/custom_status_repository.h"
#include "features/common/data/directory_cache.h"

#include <array>
#include <cmath>

namespace vesk {

std::optional<QDateTime> StatusExpiry::echeance(StatusExpiry::Value expiry, const QDateTime &now)
{
    switch (expiry) {
    case Never: return std::nullopt;
    case OneHour: return now.addSecs(3600);
    case FourHours: return now.addSecs(14400);
    case Today: return QDateTime(now.date().addDays(1), QTime(0, 0));
    case ThisWeek: return QDateTime(now.date().addDays(8 - now.date().dayOfWeek()), QTime(0, 0));
    }
    return std::nullopt;
}

StatusExpiry::Value StatusExpiry::depuis(const std::optional<QDateTime> &end, const QDateTime &now)
{
    using namespace StatusExpiry;
    if (!end)
        return Never;
    Value best = Never;
    qint64 bestDistance = 0;
    for (Value candidate : {OneHour, FourHours, Today, ThisWeek}) {
        const qint64 distance = std::llabs(echeance(candidate, now)->msecsTo(*end));
        if (best == Never || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

QString SessionState::statusSaveFailureText(bool french) const
{
    return statusSaveFailure ? apiFailureText(*statusSaveFailure, french) : QString();
}

SessionState SessionState::sansRacine()
{
    SessionState state;
    state.user.isMe = true;
    state.user.presence = PresenceStatus::Offline;
    return state;
}

SessionState SessionState::deSession(const Session &session)
{
    const auto token = session.token();
    if (!token || token->isExpired() || token->userId.isEmpty())
        return sansRacine();
    SessionState state = sansRacine();
    state.user.id = token->userId;
    state.user.name = token->name.value_or(QString()).trimmed();
    return state;
}

SessionCubit::SessionCubit(
    SessionState initial, PresenceRegistry *presence, CustomStatusRepository *customStatus, QObject *parent)
    : Cubit<SessionState>(initial, parent),
      m_presence(presence),
      m_customStatus(customStatus),
      m_initialPresence(initial.user.presence)
{
    // The member's presence as the service knows it, which every avatar of them shows, is what
    // the session shows too, until the member chooses one.
    if (m_presence)
        connect(m_presence, &PresenceRegistry::changed, this, &SessionCubit::suivrePresenceConnue);
}

void SessionCubit::suivrePresenceConnue()
{
    // A choice on its way decides; what the service knew before it is out of date.
    if (m_declarations > 0 || state().user.id.isEmpty())
        return;
    const std::optional<PresenceStatus> known = m_presence->connue(state().user.id);
    if (!known)
        return;
    if (!m_lastDeclared)
        m_initialPresence = *known;
    if (*known != state().user.presence)
        poser(*known);
}

void SessionCubit::setPresence(int status)
{
    if (status >= int(PresenceStatus::Available) && status <= int(PresenceStatus::OutOfOffice))
        setPresenceStatus(PresenceStatus(status));
}

void SessionCubit::setPresenceStatus(PresenceStatus status)
{
    if (status == state().user.presence)
        return;
    poser(status);
    declarer(status);
}

void SessionCubit::poser(PresenceStatus status)
{
    SessionState next = state();
    next.user.presence = status;
    emitState(next);
}

QCoro::Task<> SessionCubit::declarer(PresenceStatus status)
{
    if (!m_presence)
        co_return;
    const PresenceStatus fallback = m_lastDeclared.value_or(m_initialPresence);
    const LifetimeGuard guard(this);
    ++m_declarations;
    const bool accepted = co_await m_presence->declare(status);
    if (!guard.alive())
        co_return;
    --m_declarations;
    if (accepted)
        m_lastDeclared = status;
    else if (state().user.presence == status)
        poser(fallback);
}

void SessionCubit::setStatusMessage(const QString &text, StatusExpiry::Value expiry)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        clearStatusMessage();
        return;
    }
    SessionState next = state();
    next.statusMessage = trimmed;
    next.statusExpiry = expiry;
    m_statusEnd = StatusExpiry::echeance(expiry, QDateTime::currentDateTime());
    enregistrerStatut(next);
}

void SessionCubit::clearStatusMessage()
{
    // A clearing that failed is still worth sending again, although nothing is shown any more.
    if (!state().hasStatusMessage() && !state().statusSaveFailed)
        return;
    SessionState next = state();
    next.statusMessage.clear();
    next.statusExpiry = StatusExpiry::Never;
    m_statusEnd.reset();
    enregistrerStatut(next);
}

void SessionCubit::retryStatusMessage()
{
    if (!state().statusSaveFailed)
        return;
    // The end chosen with the message stays: a retry half an hour later must not make a
    // one-hour message last longer. A message whose end has passed meanwhile is cleared instead.
    if (m_statusEnd && *m_statusEnd <= QDateTime::currentDateTime()) {
        clearStatusMessage();
        return;
    }
    enregistrerStatut(state());
}

void SessionCubit::enregistrerStatut(SessionState next)
{
    next.statusSaveFailed = false;
    next.statusSaveFailure.reset();
    next.statusSaving = m_customStatus != nullptr;
    emitState(next);
    envoyerStatut(next.hasStatusMessage() ? next.statusMessage : QString(), m_statusEnd);
}

QCoro::Task<> SessionCubit::envoyerStatut(QString message, std::optional<QDateTime> end)
{
    if (!m_customStatus)
        co_return;
    const quint64 request = ++m_statusRequest;
    const LifetimeGuard guard(this);
    std::optional<ApiFailureKind> failure;
    try {
        if (message.isEmpty())
            co_await m_customStatus->clear();
        else
            co_await m_customStatus->set(message, end);
    } catch (const ApiFailure &refused) {
        failure = refused.kind();
    } catch (...) {
        // Whatever went wrong, the message was not saved; nobody awaits this task to hear of it.
        failure = ApiFailureKind::server;
    }
    // Only the latest request speaks: an older one's outcome says nothing of what is shown.
    if (!guard.alive() || request != m_statusRequest)
        co_return;
    SessionState next = state();
    next.statusSaving = false;
    next.statusSaveFailed = failure.has_value();
    next.statusSaveFailure = failure;
    emitState(next);
}

QCoro::Task<> SessionCubit::restaurerStatutPersonnalise()
{
    if (!m_customStatus)
        co_return;
    const LifetimeGuard guard(this);
    const std::optional<CustomStatus> status = co_await m_customStatus->fetchMine();
    // A change the member is saving now is newer than what the service answered.
    if (!guard.alive() || !status || status->statusText.trimmed().isEmpty() || state().hasStatusMessage()
        || state().statusSaving)
        co_return;
    SessionState next = state();
    next.statusMessage = status->statusText;
    next.statusExpiry = StatusExpiry::depuis(status->clearAfter, QDateTime::currentDateTime());
    next.statusSaveFailed = false; // what is shown is now what the service holds
    next.statusSaveFailure.reset();
    m_statusEnd = status->clearAfter;
    emitState(next);
}

QCoro::Task<> SessionCubit::resoudreIdentite(DirectoryCache *directory)
{
    const QString userId = state().user.id;
    if (!directory || userId.isEmpty())
        co_return;
    const LifetimeGuard guard(this);
    const QStringList ids{userId};
    const QHash<QString, Person> known = co_await directory->ensure(ids);
    if (!guard.alive() || !known.contains(userId) || state().user.id != userId)
        co_return;
    identifier(known.value(userId));
}

void SessionCubit::identifier(const Person &person)
{
    if (person.id.isEmpty())
        return;
    SessionState next = state();
    const Person current = next.user;
    next.user = Person{};
    next.user.id = person.id;
    next.user.name = person.name.trimmed().isEmpty() ? current.name : person.name;
    next.user.presence = current.presence;
    next.user.isMe = true;
    next.user.avatarUrl = person.avatarUrl.isEmpty() ? current.avatarUrl : person.avatarUrl;
    next.user.email = person.email.isEmpty() ? current.email : person.email;
    emitState(next);
    if (m_presence)
        m_presence->watch({person.id});
}

void SessionCubit::oublier()
{
    m_lastDeclared.reset();
    ++m_statusRequest; // a save still on its way belongs to the previous member
    m_statusEnd.reset();
    m_initialPresence = PresenceStatus::Offline;
    emitState(SessionState::sansRacine());
}

} // namespace vesk
