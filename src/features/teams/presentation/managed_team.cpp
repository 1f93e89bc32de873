/*
 * Flattens a team record into plain values for the dialog: enums become ints and channels are
 * reduced to their names, in order.
 */
#include "features/teams/presentation/managed_team.h"

namespace vesk {

ManagedTeam ManagedTeam::of(const Team &team)
{
    ManagedTeam view{team.id, team.name, team.description, int(team.role), team.archived, int(team.visibility),
        team.membersKnown, {}};
    for (const Channel &channel : team.channels)
        view.channelNames.append(channel.name);
    return view;
}

} // namespace vesk
