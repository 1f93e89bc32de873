/*
 * Keeps the activity unread count and hands out the chat count, read from the chat store at each
 * call. A refresh fetches the feed in a coroutine and passes its number to the setter, which
 * signals readers when it differs.
 */
#include "app/di/badge_counts.h"

#include "core/api/api_failure.h"
#include "core/async/unexpected_failure.h"
#include "core/state/lifetime_guard.h"
#include "features/activity/data/activity_repository.h"
#include "features/chat/data/chat_store.h"

#include <QPointer>

namespace vesk {

BadgeCounts::BadgeCounts(ActivityRepository *activity, QObject *parent) : QObject(parent), m_activity(activity) { }

BadgeCounts &BadgeCounts::fallback()
{
    static BadgeCounts counts(nullptr);
    return counts;
}

int BadgeCounts::chat() const
{
    return ChatStore::instance()->unreadBadgeCount();
}

void BadgeCounts::setActivityUnread(int count)
{
    const int next = std::max(0, count);
    if (next == m_activityUnread)
        return;
    m_activityUnread = next;
    emit changed();
}

void BadgeCounts::refreshActivity()
{
    if (!m_activity)
        return;
    // The object goes in as a parameter, which the coroutine keeps across the wait; a captured
    // value would die with the lambda at the end of this statement.
    [](BadgeCounts *self, ActivityRepository *activity) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        try {
            const ActivityFeed feed = co_await activity->fetchActivity(1, true);
            if (guard.alive())
                self->setActivityUnread(feed.unreadCount);
        } catch (const ApiFailure &) {
            // The count shown stays until the next refresh.
        } catch (...) {
            logUnexpectedFailure("the activity count read");
        }
    }(this, m_activity);
}

void BadgeCounts::reset()
{
    setActivityUnread(0);
    // Sent even when the count was already 0, so that the chat count is read again as well.
    emit changed();
}

} // namespace vesk
