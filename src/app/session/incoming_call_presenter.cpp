#include "app/session/incoming_call_presenter.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/di/incoming_call_registry.h"
#include "app/shell/root_application.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/chat_store.h"
#include "features/common/data/directory_cache.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/meeting_services.h"

#include <QCoro/QCoroTask>
#include <QUrl>

namespace vesk {

IncomingCallPresenter::IncomingCallPresenter(QObject *parent) : QObject(parent) { }

void IncomingCallPresenter::setRegistry(IncomingCallRegistry *registry)
{
    if (m_registry == registry)
        return;
    disconnect(m_connection);
    m_registry = registry;
    if (registry)
        m_connection = connect(registry, &IncomingCallRegistry::changed, this, &IncomingCallPresenter::follow);
    emit registryChanged();
    follow();
}

bool IncomingCallPresenter::ringing() const
{
    return m_registry && m_registry->ringing();
}

QString IncomingCallPresenter::callerId() const
{
    return m_registry ? m_registry->actorUserId() : QString();
}

DirectoryCache *IncomingCallPresenter::directory() const
{
    if (m_directory)
        return m_directory;
    RootApplication *root = AppScope::instance().root();
    return root ? &root->dependencies().directoryCache() : nullptr;
}

void IncomingCallPresenter::follow()
{
    m_callerName.clear();
    m_conversationName.clear();
    if (ringing()) {
        if (const std::optional<Conversation> conversation = ChatStore::instance()->find(m_registry->channelId()))
            m_conversationName = conversation->name;
        const QString actor = m_registry->actorUserId();
        DirectoryCache *people = directory();
        if (const std::optional<Person> known = people && !actor.isEmpty() ? (*people)[actor] : std::nullopt)
            m_callerName = known->name;
        else if (people && !actor.isEmpty())
            resolveCaller(m_registry->callId(), actor);
    }
    emit changed();
}

void IncomingCallPresenter::resolveCaller(QString callId, QString actorId)
{
    [](IncomingCallPresenter *self, DirectoryCache *people, QString callId, QString actorId) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        const QStringList ids{actorId};
        const QHash<QString, Person> known = co_await people->ensure(ids);
        // The banner may have gone, or another call may ring by now.
        if (!guard.alive() || !self->m_registry || self->m_registry->callId() != callId || !known.contains(actorId))
            co_return;
        self->m_callerName = known.value(actorId).name;
        emit self->changed();
    }(this, directory(), callId, actorId);
}

QString IncomingCallPresenter::joinLocation() const
{
    if (!ringing() || m_registry->channelId().isEmpty())
        return QString();
    // The identifier comes from the service: it must stay one segment of the path.
    return QStringLiteral("/meeting/") + QString::fromLatin1(QUrl::toPercentEncoding(m_registry->channelId()))
        + QStringLiteral("/prejoin");
}

void IncomingCallPresenter::decline()
{
    if (!m_registry)
        return;
    // The caller learns of the refusal from the service; stopping the ring alone told nobody.
    const QString call = m_registry->callId();
    meeting::CallSessionRepository *calls = callSessions();
    m_registry->raccrocher();
    if (calls && !call.isEmpty())
        calls->decline(call);
}

meeting::CallSessionRepository *IncomingCallPresenter::callSessions() const
{
    if (m_callSessions)
        return m_callSessions;
    RootApplication *root = AppScope::instance().root();
    return root ? &root->dependencies().meetingServices().callSessionRepository() : nullptr;
}

void IncomingCallPresenter::join()
{
    const QString location = joinLocation();
    if (m_registry)
        m_registry->raccrocher();
    if (location.isEmpty())
        return;
    emit joinRequested(location);
    AppScope::instance().go(location);
}

} // namespace vesk
