#pragma once

#include "features/chat/application/chat_list_models.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// One row of the rail as the list shows it: the conversation's row and whether it stands in for
// its collapsed section.
struct RailRow {
    ConversationRow row;
    bool folded = false;

    friend bool operator==(const RailRow &, const RailRow &) = default;
};

// The rail's rows as the list shows them: a collapsed section keeps only its first row, marked
// `folded` (the list draws it as its section header alone), so the rows of a collapsed section
// are never built. The rows follow the conversations' list by diff: a conversation that moves up
// on a new message is one moved row, so the list keeps its delegates and the keyboard's row.
class RailSectionModel : public KeyedListModel<RailRow> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ConversationListModel *rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(bool pinnedExpanded READ pinnedExpanded WRITE setPinnedExpanded NOTIFY foldingChanged)
    Q_PROPERTY(bool recentExpanded READ recentExpanded WRITE setRecentExpanded NOTIFY foldingChanged)
    Q_PROPERTY(bool hiddenExpanded READ hiddenExpanded WRITE setHiddenExpanded NOTIFY foldingChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY countsChanged)
public:
    enum Role { FoldedRole = Qt::UserRole + 200 };

    explicit RailSectionModel(QObject *parent = nullptr);

    void setRows(ConversationListModel *rows);
    ConversationListModel *rows() const { return m_source; }
    bool pinnedExpanded() const { return m_pinned; }
    bool recentExpanded() const { return m_recent; }
    bool hiddenExpanded() const { return m_hidden; }
    void setPinnedExpanded(bool expanded) { setFolding(m_pinned, expanded); }
    void setRecentExpanded(bool expanded) { setFolding(m_recent, expanded); }
    void setHiddenExpanded(bool expanded) { setFolding(m_hidden, expanded); }
    int hiddenCount() const { return m_hiddenCount; }

    QHash<int, QByteArray> roleNames() const override;

    // The row of the conversation `id`, or -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString &id) const;

signals:
    void rowsChanged();
    void foldingChanged();
    void countsChanged();

protected:
    QString rowKey(const RailRow &row) const override { return row.row.conversation.id; }
    QVariant roleData(const RailRow &row, int role) const override;

private:
    bool expanded(const QString &section) const;
    void setFolding(bool &flag, bool expanded);
    // Brings the shown rows in line with the conversations' list and the sections' folding.
    void follow();

    ConversationListModel *m_source = nullptr;
    bool m_pinned = true;
    bool m_recent = true;
    bool m_hidden = false;
    int m_hiddenCount = 0;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesk
