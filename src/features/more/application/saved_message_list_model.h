#pragma once

#include "core/models/chat_records.h"
#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// One row of the saved messages list. A message the service listed twice shows twice, so the
// key tells the copies apart ("saved-<id>", then "saved-<id>#2", ...).
struct SavedMessageRow {
    QString key;
    SavedMessage saved;

    friend bool operator==(const SavedMessageRow &, const SavedMessageRow &) = default;

    // The rows of `saved`, in its order.
    static QList<SavedMessageRow> rowsOf(const QList<SavedMessage> &saved);
};

// The saved messages as the dialog lists them, newest first.
class SavedMessageListModel : public KeyedListModel<SavedMessageRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its state holder")
public:
    enum Role { MessageIdRole = Qt::UserRole + 1, AuthorRole, ConversationNameRole, TextRole };
    Q_ENUM(Role)

    using KeyedListModel<SavedMessageRow>::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const SavedMessageRow &row) const override { return row.key; }
    QVariant roleData(const SavedMessageRow &row, int role) const override;
};

} // namespace vesk
