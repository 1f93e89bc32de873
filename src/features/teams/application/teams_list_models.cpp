#include "features/teams/application/teams_list_models.h"

#include <QVariantMap>

namespace vesk {

namespace {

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
    return row.id + QLatin1Char('/') + (row.channels.isEmpty() ? QString() : row.channels.constFirst().id);
}

QVariant PinnedChannelListModel::roleData(const Team &row, int role) const
{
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

QHash<int, QByteArray> ChannelPostListModel::roleNames() const
{
    return {{IdRole, "id"}, {AuthorIdRole, "authorId"}, {AuthorNameRole, "authorName"}, {MineRole, "mine"},
        {TextRole, "text"}, {TimeLabelRole, "timeLabel"}, {ReactionsRole, "reactions"}, {ReplyToRole, "replyTo"},
        {DeliveryRole, "delivery"}, {ReplyCountRole, "replyCount"}, {EditedRole, "edited"}, {DeletedRole, "deleted"}};
}

void ChannelPostListModel::show(const QList<ChatMessage> &messages)
{
    QList<ChatMessage> unique;
    unique.reserve(messages.size());
    QSet<QString> seen;
    for (const ChatMessage &message : messages) {
        if (!seen.contains(message.id)) {
            seen.insert(message.id);
            unique.append(message);
        }
    }
    apply(unique);
}

QVariant ChannelPostListModel::roleData(const ChatMessage &m, int role) const
{
    switch (role) {
    case IdRole: return m.id;
    case AuthorIdRole: return m.author.id;
    case AuthorNameRole: return m.author.name;
    case MineRole: return m.author.isMe;
    case TextRole: return m.text;
    case TimeLabelRole: return m.timeLabel;
    case ReactionsRole: {
        QVariantList reactions;
        for (const Reaction &r : m.reactions)
            reactions.append(QVariantMap{{QStringLiteral("emoji"), r.emoji}, {QStringLiteral("count"), r.count},
                {QStringLiteral("mine"), r.mine}});
        return reactions;
    }
    case ReplyToRole: {
        if (!m.replyTo)
            return QVariantMap();
        const MessageQuote &q = *m.replyTo;
        return QVariantMap{{QStringLiteral("messageId"), q.messageId}, {QStringLiteral("authorName"), q.authorName},
            {QStringLiteral("timeLabel"), q.timeLabel}, {QStringLiteral("text"), q.text}};
    }
    case DeliveryRole: return int(m.delivery);
    case ReplyCountRole: return m.replyCount;
    case EditedRole: return m.edited;
    case DeletedRole: return m.deleted;
    default: return {};
    }
}

} // namespace vesk
