/*
 * Flattens the holder's teams state into the single list of rows that the rail shows: the pinned
 * section, then the teams section with each team's channels below it. Each state change rebuilds
 * all rows in rowsOf(), and refresh() hands them to apply(). Row keys combine a kind prefix with
 * ids, so a channel that is both pinned and listed under its team has two distinct keys.
 */
#include "features/teams/presentation/teams_rail_model.h"

#include "features/teams/application/teams_cubit.h"

namespace vesk {

TeamsRailModel::TeamsRailModel(QObject *parent) : KeyedListModel<TeamsRailRow>(parent) { }

void TeamsRailModel::setCubit(TeamsCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    disconnect(m_stateConnection);
    m_cubit = cubit;
    if (m_cubit)
        m_stateConnection = connect(m_cubit, &CubitBase::stateChanged, this, &TeamsRailModel::refresh);
    emit cubitChanged();
    // The connection reports only later changes, so the current state is read at once; with a null
    // holder this empties the list.
    refresh();
}

void TeamsRailModel::refresh()
{
    apply(m_cubit ? rowsOf(m_cubit->state()) : QList<TeamsRailRow>());
}

QList<TeamsRailRow> TeamsRailModel::rowsOf(const TeamsState &state)
{
    QList<TeamsRailRow> rows;
    const QString selected = state.selectedChannelText();
    const bool pinnedOpen = !state.isCollapsed(TeamsState::kPinnedSection);
    // Rows are filled by position, and the last four values are selected, unread, expanded and
    // gapBefore. Reordering those bools in the struct would still compile but mix up their
    // meaning.
    rows.append(TeamsRailRow{
        TeamsRailRow::PinnedSection, TeamsState::kPinnedSection, {}, {}, {}, {}, false, false, pinnedOpen, false});
    if (pinnedOpen) {
        for (const Team &entry : state.pinnedChannelsTeams) {
            for (const Channel &channel : entry.channels) {
                // The key includes the team, so a channel pinned through teams t1 and t2 gives two
                // rows, "pinned:t1/c9" and "pinned:t2/c9". The empty check keeps a row with an
                // empty channel id from looking selected when nothing is.
                TeamsRailRow row{TeamsRailRow::Pinned, QStringLiteral("pinned:%1/%2").arg(entry.id, channel.id),
                    channel.id, entry.id, channel.name, entry.name, !selected.isEmpty() && channel.id == selected,
                    channel.hasUnread, false, false};
                // A malformed answer may pin one channel twice through one team: it shows once.
                if (std::none_of(rows.cbegin(), rows.cend(), [&](const TeamsRailRow &r) { return r.key == row.key; }))
                    rows.append(row);
            }
        }
    }
    const bool teamsOpen = !state.isCollapsed(TeamsState::kTeamsSection);
    rows.append(TeamsRailRow{
        TeamsRailRow::TeamsSection, TeamsState::kTeamsSection, {}, {}, {}, {}, false, false, teamsOpen, true});
    if (!teamsOpen)
        return rows;
    bool first = true;
    for (const Team &team : state.visibleTeams()) {
        const bool collapsed = state.isCollapsed(team.id);
        // The gap flag is false for the first visible team, which follows the section header
        // directly, and true for the later ones.
        rows.append(TeamsRailRow{TeamsRailRow::TeamEntry, QStringLiteral("team:") + team.id, {}, team.id, team.name, {},
            false, false, !collapsed, !first});
        first = false;
        if (collapsed)
            continue;
        for (const Channel &channel : state.visibleChannelsOf(team))
            rows.append(TeamsRailRow{TeamsRailRow::ChannelEntry,
                QStringLiteral("channel:%1/%2").arg(team.id, channel.id), channel.id, team.id, channel.name, {},
                !selected.isEmpty() && channel.id == selected, channel.hasUnread, false, false});
        // Tests all of the team's channels, not just the visible ones, so a team whose channels
        // are all hidden still offers a way to reach them.
        if (!team.channels.isEmpty())
            rows.append(TeamsRailRow{TeamsRailRow::SeeAll, QStringLiteral("all:") + team.id, {}, team.id, {}, {}, false,
                false, false, false});
    }
    return rows;
}

int TeamsRailModel::selectedRow() const
{
    // The topmost match wins: a selected channel that is pinned gives its pinned row, not the one
    // under its team. The result is -1 when the selected channel has no row, for example inside a
    // collapsed team.
    for (qsizetype i = 0; i < rows().size(); ++i) {
        if (rows().at(i).selected)
            return int(i);
    }
    return -1;
}

QHash<int, QByteArray> TeamsRailModel::roleNames() const
{
    // These are the names QML delegates bind to; a new role needs an entry here and a case in
    // roleData().
    return {{KindRole, "kind"}, {KeyRole, "key"}, {ChannelIdRole, "channelId"}, {TeamIdRole, "teamId"},
        {TitleRole, "title"}, {TeamNameRole, "teamName"}, {SelectedRole, "selected"}, {UnreadRole, "unread"},
        {ExpandedRole, "expanded"}, {GapBeforeRole, "gapBefore"}};
}

QVariant TeamsRailModel::roleData(const TeamsRailRow &row, int role) const
{
    switch (role) {
    case KindRole: return int(row.kind);
    case KeyRole: return row.key;
    case ChannelIdRole: return row.channelId;
    case TeamIdRole: return row.teamId;
    case TitleRole: return row.title;
    case TeamNameRole: return row.teamName;
    case SelectedRole: return row.selected;
    case UnreadRole: return row.unread;
    case ExpandedRole: return row.expanded;
    case GapBeforeRole: return row.gapBefore;
    default: return {};
    }
}

} // namespace vesk
