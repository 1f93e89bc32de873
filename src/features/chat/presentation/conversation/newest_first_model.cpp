/*
 * Reverses a source model by sorting on row position alone, whatever the rows contain.
 */
#include "features/chat/presentation/conversation/newest_first_model.h"

namespace vesk {

NewestFirstModel::NewestFirstModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void NewestFirstModel::setRows(QAbstractItemModel *rows)
{
    if (rows == sourceModel())
        return;
    setSourceModel(rows);
    // The proxy sorts only once a column is chosen.
    sort(0);
    emit rowsChanged();
}

bool NewestFirstModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Of source rows 0 to 2, row 2 comes first.
    return left.row() > right.row();
}

} // namespace vesk
