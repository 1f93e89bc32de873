/*
 * Derives the rail's rows from a conversation list and the fold flags of its sections. A new
 * source, a signal from it or a changed flag all lead to follow, which rebuilds the wanted rows
 * and hands them to the keyed base through apply. The source's rows must keep each section
 * together, since a section is recognised by its name differing from the row before.
 */
#include "features/chat/presentation/rail/rail_section_model.h"

namespace vesk {

RailSectionModel::RailSectionModel(QObject *parent) : KeyedListModel<RailRow>(parent) { }

void RailSectionModel::setRows(ConversationListModel *rows)
{
    if (rows == m_source)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_source = rows;
    if (rows) {
        // Each signal of the conversations' list leaves it whole, so the shown rows follow it at
        // once; the diff sends the list only what changed.
        const auto again = [this] { follow(); };
        // The destroyed connection matters as much as the others: m_source is a bare pointer, and
        // follow and roleData would read it after the list is gone.
        m_connections = {connect(rows, &QAbstractItemModel::rowsInserted, this, again),
            connect(rows, &QAbstractItemModel::rowsRemoved, this, again),
            connect(rows, &QAbstractItemModel::rowsMoved, this, again),
            connect(rows, &QAbstractItemModel::modelReset, this, again),
            connect(rows, &QAbstractItemModel::layoutChanged, this, again),
            connect(rows, &QAbstractItemModel::dataChanged, this, again),
            connect(rows, &QObject::destroyed, this, [this] { setRows(nullptr); })};
    }
    follow();
    emit rowsChanged();
}

void RailSectionModel::setFolding(bool &flag, bool expanded)
{
    if (flag == expanded)
        return;
    // `flag` is one of the three members, and it must be set before follow, which reads it through
    // expanded.
    flag = expanded;
    follow();
    emit foldingChanged();
}

void RailSectionModel::follow()
{
    QList<RailRow> shown;
    int hidden = 0;
    if (m_source) {
        const QList<ConversationRow> &all = m_source->rows();
        shown.reserve(all.size());
        const QString *previous = nullptr;
        for (const ConversationRow &row : all) {
            // With pinned a, b and recent c, d, folding pinned leaves a (marked folded), c and d.
            const bool opens = !previous || *previous != row.section;
            previous = &row.section;
            const bool open = expanded(row.section);
            if (open || opens)
                shown.append(RailRow{row, !open});
            // Counts folded rows too, so the number does not depend on whether the section is
            // open.
            if (row.section == QLatin1String("hidden"))
                ++hidden;
        }
    }
    apply(shown);
    if (hidden != m_hiddenCount) {
        m_hiddenCount = hidden;
        emit countsChanged();
    }
}

bool RailSectionModel::expanded(const QString &section) const
{
    if (section == QLatin1String("pinned"))
        return m_pinned;
    if (section == QLatin1String("recent"))
        return m_recent;
    // Any section name other than the two above follows the hidden flag.
    return m_hidden;
}

QVariant RailSectionModel::roleData(const RailRow &row, int role) const
{
    if (role == FoldedRole)
        return row.folded;
    return m_source ? m_source->roleData(row.row, role) : QVariant();
}

QHash<int, QByteArray> RailSectionModel::roleNames() const
{
    static const QHash<int, QByteArray> names = [] {
        QHash<int, QByteArray> all = ConversationListModel::conversationRoles();
        all.insert(FoldedRole, "folded");
        return all;
    }();
    return names;
}

int RailSectionModel::rowOf(const QString &id) const
{
    // Qualified because rows() in this class returns the source list, not the shown rows.
    const QList<RailRow> &shown = KeyedListModel<RailRow>::rows();
    for (qsizetype row = 0; row < shown.size(); ++row) {
        if (shown.at(row).row.conversation.id == id)
            return int(row);
    }
    return -1;
}

} // namespace vesk
