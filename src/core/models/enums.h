#pragma once

namespace vesk {

// Where the order of values is relied upon (menus, labels, colours and wire values chosen by
// position), the declaration order below is that order. The enumerations QML reads (presence,
// guest status, conversation kind) live with the people records in people.h.
enum class MessageAttachmentKind { image, file };
enum class MessageDelivery { pending, sent, failed };
enum class MessagePriority { standard, important, urgent };
enum class SharedItemCategory { media, voice, file, link, other };

enum class ChannelPrivacy { standard, privateChannel, shared };
enum class ChannelLayout { threads, posts };
enum class ChannelNotifications { all, mentions, none };
enum class TeamRole { owner, admin, member, unknown };
enum class TeamVisibility { publicTeam, privateTeam, unknown };
enum class ActivityKind { mention, reply, reaction, teamAdd, channelPost, missedCall, other };
enum class RsvpResponse { none, accepted, tentative, declined };
enum class AttendeeResponse { none, accepted, tentative, declined, delegated };
enum class AttendeeRole { mandatory, optional, nonParticipant };
enum class MeetingAvailability { free, workingElsewhere, tentative, busy, outOfOffice };
enum class CallDirection { incoming, outgoing, missed };
enum class FileKind { document, spreadsheet, presentation, pdf, image, other };

} // namespace vesk
