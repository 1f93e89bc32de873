#pragma once

#include "core/models/team_meeting_records.h"

#include <QList>
#include <memory>
#include <optional>

namespace vesk {

// The process's list of calendar meetings as the calendar last loaded them; the meetings read it
// to learn what a meeting route names. In memory only.
class MeetingStore {
public:
    // The store of the process; replaced by a fresh one when the container is built and at sign-out.
    static std::shared_ptr<MeetingStore> instance();
    static void replaceInstance(std::shared_ptr<MeetingStore> store);

    QList<MeetingItem> meetings() const { return m_meetings; }
    void replaceMeetings(QList<MeetingItem> meetings) { m_meetings = std::move(meetings); }
    // The first meeting with that identifier, in list order.
    std::optional<MeetingItem> find(const QString &meetingId) const;

private:
    QList<MeetingItem> m_meetings;
};

} // namespace vesk
