#pragma once

#include "features/chat/application/chat_list_models.h"

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The rail's rows as the list shows them: a collapsed section keeps only its first row, marked
// `folded` (the list draws it as its section header alone), so the rows of a collapsed section
// are never built.
class RailSectionModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ConversationListModel *rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(bool pinnedExpanded READ pinnedExpanded WRITE setPinnedExpanded NOTIFY foldingChanged)
    Q_PROPERTY(bool recentExpanded READ recentExpanded WRITE setRecentExpanded NOTIFY foldingChanged)
    Q_PROPERTY(bool hiddenExpanded READ hiddenExpanded WRITE setHiddenExpanded NOTIFY foldingChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY countsChanged)
public:
    explicit RailSectionModel(QObject *parent = nullptr);

    void setRows(QAbstractItemModel *rows);
    ConversationListModel *rows() const { return qobject_cast<ConversationListModel *>(sourceModel()); }
    bool pinnedExpanded() const { return m_pinned; }
    bool recentExpanded() const { return m_recent; }
    bool hiddenExpanded() const { return m_hidden; }
    void setPinnedExpanded(bool expanded) { setFolding(m_pinned, expanded); }
    void setRecentExpanded(bool expanded) { setFolding(m_recent, expanded); }
    void setHiddenExpanded(bool expanded) { setFolding(m_hidden, expanded); }
    int hiddenCount() const { return m_hiddenCount; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the conversation `id`, or -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString &id) const;

signals:
    void rowsChanged();
    void foldingChanged();
    void countsChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString sectionAt(int sourceRow) const;
    bool expanded(const QString &section) const;
    void setFolding(bool &flag, bool expanded);
    void refold();
    // Once per turn of the event loop, however many rows moved in it.
    void refoldSoon();

    bool m_refoldPending = false;
    int m_sectionRole = -1;
    int m_idRole = -1;
    bool m_pinned = true;
    bool m_recent = true;
    bool m_hidden = false;
    int m_hiddenCount = 0;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesk
