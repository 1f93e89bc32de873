#pragma once

#include "core/models/team_meeting_records.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The team as the manage-team dialog shows it. Role and visibility are the values of
// `TeamRole` and `TeamVisibility`; a team gone from the holder reads as an empty one of its id.
struct ManagedTeam {
    Q_GADGET
    QML_VALUE_TYPE(managedTeam)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(int role MEMBER role)
    Q_PROPERTY(bool archived MEMBER archived)
    Q_PROPERTY(int visibility MEMBER visibility)
    Q_PROPERTY(bool membersKnown MEMBER membersKnown)
    Q_PROPERTY(QStringList channelNames MEMBER channelNames)
public:
    QString id;
    QString name;
    QString description;
    int role = int(TeamRole::unknown);
    bool archived = false;
    int visibility = int(TeamVisibility::unknown);
    bool membersKnown = false;
    QStringList channelNames;

    static ManagedTeam of(const Team &team);
};

} // namespace vesk
