/*
 * Raises a pending flag and signals it when a failure event carries a scheduled message id; an
 * event without one is ignored.
 */
#include "app/di/scheduled_message_failure_registry.h"

#include "core/api/json_read.h"

namespace vesk {

void ScheduledMessageFailureRegistry::surEvenement(const VeskEvent &event)
{
    if (event.type != VeskEventType::scheduledFailed || !event.data)
        return;
    if (json::textForm(event.data->value(QLatin1String("scheduledMessageId"))).isEmpty())
        return;
    m_pending = true;
    emit changed();
}

} // namespace vesk
