#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// A list model's rows in reverse order, kept in step row by row: the message list lays the
// newest message at row 0 and grows upward.
class NewestFirstModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *rows READ sourceModel WRITE setRows NOTIFY rowsChanged)
public:
    explicit NewestFirstModel(QObject *parent = nullptr);
    void setRows(QAbstractItemModel *rows);

signals:
    void rowsChanged();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace vesk
