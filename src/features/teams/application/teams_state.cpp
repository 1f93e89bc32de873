/*
 * Computes the views of TeamsState that depend on its filters, selection and pinned list, and
 * builds the pinned entries themselves. Nothing is cached: each call walks the lists again and
 * returns copies, so a result does not follow later changes to the state.
 */
#include "features/teams/application/teams_state.h"

namespace vesk {

QList<Channel> TeamsState::visibleChannelsOf(const Team &team) const
{
    QList<Channel> visible;
    for (const Channel &channel : team.channels) {
        // Both filters must let a channel through: with showHidden on and unreadOnly on, a hidden
        // channel still appears only if it has unread messages.
        if ((showHidden || !isChannelHidden(channel.id)) && (!unreadOnly || channel.hasUnread))
            visible.append(channel);
    }
    return visible;
}

std::optional<Team> TeamsState::teamById(const QString &teamId) const
{
    for (const Team &team : teams) {
        if (team.id == teamId)
            return team;
    }
    return std::nullopt;
}

QList<Team> TeamsState::visibleTeams() const
{
    if (!unreadOnly)
        return teams;
    QList<Team> visible;
    for (const Team &team : teams) {
        // A team that has no channels at all stays in the unread view; one whose channels are all
        // filtered out is dropped.
        if (team.channels.isEmpty() || !visibleChannelsOf(team).isEmpty())
            visible.append(team);
    }
    return visible;
}

std::optional<std::pair<Channel, Team>> TeamsState::selection() const
{
    if (!selectedChannelId)
        return std::nullopt;
    // The full teams are searched first, so a channel found in both lists comes back with its
    // whole team, not with the one-channel pinned copy.
    for (const QList<Team> *list : {&teams, &pinnedChannelsTeams}) {
        for (const Team &team : *list) {
            for (const Channel &channel : team.channels) {
                if (channel.id == *selectedChannelId)
                    return std::pair{channel, team};
            }
        }
    }
    return std::nullopt;
}

bool TeamsState::isChannelPinned(const QString &channelId) const
{
    for (const Team &entry : pinnedChannelsTeams) {
        for (const Channel &channel : entry.channels) {
            if (channel.id == channelId)
                return true;
        }
    }
    return false;
}

QStringList TeamsState::selectedChannelTabs() const
{
    return selectedChannelId ? tabsOf(*selectedChannelId) : QStringList();
}

Team pinnedEntry(const Team &team, const Channel &channel)
{
    Team entry;
    entry.id = team.id;
    entry.name = team.name;
    entry.channels = {channel};
    return entry;
}

QList<Team> pinnedFrom(const QList<Team> &teams, const QStringList &favoriteIds)
{
    // The set serves only for lookup: the order of favoriteIds is lost, and an id that matches no
    // channel yields no entry.
    const QSet<QString> favorites(favoriteIds.cbegin(), favoriteIds.cend());
    QList<Team> pinned;
    for (const Team &team : teams) {
        for (const Channel &channel : team.channels) {
            if (favorites.contains(channel.id))
                pinned.append(pinnedEntry(team, channel));
        }
    }
    return pinned;
}

} // namespace vesk
