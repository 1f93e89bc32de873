#pragma once

#include "core/state/keyed_list_model.h"
#include "features/meeting/application/meeting_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// The floating reactions on the stage, keyed by their identifier so a rising reaction keeps its
// animation while others come and go.
class MeetingReactionListModel : public KeyedListModel<MeetingReaction> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the in-meeting scene")
public:
    enum Role { ReactionIdRole = Qt::UserRole + 1, EmojiRole, XRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const MeetingReaction &row) const override { return QString::number(row.id); }
    QVariant roleData(const MeetingReaction &row, int role) const override;
};

} // namespace vesk::meeting
