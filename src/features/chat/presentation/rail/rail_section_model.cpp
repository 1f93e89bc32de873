#include "features/chat/presentation/rail/rail_section_model.h"

namespace vesk {

namespace {

constexpr int kFoldedRole = Qt::UserRole + 200;

} // namespace

RailSectionModel::RailSectionModel(QObject *parent) : QSortFilterProxyModel(parent) { }

void RailSectionModel::setRows(QAbstractItemModel *rows)
{
    if (rows == sourceModel())
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    setSourceModel(rows);
    m_sectionRole = rows ? rows->roleNames().key("section", -1) : -1;
    m_idRole = rows ? rows->roleNames().key("id", -1) : -1;
    if (rows) {
        // Which row opens a section depends on its neighbours: look again after any change of
        // the rows' order or membership.
        const auto again = [this] { refoldSoon(); };
        m_connections = {connect(rows, &QAbstractItemModel::rowsInserted, this, again),
            connect(rows, &QAbstractItemModel::rowsRemoved, this, again),
            connect(rows, &QAbstractItemModel::rowsMoved, this, again),
            connect(rows, &QAbstractItemModel::modelReset, this, again),
            connect(rows, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    if (roles.isEmpty() || roles.contains(m_sectionRole))
                        refoldSoon();
                })};
    }
    refold();
    emit rowsChanged();
}

void RailSectionModel::setFolding(bool &flag, bool expanded)
{
    if (flag == expanded)
        return;
    flag = expanded;
    refold();
    emit foldingChanged();
}

void RailSectionModel::refoldSoon()
{
    if (m_refoldPending)
        return;
    m_refoldPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refoldPending = false;
            refold();
        },
        Qt::QueuedConnection);
}

void RailSectionModel::refold()
{
    invalidateFilter();
    // A row that stays may now open a folded section, or no longer: tell its delegate.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {kFoldedRole});
    int hidden = 0;
    if (QAbstractItemModel *rows = sourceModel()) {
        for (int row = rows->rowCount() - 1; row >= 0 && sectionAt(row) == QLatin1String("hidden"); --row)
            ++hidden;
    }
    if (hidden != m_hiddenCount) {
        m_hiddenCount = hidden;
        emit countsChanged();
    }
}

QString RailSectionModel::sectionAt(int sourceRow) const
{
    const QAbstractItemModel *rows = sourceModel();
    if (!rows || sourceRow < 0 || sourceRow >= rows->rowCount())
        return QString();
    return rows->index(sourceRow, 0).data(m_sectionRole).toString();
}

bool RailSectionModel::expanded(const QString &section) const
{
    if (section == QLatin1String("pinned"))
        return m_pinned;
    if (section == QLatin1String("recent"))
        return m_recent;
    return m_hidden;
}

bool RailSectionModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const QString section = sectionAt(sourceRow);
    return expanded(section) || sectionAt(sourceRow - 1) != section;
}

QVariant RailSectionModel::data(const QModelIndex &index, int role) const
{
    if (role == kFoldedRole)
        return !expanded(QSortFilterProxyModel::data(index, m_sectionRole).toString());
    return QSortFilterProxyModel::data(index, role);
}

QHash<int, QByteArray> RailSectionModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(kFoldedRole, "folded");
    return names;
}

int RailSectionModel::rowOf(const QString &id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (index(row, 0).data(m_idRole).toString() == id)
            return row;
    }
    return -1;
}

} // namespace vesk
