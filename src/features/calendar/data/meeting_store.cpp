/*
 * Holds one shared store for the process and looks meetings up by a linear scan; whoever took the
 * old store before a replacement keeps a valid one.
 */
#include "meeting_store.h"

namespace vesk {

namespace {

std::shared_ptr<MeetingStore> &current()
{
    static std::shared_ptr<MeetingStore> store = std::make_shared<MeetingStore>();
    return store;
}

} // namespace

std::shared_ptr<MeetingStore> MeetingStore::instance()
{
    return current();
}

void MeetingStore::replaceInstance(std::shared_ptr<MeetingStore> store)
{
    // A null argument installs an empty store, so instance() never answers null.
    current() = store ? std::move(store) : std::make_shared<MeetingStore>();
}

std::optional<MeetingItem> MeetingStore::find(const QString &meetingId) const
{
    for (const MeetingItem &meeting : m_meetings) {
        if (meeting.id == meetingId)
            return meeting;
    }
    return std::nullopt;
}

} // namespace vesk
