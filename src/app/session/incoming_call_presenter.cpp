/*
 * Mirrors a call registry for a banner. Each registry change runs follow(), which looks up the
 * caller's name, emits changed and then has announce() raise a notification if the call id is new.
 * decline() and join() read what they need from the registry before they stop the ring there.
 */
#include "app/session/incoming_call_presenter.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/di/incoming_call_registry.h"
#include "app/shell/root_application.h"
#include "core/desktop/system_notifier.h"
#include "features/common/data/directory_cache.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/meeting_services.h"
#include "l10n/locale_choice.h"

namespace vesk {

IncomingCallPresenter::IncomingCallPresenter(QObject *parent) : QObject(parent) { }

void IncomingCallPresenter::setRegistry(IncomingCallRegistry *registry)
{
    if (m_registry == registry)
        return;
    // Without this, a previous registry that is still alive would keep driving follow().
    disconnect(m_connection);
    m_registry = registry;
    if (registry)
        m_connection = connect(registry, &IncomingCallRegistry::changed, this, &IncomingCallPresenter::follow);
    emit registryChanged();
    // The new registry may be ringing already, and a null one must clear the name and the notified
    // id; neither case would bring a changed signal.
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
    // A QPointer turns null when its object is destroyed, so the lookup then falls back to the
    // root application's cache.
    if (m_directory)
        return m_directory;
    RootApplication *root = AppScope::instance().root();
    return root ? &root->dependencies().directoryCache() : nullptr;
}

void IncomingCallPresenter::follow()
{
    // Cleared first, so a caller the directory does not hold cannot show under the previous
    // caller's name.
    m_callerName.clear();
    if (ringing()) {
        DirectoryCache *people = directory();
        if (const std::optional<Person> known = people ? (*people)[m_registry->actorUserId()] : std::nullopt)
            m_callerName = known->name;
    }
    emit changed();
    announce();
}

void IncomingCallPresenter::announce()
{
    if (!ringing()) {
        // A later call, even one with an id seen before, is announced again.
        m_lastNotifiedCallId.clear();
        return;
    }
    const QString callId = m_registry->callId();
    // Ids "a", "a", "b" in one unbroken ring give two notifications. An empty id equals the
    // cleared value and gives none.
    if (callId == m_lastNotifiedCallId)
        return;
    m_lastNotifiedCallId = callId;
    const QString incoming
        = LocaleChoice::instance().isFrench() ? QStringLiteral("Appel entrant") : QStringLiteral("Incoming call");
    const QString title = m_callerName.isEmpty() ? incoming : m_callerName;
    // Without a notification service nothing shows outside the window; the card still does.
    SystemNotifier::instance().notify(title, incoming);
    emit notified(title, incoming);
}

void IncomingCallPresenter::decline()
{
    if (!m_registry)
        return;
    // The caller learns of the refusal from the service; stopping the ring alone told nobody.
    const QString call = m_registry->callId();
    meeting::CallSessionRepository *calls = callSessions();
    // The id is copied beforehand, so the refusal does not depend on what the registry holds after
    // this.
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
    if (!m_registry)
        return;
    const QString channel = m_registry->channelId();
    m_registry->raccrocher();
    AppScope::instance().openMeeting(channel, QString(), false);
}

} // namespace vesk
