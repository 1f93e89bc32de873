#pragma once

#include <QString>
#include <optional>

// The meeting side of a channel as the chat repository reads and writes it and the meeting
// screens show it: who may enter without waiting, whether guests may chat, the attendees' rights.
namespace vesk {

// The attendees' rights; all allowed unless the channel has rights of its own (bit 0 of the mask).
struct AttendeeRights {
    bool mic = true;
    bool camera = true;
    bool screen = true;
    bool chat = true;

    static AttendeeRights fromMask(qint64 mask)
    {
        if ((mask & 0x01) == 0)
            return {};
        return AttendeeRights{(mask & 0x10) != 0, (mask & 0x20) != 0, (mask & 0x40) != 0, (mask & 0x80) != 0};
    }
    bool all() const { return mic && camera && screen && chat; }

    friend bool operator==(const AttendeeRights &, const AttendeeRights &) = default;
};

// Who enters the meeting without waiting in the lobby; the order is the dialog's order.
enum class MeetingEntryPolicy { nobody, invited, organization, namedGuests, everyone };

inline QString lobbyBypass(MeetingEntryPolicy policy)
{
    switch (policy) {
    case MeetingEntryPolicy::nobody: return QStringLiteral("NOBODY");
    case MeetingEntryPolicy::invited: return QStringLiteral("INVITED");
    case MeetingEntryPolicy::organization: return QStringLiteral("ORGANIZATION");
    case MeetingEntryPolicy::namedGuests: return QStringLiteral("NAMED_GUESTS");
    case MeetingEntryPolicy::everyone: return QStringLiteral("EVERYONE");
    }
    return {};
}

// Exact, case-sensitive match of the wire text.
inline std::optional<MeetingEntryPolicy> meetingEntryPolicyFromWire(const QString &wire)
{
    for (MeetingEntryPolicy policy : {MeetingEntryPolicy::nobody, MeetingEntryPolicy::invited,
             MeetingEntryPolicy::organization, MeetingEntryPolicy::namedGuests, MeetingEntryPolicy::everyone}) {
        if (lobbyBypass(policy) == wire)
            return policy;
    }
    return std::nullopt;
}

enum class MeetingGuestChat { always, duringMeeting };

inline QString guestChatWire(MeetingGuestChat value)
{
    return value == MeetingGuestChat::always ? QStringLiteral("ALWAYS") : QStringLiteral("DURING_MEETING");
}

inline std::optional<MeetingGuestChat> meetingGuestChatFromWire(const QString &wire)
{
    if (wire == QLatin1String("ALWAYS"))
        return MeetingGuestChat::always;
    if (wire == QLatin1String("DURING_MEETING"))
        return MeetingGuestChat::duringMeeting;
    return std::nullopt;
}

// The outcome of writing the entry policy.
enum class MeetingEntryPolicyWrite { saved, capped, refused };

// The outcome of writing the attendees' rights: `refused` when the service answered no (not an
// organiser, no such channel), `unsaved` when it could not be reached or failed on its side.
enum class AttendeeRightsWrite { saved, refused, unsaved };

} // namespace vesk
