#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace vesk {

// The one list-model pattern: rows are values with a stable key; `apply` turns the rows on
// screen into `next` with row-level inserts, removes, moves and `dataChanged` for the roles
// that differ, so views keep their scroll position, selection and delegates.
// Subclasses add Q_OBJECT (and QML_ELEMENT / QML_UNCREATABLE), a roles enum, `roleNames`,
// `rowKey` and `roleData`. Keys in one list must be unique.
template<typename Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return roleData(m_rows.at(index.row()), role);
    }

    const QList<Row> &rows() const { return m_rows; }

    void apply(const QList<Row> &next)
    {
        removeMissing(next);
        QSet<QString> present;
        present.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            present.insert(rowKey(row));

        for (qsizetype i = 0; i < next.size(); ++i) {
            const QString key = rowKey(next.at(i));
            if (!present.contains(key)) {
                insertRun(next, i, present);
                continue;
            }
            if (rowKey(m_rows.at(i)) != key)
                moveHere(key, int(i));
            updateRow(int(i), next.at(i));
        }
    }

    // For a holder that knows exactly what changed (a live event in a long list): the same
    // signals as `apply` would send, without comparing whole lists.
    void insertRowAt(int at, const Row &row)
    {
        beginInsertRows({}, at, at);
        m_rows.insert(at, row);
        endInsertRows();
    }
    void replaceRowAt(int at, const Row &row) { updateRow(at, row); }
    void removeRowAt(int at)
    {
        beginRemoveRows({}, at, at);
        m_rows.remove(at);
        endRemoveRows();
    }

protected:
    virtual QString rowKey(const Row &row) const = 0;
    virtual QVariant roleData(const Row &row, int role) const = 0;

private:
    void removeMissing(const QList<Row> &next)
    {
        QSet<QString> wanted;
        wanted.reserve(next.size());
        for (const Row &row : next)
            wanted.insert(rowKey(row));
        for (int last = int(m_rows.size()) - 1; last >= 0;) {
            if (wanted.contains(rowKey(m_rows.at(last)))) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(rowKey(m_rows.at(first - 1))))
                --first;
            beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }
    }

    // Inserts the run of new rows that starts at `from`; leaves `from` on the run's last row.
    void insertRun(const QList<Row> &next, qsizetype &from, QSet<QString> &present)
    {
        qsizetype end = from;
        while (end < next.size() && !present.contains(rowKey(next.at(end))))
            ++end;
        beginInsertRows({}, int(from), int(end - 1));
        for (qsizetype k = from; k < end; ++k) {
            m_rows.insert(k, next.at(k));
            present.insert(rowKey(next.at(k)));
        }
        endInsertRows();
        from = end - 1;
    }

    void moveHere(const QString &key, int to)
    {
        int from = to + 1;
        while (rowKey(m_rows.at(from)) != key)
            ++from;
        beginMoveRows({}, from, from, {}, to);
        m_rows.move(from, to);
        endMoveRows();
    }

    void updateRow(int at, const Row &row)
    {
        if (m_rows.at(at) == row)
            return;
        QList<int> changed;
        const auto roles = roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            if (roleData(m_rows.at(at), it.key()) != roleData(row, it.key()))
                changed.append(it.key());
        }
        m_rows[at] = row;
        if (!changed.isEmpty())
            emit dataChanged(index(at), index(at), changed);
    }

    QList<Row> m_rows;
};

} // namespace vesk
