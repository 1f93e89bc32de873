#pragma once

#include "core/models/people.h"
#include "core/state/keyed_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// One row of the participants panel: someone present, invited, waiting in the lobby or removed.
struct ParticipantRow {
    QString key; // the user id; invitees known only by an address get a key of their own
    Person person; // as the avatar shows it
    QString label; // the name as the row shows it
    bool micOn = false;
    bool cameraOn = false;
    bool own = false;
    bool invited = false;
    bool ringable = false;
    bool hasMenu = false;

    friend bool operator==(const ParticipantRow &, const ParticipantRow &) = default;
};

// The rows of one section of the participants panel, in the order the meeting lists them.
class ParticipantRowListModel : public KeyedListModel<ParticipantRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the participants panel")
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        PersonRole,
        LabelRole,
        MicOnRole,
        CameraOnRole,
        OwnRole,
        InvitedRole,
        RingableRole,
        HasMenuRole,
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const ParticipantRow &row) const override { return row.key; }
    QVariant roleData(const ParticipantRow &row, int role) const override;
};

} // namespace vesk::meeting
