/*
 * Maps each role to the name QML delegates use and to the matching field of a row; a new role
 * needs an entry in both methods.
 */
#include "participant_row_list_model.h"

namespace vesk::meeting {

QHash<int, QByteArray> ParticipantRowListModel::roleNames() const
{
    return {{UserIdRole, "userId"}, {PersonRole, "person"}, {LabelRole, "label"}, {MicOnRole, "micOn"},
        {CameraOnRole, "cameraOn"}, {OwnRole, "own"}, {InvitedRole, "invited"}, {RingableRole, "ringable"},
        {HasMenuRole, "hasMenu"}};
}

QVariant ParticipantRowListModel::roleData(const ParticipantRow &row, int role) const
{
    switch (role) {
    case UserIdRole: return row.person.id;
    // Person is not a type QVariant has a constructor for, so it is wrapped by fromValue.
    case PersonRole: return QVariant::fromValue(row.person);
    case LabelRole: return row.label;
    case MicOnRole: return row.micOn;
    case CameraOnRole: return row.cameraOn;
    case OwnRole: return row.own;
    case InvitedRole: return row.invited;
    case RingableRole: return row.ringable;
    case HasMenuRole: return row.hasMenu;
    // An unknown role gives an invalid QVariant.
    default: return {};
    }
}

} // namespace vesk::meeting
