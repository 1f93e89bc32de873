/*
 * Turns changes in two registries into desktop notifications. Each notifier listens to its
 * registry's changed signal, then reads from the registry itself what there is to show. The
 * language is asked for at each notification, so a switch applies from the next one on.
 */
#include "app/shell/message_notifiers.h"

#include "app/di/incoming_message_registry.h"
#include "app/di/scheduled_message_failure_registry.h"
#include "core/desktop/system_notifier.h"

namespace vesk {

IncomingMessageNotifier::IncomingMessageNotifier(
    IncomingMessageRegistry *registry, std::function<bool()> french, QObject *parent)
    : QObject(parent), m_registry(registry), m_french(std::move(french))
{
    connect(registry, &IncomingMessageRegistry::changed, this, &IncomingMessageNotifier::surMessage);
}

void IncomingMessageNotifier::surMessage()
{
    const auto latest = m_registry->latest();
    // The signal carries no message, so the registry may have none to show.
    if (!latest)
        return;
    // A notifier made without a language function speaks English; calling an empty std::function
    // would throw.
    const bool french = m_french && m_french();
    const QString body = latest->body.isEmpty()
        ? (french ? QStringLiteral("Nouveau message") : QStringLiteral("New message"))
        : latest->body;
    SystemNotifier::instance().notify(latest->title, body);
}

ScheduledMessageFailureNotifier::ScheduledMessageFailureNotifier(
    ScheduledMessageFailureRegistry *registry, std::function<bool()> french, QObject *parent)
    : QObject(parent), m_registry(registry), m_french(std::move(french))
{
    connect(registry, &ScheduledMessageFailureRegistry::changed, this, &ScheduledMessageFailureNotifier::surEchec);
}

void ScheduledMessageFailureNotifier::surEchec()
{
    if (!m_registry->pending())
        return;
    const bool french = m_french && m_french();
    SystemNotifier::instance().notify(
        french ? QStringLiteral("Message programmé non envoyé") : QStringLiteral("Scheduled message not sent"),
        french ? QStringLiteral("Votre message programmé n'a pas pu être publié.")
               : QStringLiteral("Your scheduled message could not be posted."));
    // Uses up the report, so that a later change does not announce the same failure again.
    m_registry->clear();
}

} // namespace vesk
