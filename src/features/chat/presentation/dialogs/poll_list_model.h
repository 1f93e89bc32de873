#pragma once

#include "core/models/chat_records.h"
#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// The polls of one conversation, in the order the service gave them.
class PollListModel : public KeyedListModel<Poll> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the polls dialog")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        QuestionRole,
        ClosedRole,
        MineRole,
        MultiChoiceRole,
        TotalVotesRole,
        OptionsRole, // [{id, label, voteCount, voted}]
    };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const Poll &row) const override { return row.id; }
    QVariant roleData(const Poll &row, int role) const override;
};

} // namespace vesk
