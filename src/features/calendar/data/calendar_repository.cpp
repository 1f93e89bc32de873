/*
 * Fetches one event from the calendar service and maps its JSON to a MeetingItem. The mapping is a
 * static function apart from the request, so it can be used on any event object at hand.
 */
#include "calendar_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"

namespace vesk {

namespace {

using json::key;

// Accepts two spellings of a person: userId and displayName are preferred, id and name fill in
// when those are empty. The organizer and the attendees both pass through here.
Person personFrom(const QJsonObject &json)
{
    Person person;
    person.id = json::id(json, key("userId"));
    if (person.id.isEmpty())
        person.id = json::id(json, key("id"));
    person.name = json::text(json, key("displayName"));
    if (person.name.isEmpty())
        person.name = json::text(json, key("name"));
    person.email = json::text(json, key("email"));
    return person;
}

} // namespace

RemoteCalendarRepository::RemoteCalendarRepository(ApiClient &calendarApi) : m_api(calendarApi) { }

MeetingItem RemoteCalendarRepository::meetingFrom(const QJsonObject &event)
{
    MeetingItem meeting;
    meeting.id = json::id(event, key("id"));
    meeting.title = json::text(event, key("title"));
    meeting.organizer = personFrom(json::object(event, key("organizer")));
    // A missing or unreadable instant becomes an invalid QDateTime, so check isValid before
    // computing with start or end.
    meeting.start = json::instant(event, key("start")).value_or(QDateTime());
    meeting.end = json::instant(event, key("end")).value_or(QDateTime());
    for (const QJsonObject &attendee : json::objects(json::list(event, key("attendees"))))
        meeting.attendees.append(personFrom(attendee));
    meeting.location = json::optionalText(event, key("location"));
    meeting.description = json::optionalText(event, key("description"));
    meeting.isAllDay = json::flag(event, key("isAllDay"));
    meeting.onlineMeetingNumber = json::optionalText(event, key("onlineMeetingNumber"));
    meeting.onlineMeetingPasscode = json::optionalText(event, key("onlineMeetingPasscode"));
    return meeting;
}

QCoro::Task<MeetingItem> RemoteCalendarRepository::fetchMeeting(QString meetingId)
{
    // "ev7@x" asks for "ev7", and an id without "@" is used whole. The meeting's id and times are
    // those of the answer, not taken from the occurrence part that was cut off.
    const QString series = meetingId.section(QLatin1Char('@'), 0, 0);
    const QString path = requiredApiPath(u"/events/%1", {series});
    const QJsonObject event = co_await m_api.getJson(path);
    co_return meetingFrom(event);
}

} // namespace vesk
