#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// A list model's rows in reverse order, kept in step row by row: the message list lays the
// newest message at row 0 and grows upward.
class NewestFirstModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant rows READ rowsValue WRITE setRowsValue NOTIFY rowsChanged)
public:
    explicit NewestFirstModel(QObject *parent = nullptr);
    void setRows(QAbstractItemModel *rows);
    // A list model (QML sees the holder's models only as objects).
    QVariant rowsValue() const { return QVariant::fromValue<QObject *>(sourceModel()); }
    void setRowsValue(const QVariant &rows) { setRows(qobject_cast<QAbstractItemModel *>(rows.value<QObject *>())); }

signals:
    void rowsChanged();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace vesk
