/*
 * Turns a TeamsState into the rows and role values that QML reads for the team rail and the pinned
 * channels. TeamRow::of walks the state's visible teams and copies what each row needs, so a row
 * keeps no link to the state and goes stale when the state changes. The two models then answer by
 * role: roleNames gives the QML name and roleData the value from one row. A new Role needs an
 * entry in both.
 */
#include "features/teams/application/teams_list_models.h"

#include <QVariantMap>

namespace vesk {

namespace {

// Hidden and pinned are looked up in the state by channel id, because the channel does not carry
// them. The enums are cast to int so that QML receives plain numbers.
QVariantMap channelMap(const TeamsState &state, const Channel &channel)
{
    return {{QStringLiteral("id"), channel.id}, {QStringLiteral("name"), channel.name},
        {QStringLiteral("unread"), channel.hasUnread}, {QStringLiteral("private"), channel.isPrivate},
        {QStringLiteral("privacy"), int(channel.privacy)}, {QStringLiteral("layout"), int(channel.layout)},
        {QStringLiteral("topic"), channel.topic}, {QStringLiteral("notifications"), int(channel.notifications)},
        {QStringLiteral("hidden"), state.isChannelHidden(channel.id)},
        {QStringLiteral("pinned"), state.isChannelPinned(channel.id)}};
}

} // namespace

QList<TeamRow> TeamRow::of(const TeamsState &state)
{
    QList<TeamRow> rows;
    QSet<QString> seen;
    for (const Team &team : state.visibleTeams()) {
        // Keys must be unique; a repeated team (a malformed answer) shows once.
        if (seen.contains(team.id))
            continue;
        seen.insert(team.id);
        TeamRow row;
        row.id = team.id;
        row.name = team.name;
        row.description = team.description;
        row.role = team.role;
        row.archived = team.archived;
        row.collapsed = state.isCollapsed(team.id);
        row.memberCount = int(team.members.size());
        row.membersKnown = team.membersKnown;
        // Counts the whole team, while the loop below adds only the channels that pass the state's
        // filters. With five channels, two of them hidden and showHidden off, the row says 5 but
        // lists 3.
        row.channelCount = int(team.channels.size());
        for (const Channel &channel : state.visibleChannelsOf(team))
            row.channels.append(channelMap(state, channel));
        rows.append(row);
    }
    return rows;
}

QHash<int, QByteArray> TeamListModel::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {DescriptionRole, "description"}, {TeamRoleRole, "teamRole"},
        {ArchivedRole, "archived"}, {CollapsedRole, "collapsed"}, {MemberCountRole, "memberCount"},
        {MembersKnownRole, "membersKnown"}, {ChannelCountRole, "channelCount"}, {ChannelsRole, "channels"}};
}

QVariant TeamListModel::roleData(const TeamRow &row, int role) const
{
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case DescriptionRole: return row.description;
    case TeamRoleRole: return int(row.role);
    case ArchivedRole: return row.archived;
    case CollapsedRole: return row.collapsed;
    case MemberCountRole: return row.memberCount;
    case MembersKnownRole: return row.membersKnown;
    case ChannelCountRole: return row.channelCount;
    case ChannelsRole: return row.channels;
    default: return {};
    }
}

QHash<int, QByteArray> PinnedChannelListModel::roleNames() const
{
    return {{ChannelIdRole, "channelId"}, {ChannelNameRole, "channelName"}, {TeamIdRole, "teamId"},
        {TeamNameRole, "teamName"}, {UnreadRole, "unread"}, {PrivateRole, "private"}};
}

QString PinnedChannelListModel::rowKey(const Team &row) const
{
    // Channel "c9" pinned through team "t1" gives "t1/c9"; an entry without a channel gives "t1/".
    return row.id + QLatin1Char('/') + (row.channels.isEmpty() ? QString() : row.channels.constFirst().id);
}

QVariant PinnedChannelListModel::roleData(const Team &row, int role) const
{
    // A pinned entry carries its one channel at the front of the list. For an empty entry the
    // channel roles fall back to a default Channel instead of reading past the end.
    const Channel channel = row.channels.isEmpty() ? Channel() : row.channels.constFirst();
    switch (role) {
    case ChannelIdRole: return channel.id;
    case ChannelNameRole: return channel.name;
    case TeamIdRole: return row.id;
    case TeamNameRole: return row.name;
    case UnreadRole: return channel.hasUnread;
    case PrivateRole: return channel.isPrivate;
    default: return {};
    }
}

} // namespace vesk
