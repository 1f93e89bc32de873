#pragma once

#include "core/models/team_meeting_records.h"
#include "core/state/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// The other people in the call, in display order (one tile each).
class ParticipantListModel : public KeyedListModel<MeetingParticipant> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the meeting state holder")
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        NameRole,
        MicOnRole,
        CameraOnRole,
        HandRaisedRole,
        PinnedRole,
        SpotlightedRole,
        ScreenSharingRole,
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const MeetingParticipant &row) const override { return row.person.id; }
    QVariant roleData(const MeetingParticipant &row, int role) const override;
};

// One received stream of a remote participant: camera and microphone, or screen.
struct FeedRow {
    QString userId;
    bool screen = false;
    QPointer<QObject> stream; // the engine's MediaStream
    friend bool operator==(const FeedRow &, const FeedRow &) = default;
};

// The remote streams the stage shows, cameras first in arrival order, then screens.
class FeedListModel : public KeyedListModel<FeedRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the meeting state holder")
public:
    enum Role { UserIdRole = Qt::UserRole + 1, ScreenRole, StreamRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const FeedRow &row) const override
    {
        return row.screen ? row.userId + QStringLiteral("#screen") : row.userId;
    }
    QVariant roleData(const FeedRow &row, int role) const override;
};

} // namespace vesk::meeting
