#pragma once

#include "core/models/team_meeting_records.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

namespace vesk {

class ApiClient;

// The calendar service as the meetings use it: one meeting by its identifier.
class CalendarRepository {
public:
    virtual ~CalendarRepository() = default;
    // Fails with ApiFailure.
    virtual QCoro::Task<MeetingItem> fetchMeeting(QString meetingId) = 0;
};

// Over the calendar API client ("/api/v1/calendar"). An occurrence identifier ("series@instant")
// is asked for by its series, the part before the first "@".
class RemoteCalendarRepository final : public CalendarRepository {
public:
    explicit RemoteCalendarRepository(ApiClient &calendarApi);

    QCoro::Task<MeetingItem> fetchMeeting(QString meetingId) override;

    // Never throws; what cannot be read stays empty.
    static MeetingItem meetingFrom(const QJsonObject &event);

private:
    ApiClient &m_api;
};

} // namespace vesk
