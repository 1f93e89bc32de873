/*
 * Serves a list of maps to a view, where a role number is a position in the list of names given at
 * construction. New rows go through the base class's `apply`, and `roleData` turns a role number
 * back into the name of a map entry.
 */
#include "features/teams/presentation/dialog_row_model.h"

namespace vesk {

DialogRowModel::DialogRowModel(QList<QByteArray> roles, QObject *parent)
    : KeyedListModel<QVariantMap>(parent), m_roles(std::move(roles))
{
}

QHash<int, QByteArray> DialogRowModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + int(i), m_roles.at(i));
    return names;
}

// The count is taken before the rows change, so replacing one row by another emits no
// `countChanged`.
void DialogRowModel::update(const QList<QVariantMap> &next)
{
    const int before = count();
    apply(next);
    if (count() != before)
        emit countChanged();
}

QVariantMap DialogRowModel::row(const QString &key) const
{
    for (const QVariantMap &entry : rows()) {
        if (rowKey(entry) == key)
            return entry;
    }
    return {};
}

// For names {"key", "userId"}, role UserRole + 2 gives position 1, hence "userId". Built-in roles
// fall below zero and yield an invalid value.
QVariant DialogRowModel::roleData(const QVariantMap &row, int role) const
{
    const int at = role - Qt::UserRole - 1;
    if (at < 0 || at >= m_roles.size())
        return {};
    return row.value(QString::fromLatin1(m_roles.at(at)));
}

} // namespace vesk
