#pragma once

#include <QIdentityProxyModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class MessageListModel;

// The side chat's messages with one role more, `grouped`: the message continues the run of the
// one before it (same author, and that one has no reactions, which end a run). A change of one
// row re-announces the row after it, whose run may have begun or ended with it.
class SideChatRunsModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chat/data/message_list_model.h")
    Q_PROPERTY(vesk::MessageListModel *messages READ messages WRITE setMessages NOTIFY messagesChanged)
public:
    // After every role of the chat's message list.
    static constexpr int GroupedRole = Qt::UserRole + 100;

    explicit SideChatRunsModel(QObject *parent = nullptr);

    MessageListModel *messages() const { return m_messages; }
    void setMessages(MessageListModel *messages);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Whether the message at `row` continues the run of the one before it.
    bool grouped(int row) const;

signals:
    void messagesChanged();

private:
    void announce(int row);

    QPointer<MessageListModel> m_messages;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesk
