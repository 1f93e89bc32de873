/*
 * Turns call events into one ringing call. A start or ring event for someone else's call sets the
 * current call and starts the timer and the ringtone; an end or decline event, the timer or the
 * user goes through raccrocher(), which undoes all three. One call is held at a time, and a new
 * one takes the place of the last.
 */
#include "app/di/incoming_call_registry.h"

#include "core/api/json_read.h"
#include "core/audio/ringtone.h"
#include "core/desktop/desktop_shell_integration.h"

namespace vesk {

IncomingCallRegistry::IncomingCallRegistry(std::function<QString()> ownUserId, SonnerieAudio *ringtone, QObject *parent)
    : QObject(parent), m_ownUserId(std::move(ownUserId)), m_ringtone(ringtone)
{
    m_ringTimer.setSingleShot(true);
    connect(&m_ringTimer, &QTimer::timeout, this, &IncomingCallRegistry::raccrocher);
}

void IncomingCallRegistry::surEvenement(const VeskEvent &event)
{
    const QJsonObject data = event.data.value_or(QJsonObject());
    switch (event.type) {
    case VeskEventType::callEnded:
    case VeskEventType::callDeclined: {
        const QString callId = json::textForm(data.value(QLatin1String("callId")));
        // An end event for another call must not silence the one ringing, hence the comparison of
        // ids.
        if (!callId.isEmpty() && m_current && m_current->callId == callId)
            raccrocher();
        return;
    }
    case VeskEventType::callStarted:
    case VeskEventType::callRinging: {
        if (!event.data)
            return;
        const QString callId = json::textForm(data.value(QLatin1String("callId")));
        if (callId.isEmpty())
            return;
        const QString actor = json::textForm(data.value(QLatin1String("actorUserId")));
        // An event that names no actor cannot be recognised as the user's own call, so it rings.
        if (!actor.isEmpty() && m_ownUserId && actor == m_ownUserId())
            return;
        sonner(IncomingCall{callId, event.channelId, actor});
        return;
    }
    default: return;
    }
}

void IncomingCallRegistry::sonner(const IncomingCall &call)
{
    // Starting a running timer begins the period anew, so a repeated event or a second call gets
    // the full time.
    m_ringTimer.start(m_ringTimeout);
    m_current = call;
    emit changed();
    if (m_ringtone)
        m_ringtone->jouer();
    if (DesktopShellIntegration *integration = DesktopShellIntegration::current())
        integration->flashTaskbar();
}

void IncomingCallRegistry::raccrocher()
{
    m_ringTimer.stop();
    if (m_ringtone)
        m_ringtone->arreter();
    if (m_current) {
        m_current.reset();
        emit changed();
    }
}

void IncomingCallRegistry::reset()
{
    m_ringTimer.stop();
    if (m_ringtone)
        m_ringtone->arreter();
    m_current.reset();
}

} // namespace vesk
