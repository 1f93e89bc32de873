#pragma once

#include "core/state/keyed_list_model.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The rows of a teams dialog's list (members, bans, webhooks, invitations, channels to join):
// each row a map whose "key" entry is its stable key; the roles are the map's entries named at
// construction. Updated by diff, so a reload keeps the rows that did not change.
class DialogRowModel : public KeyedListModel<QVariantMap> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its dialog's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    DialogRowModel(QList<QByteArray> roles, QObject *parent);

    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(rows().size()); }
    void update(const QList<QVariantMap> &next);
    // The row of `key`, or an empty map.
    Q_INVOKABLE QVariantMap row(const QString &key) const;

signals:
    void countChanged();

protected:
    QString rowKey(const QVariantMap &row) const override { return row.value(QStringLiteral("key")).toString(); }
    QVariant roleData(const QVariantMap &row, int role) const override;

private:
    QList<QByteArray> m_roles;
};

} // namespace vesk
