#pragma once

#include "core/state/keyed_list_model.h"
#include "features/teams/application/teams_state.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// One team of the rail as shown: its visible channels (each a map of id, name, unread, private,
// privacy, layout, topic, notifications, hidden, pinned) and whether it is collapsed.
struct TeamRow {
    QString id;
    QString name;
    QString description;
    TeamRole role = TeamRole::unknown;
    bool archived = false;
    bool collapsed = false;
    int memberCount = 0;
    bool membersKnown = false;
    int channelCount = 0;
    QVariantList channels;

    static QList<TeamRow> of(const TeamsState &state);
    friend bool operator==(const TeamRow &, const TeamRow &) = default;
};

// The visible teams, in the service's order.
class TeamListModel : public KeyedListModel<TeamRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the teams state holder")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        TeamRoleRole, // 0 owner, 1 admin, 2 member, 3 unknown
        ArchivedRole,
        CollapsedRole,
        MemberCountRole,
        MembersKnownRole,
        ChannelCountRole,
        ChannelsRole,
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const TeamRow &row) const override { return row.id; }
    QVariant roleData(const TeamRow &row, int role) const override;
};

// The pinned channels, each with the team it belongs to.
class PinnedChannelListModel : public KeyedListModel<Team> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the teams state holder")
public:
    enum Role { ChannelIdRole = Qt::UserRole + 1, ChannelNameRole, TeamIdRole, TeamNameRole, UnreadRole, PrivateRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    // A channel may be pinned through two teams of the same id only in a malformed answer; the
    // key still tells the entries apart.
    QString rowKey(const Team &row) const override;
    QVariant roleData(const Team &row, int role) const override;
};

} // namespace vesk
