/*
 * Exposes meeting participants and video feeds to Qt views, one row per entry. roleNames gives
 * each role the name a delegate uses, and roleData returns the matching field of a row, so a new
 * role must be added to both. An unknown role yields an invalid QVariant.
 */
#include "meeting_list_models.h"

namespace vesk::meeting {

QHash<int, QByteArray> ParticipantListModel::roleNames() const
{
    return {{UserIdRole, "userId"}, {NameRole, "name"}, {MicOnRole, "micOn"}, {CameraOnRole, "cameraOn"},
        {HandRaisedRole, "handRaised"}, {PinnedRole, "pinned"}, {SpotlightedRole, "spotlighted"},
        {ScreenSharingRole, "screenSharing"}};
}

QVariant ParticipantListModel::roleData(const MeetingParticipant &row, int role) const
{
    switch (role) {
    case UserIdRole: return row.person.id;
    case NameRole: return row.person.name;
    case MicOnRole: return row.micOn;
    case CameraOnRole: return row.cameraOn;
    case HandRaisedRole: return row.handRaised;
    case PinnedRole: return row.pinned;
    case SpotlightedRole: return row.spotlighted;
    case ScreenSharingRole: return row.screenSharing;
    default: return {};
    }
}

QHash<int, QByteArray> FeedListModel::roleNames() const
{
    return {{UserIdRole, "userId"}, {ScreenRole, "screen"}, {StreamRole, "stream"}};
}

QVariant FeedListModel::roleData(const FeedRow &row, int role) const
{
    switch (role) {
    case UserIdRole: return row.userId;
    case ScreenRole: return row.screen;
    // The variant carries a plain pointer, so holding it does not keep the stream alive.
    case StreamRole: return QVariant::fromValue(row.stream.data());
    default: return {};
    }
}

} // namespace vesk::meeting
