/*
 * Holds plain data with defaults, plus small tests and counts on meetings and channel members.
 * Records nest by value: a Team holds its channels and a MeetingItem its attendees, so comparing
 * the outer record compares the inner ones too. A meeting's people come from two lists and a
 * separate answer, which resolvedAttendees merges; the counts go through that merge instead of
 * reading the lists directly.
 */
#pragma once

#include "core/models/chat_records.h"

#include <QDate>
#include <QDateTime>
#include <chrono>

// Teams and channels, the activity feed, calendar meetings, people in a running meeting, the
// calls log and files: values compared by all their fields, changed by copying.
namespace vesk {

struct Channel {
    QString id;
    QString name;
    bool hasUnread = false;
    bool isPrivate = false;
    QString topic;
    ChannelPrivacy privacy = ChannelPrivacy::standard;
    ChannelLayout layout = ChannelLayout::posts;
    bool sharedWithTeam = false;
    ChannelNotifications notifications = ChannelNotifications::all;

    // Defaulted, so a field added above joins the comparison by itself.
    friend bool operator==(const Channel &, const Channel &) = default;
};

struct Team {
    QString id;
    QString name;
    // Order matters to equality: the same channels in another order make two teams unequal.
    QList<Channel> channels;
    QString description;
    TeamRole role = TeamRole::unknown;
    bool archived = false;
    TeamVisibility visibility = TeamVisibility::unknown;
    QStringList members;
    bool membersKnown = false;

    friend bool operator==(const Team &, const Team &) = default;
};

struct ChannelMember {
    Person person;
    QString role;
    // No value means not muted. A time that has passed needs no clearing, since estCoupe compares
    // it with the instant asked about; at exactly this time the mute is over.
    std::optional<QDateTime> modMutedUntil;

    // Muted by a moderator at `instant`.
    bool estCoupe(const QDateTime &instant) const { return modMutedUntil && *modMutedUntil > instant; }

    friend bool operator==(const ChannelMember &, const ChannelMember &) = default;
};

struct ActivityItem {
    QString id;
    Person actor;
    QString timeLabel;
    bool unread = false;
    ActivityKind kind = ActivityKind::other;
    // No value and an empty string compare as different.
    std::optional<QString> preview;
    bool targetGone = false;
    std::optional<QString> channelId;
    std::optional<QString> messageId;

    friend bool operator==(const ActivityItem &, const ActivityItem &) = default;
};

// resolvedAttendees fills this by position, so the order person, response, role must stay.
struct MeetingAttendee {
    Person person;
    AttendeeResponse response = AttendeeResponse::none;
    AttendeeRole role = AttendeeRole::mandatory;

    friend bool operator==(const MeetingAttendee &, const MeetingAttendee &) = default;
};

struct MeetingItem {
    QString id;
    QString title;
    Person organizer;
    // Equality compares the moment, whatever the time zone, while isOnDay takes the date in the
    // zone this value carries.
    QDateTime start;
    QDateTime end;
    // Read by resolvedAttendees only while attendeeDetails is empty; each person then starts with
    // no answer and the mandatory role.
    QList<Person> attendees;
    std::optional<QString> location;
    bool isOnline = false;
    std::optional<QString> description;
    bool isRecurring = false;
    // Makes dureLaJournee true whatever the times are.
    bool isAllDay = false;
    bool cancelled = false;
    // The user's own answer; in resolvedAttendees it replaces the response of the attendee marked
    // isMe.
    RsvpResponse response = RsvpResponse::none;
    int conflictCount = 0;
    // When not empty, it stands in for attendees as a whole; the two lists are not joined.
    QList<MeetingAttendee> attendeeDetails;
    std::optional<QString> onlineMeetingNumber;
    std::optional<QString> onlineMeetingPasscode;
    MeetingAvailability availability = MeetingAvailability::busy;
    std::optional<QString> sourceChannelId;

    std::chrono::milliseconds duration() const;
    bool isOnDay(const QDate &date) const;
    bool occursAt(const QDateTime &instant) const;
    // Running at `instant`, or starting within the next 15 minutes.
    bool isJoinableAt(const QDateTime &instant) const;
    // All-day, or 23 whole hours or more.
    bool dureLaJournee() const;
    QList<MeetingAttendee> resolvedAttendees() const;
    QList<MeetingAttendee> attendeesWith(AttendeeResponse answer) const;
    // With three attendees, no details, and the user among them having accepted, this gives 2 and
    // acceptedCount 1. Each call builds the list afresh.
    int noResponseCount() const { return int(attendeesWith(AttendeeResponse::none).size()); }
    int acceptedCount() const { return int(attendeesWith(AttendeeResponse::accepted).size()); }

    friend bool operator==(const MeetingItem &, const MeetingItem &) = default;
};

struct MeetingParticipant {
    Person person;
    bool micOn = false;
    bool cameraOn = false;
    bool handRaised = false;
    bool pinned = false;
    bool spotlighted = false;
    bool screenSharing = false;

    friend bool operator==(const MeetingParticipant &, const MeetingParticipant &) = default;
};

struct CallLogItem {
    QString id;
    Person person;
    CallDirection direction = CallDirection::incoming;
    QString durationLabel;
    QString timeLabel;
    std::optional<QDateTime> startedAt;

    friend bool operator==(const CallLogItem &, const CallLogItem &) = default;
};

struct FileItem {
    QString id;
    QString name;
    QString location;
    std::optional<QDateTime> modified;
    FileKind kind = FileKind::other;
    // No value is distinct from 0, the size of an empty file.
    std::optional<qint64> size;

    friend bool operator==(const FileItem &, const FileItem &) = default;
};

} // namespace vesk
