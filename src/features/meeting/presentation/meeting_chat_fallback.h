#pragma once

#include "core/models/chat_records.h"
#include "core/state/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

class MeetingCubit;

// The messages kept in the meeting's state, in their order, as the small meeting chat draws them.
class MeetingChatMessageListModel : public KeyedListModel<ChatMessage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the meeting chat fallback")
public:
    // Delivery: 0 pending, 1 sent, 2 failed. Label: the time for the member's own messages, the
    // author's name, a space and the time for the others'.
    enum Role { MessageIdRole = Qt::UserRole + 1, TextRole, LabelRole, OwnRole, DeliveryRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

    static QString labelOf(const ChatMessage &message);

protected:
    QString rowKey(const ChatMessage &row) const override { return row.id; }
    QVariant roleData(const ChatMessage &row, int role) const override;
};

// The meeting chat shown where the channel's own conversation cannot be: the meeting state's
// messages, and sending into them through the holder. It follows the holder's state.
class MeetingChatFallback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(vesk::meeting::MeetingChatMessageListModel *messages READ messages CONSTANT)
    // The organiser turned the attendees' chat off and that applies to the member.
    Q_PROPERTY(bool closed READ closed NOTIFY closedChanged)
public:
    explicit MeetingChatFallback(QObject *parent = nullptr);
    ~MeetingChatFallback() override;

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    MeetingChatMessageListModel *messages() { return &m_messages; }
    bool closed() const { return m_closed; }

    // Sends the trimmed text; false (nothing sent) when only spaces are left.
    Q_INVOKABLE bool send(const QString &text);

signals:
    void cubitChanged();
    void closedChanged();

private:
    void follow();

    QPointer<MeetingCubit> m_cubit;
    QMetaObject::Connection m_stateConnection;
    MeetingChatMessageListModel m_messages;
    bool m_closed = false;
};

} // namespace vesk::meeting
