#pragma once

#include "core/models/chat_records.h"
#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// One line of the Files tab. Lines are keyed by position: the list is only ever replaced whole.
struct SharedItemRow {
    int position = 0;
    SharedItem item;

    friend bool operator==(const SharedItemRow &, const SharedItemRow &) = default;
};

class SharedItemListModel : public KeyedListModel<SharedItemRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the shared items state")
public:
    // The size in bytes, -1 when the service gave none.
    enum Role { NameRole = Qt::UserRole + 1, CategoryRole, SizeBytesRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const SharedItemRow &row) const override { return QString::number(row.position); }
    QVariant roleData(const SharedItemRow &row, int role) const override;
};

} // namespace vesk
