/*
 * Derives values from the records on demand: a quote from a message, a vote total, a meeting's
 * time tests and its attendees' answers. The meeting methods build on one another, isJoinableAt on
 * occursAt and attendeesWith on resolvedAttendees. Nothing is cached, so a result reflects the
 * fields at the time of the call.
 */
#include "core/models/team_meeting_records.h"

namespace vesk {

MessageQuote MessageQuote::of(const ChatMessage &message)
{
    MessageQuote quote{message.id, message.author.name, message.timeLabel, {}};
    // Leaves before the text is looked at, so the quote of a deleted message has empty text.
    if (message.deleted)
        return quote;
    if (message.hasText())
        quote.text = message.text;
    else if (!message.attachments.isEmpty())
        quote.text = message.attachments.constFirst().name;
    return quote;
}

int Poll::totalVotes() const
{
    int total = 0;
    for (const PollOption &option : options)
        total += option.voteCount;
    return total;
}

std::chrono::milliseconds MeetingItem::duration() const
{
    // Zero when either time is unset, negative when end precedes start.
    return std::chrono::milliseconds(start.msecsTo(end));
}

bool MeetingItem::isOnDay(const QDate &date) const
{
    // Only the start counts: a meeting from 23:00 to 01:00 is on the first day alone.
    return start.date() == date;
}

bool MeetingItem::occursAt(const QDateTime &instant) const
{
    // The end is excluded, so of two back-to-back meetings only the later one occurs at the shared
    // instant.
    return instant >= start && instant < end;
}

bool MeetingItem::isJoinableAt(const QDateTime &instant) const
{
    if (occursAt(instant))
        return true;
    const qint64 untilStart = instant.msecsTo(start);
    // For a 10:00 start, 09:45:00 gives 900000 ms and passes; once the meeting is over the value
    // is negative and fails.
    return untilStart > 0 && untilStart <= 15 * 60 * 1000;
}

bool MeetingItem::dureLaJournee() const
{
    // Whole hours are compared: 22 h 59 min gives 22 and fails, 23 h gives 23 and passes.
    return isAllDay || start.secsTo(end) / 3600 > 22;
}

QList<MeetingAttendee> MeetingItem::resolvedAttendees() const
{
    QList<MeetingAttendee> resolved = attendeeDetails;
    if (resolved.isEmpty()) {
        for (const Person &person : attendees)
            resolved.append(MeetingAttendee{person, AttendeeResponse::none, AttendeeRole::mandatory});
    }
    const AttendeeResponse mine = response == RsvpResponse::accepted ? AttendeeResponse::accepted
        : response == RsvpResponse::tentative                        ? AttendeeResponse::tentative
        : response == RsvpResponse::declined                         ? AttendeeResponse::declined
                                                                     : AttendeeResponse::none;
    for (MeetingAttendee &attendee : resolved) {
        // The user's own answer comes from response, even where attendeeDetails says otherwise.
        if (attendee.person.isMe)
            attendee.response = mine;
    }
    return resolved;
}

QList<MeetingAttendee> MeetingItem::attendeesWith(AttendeeResponse answer) const
{
    QList<MeetingAttendee> matching;
    for (const MeetingAttendee &attendee : resolvedAttendees()) {
        if (attendee.response == answer)
            matching.append(attendee);
    }
    return matching;
}

} // namespace vesk
