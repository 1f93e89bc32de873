#pragma once

#include "core/state/keyed_list_model.h"
#include "features/teams/application/teams_state.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class TeamsCubit;

// One row of the teams rail as the list shows it.
struct TeamsRailRow {
    enum Kind { PinnedSection, Pinned, TeamsSection, TeamEntry, ChannelEntry, SeeAll };

    Kind kind = PinnedSection;
    QString key;
    QString channelId; // pinned and channel rows
    QString teamId; // every row of a team, pinned rows included
    QString title; // team or channel name (the screen names sections and "See all channels")
    QString teamName; // pinned rows: the channel's team
    bool selected = false;
    bool unread = false;
    bool expanded = false; // sections
    bool gapBefore = false; // 12 px above it

    friend bool operator==(const TeamsRailRow &, const TeamsRailRow &) = default;
};

// The rows of the teams rail, top to bottom: the Pinned section and its channels (every pinned
// channel, whatever the filters), the Your teams section and its teams, each with its visible
// channels and "See all channels" while it is expanded. Follows the holder's every state.
class TeamsRailModel : public KeyedListModel<TeamsRailRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsScreenActions")
    Q_MOC_INCLUDE("features/teams/application/teams_cubit.h")
    Q_PROPERTY(vesk::TeamsCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
public:
    // The kinds of rows, as QML reads them.
    enum Kind {
        PinnedSection = TeamsRailRow::PinnedSection,
        Pinned = TeamsRailRow::Pinned,
        TeamsSection = TeamsRailRow::TeamsSection,
        TeamEntry = TeamsRailRow::TeamEntry,
        ChannelEntry = TeamsRailRow::ChannelEntry,
        SeeAll = TeamsRailRow::SeeAll,
    };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        ChannelIdRole,
        TeamIdRole,
        TitleRole,
        TeamNameRole,
        SelectedRole,
        UnreadRole,
        ExpandedRole,
        GapBeforeRole,
    };

    explicit TeamsRailModel(QObject *parent = nullptr);

    TeamsCubit *cubit() const { return m_cubit; }
    void setCubit(TeamsCubit *cubit);
    QHash<int, QByteArray> roleNames() const override;

    // The rows for a state.
    static QList<TeamsRailRow> rowsOf(const TeamsState &state);
    // The row of the selected channel's first listing, or -1.
    Q_INVOKABLE int selectedRow() const;

signals:
    void cubitChanged();

protected:
    QString rowKey(const TeamsRailRow &row) const override { return row.key; }
    QVariant roleData(const TeamsRailRow &row, int role) const override;

private:
    void refresh();

    QPointer<TeamsCubit> m_cubit;
    QMetaObject::Connection m_stateConnection;
};

} // namespace vesk
