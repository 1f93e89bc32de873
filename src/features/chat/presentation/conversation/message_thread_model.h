#pragma once

#include "core/models/chat_records.h"
#include "features/chat/data/message_list_model.h"
#include "features/chat/presentation/conversation/newest_first_model.h"

#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// The holder's messages newest first (row 0 at the bottom of the list), with what each entry
// needs to know of its neighbours: whether it opens a run of its author (`showHeader`) and
// whether the "New messages" divider stands before it (`newMessagesBefore`).
class MessageThreadModel : public NewestFirstModel {
    Q_OBJECT
    QML_ELEMENT
    // The holder's messages model (named again here so that QML tools see it on this type).
    Q_PROPERTY(vesk::MessageListModel *rows READ messageRows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QString lastReadId READ lastReadId WRITE setLastReadId NOTIFY lastReadIdChanged)
    Q_PROPERTY(QString dividerBeforeId READ dividerBeforeId NOTIFY dividerChanged)
public:
    enum Role { ShowHeaderRole = Qt::UserRole + 300, NewMessagesBeforeRole };

    explicit MessageThreadModel(QObject *parent = nullptr);

    MessageListModel *messageRows() const { return qobject_cast<MessageListModel *>(sourceModel()); }

    QString lastReadId() const { return m_lastReadId; }
    void setLastReadId(const QString &id);
    QString dividerBeforeId() const { return m_dividerId; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of message `id`, or -1 when it is not loaded.
    Q_INVOKABLE int rowOf(const QString &id) const;
    // The id of the message at `row` when a member acts on it (a system line is not), else "".
    Q_INVOKABLE QString actionableIdAt(int row) const;
    // The message of `id` as the holder has it.
    std::optional<ChatMessage> message(const QString &id) const;

signals:
    void lastReadIdChanged();
    void dividerChanged();

private:
    const MessageListModel *messages() const;
    void followSource();
    // Row `row` lost or changed the entry before it.
    void neighbourChanged(int row);
    void findDivider();
    // After a structural change, the entries' neighbours and the divider are looked at once the
    // views have taken the change in: told during the change, a view would hand the new value to
    // the delegate that stood at that row before it, and keep it there after the rows moved.
    void afterRowsMoved(const QModelIndex &neighbour);
    void refreshAfterRowsMoved();

    QString m_lastReadId;
    QString m_dividerId;
    QSet<QString> m_neighboursToRefresh;
    bool m_refreshQueued = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesk
