/*
 * Exposes the name, category and size of shared items as roles for QML.
 */
#include "features/chat/presentation/tabs/shared_item_list_model.h"

namespace vesk {

QHash<int, QByteArray> SharedItemListModel::roleNames() const
{
    return {{NameRole, "name"}, {CategoryRole, "category"}, {SizeBytesRole, "sizeBytes"}};
}

QVariant SharedItemListModel::roleData(const SharedItemRow &row, int role) const
{
    switch (role) {
    case NameRole: return row.item.name;
    case CategoryRole: return int(row.item.category);
    // A double holds the byte count as a JavaScript number; a known size of 0 stays distinct from
    // -1.
    case SizeBytesRole: return row.item.sizeBytes ? double(*row.item.sizeBytes) : -1.0;
    default: return {};
    }
}

} // namespace vesk
