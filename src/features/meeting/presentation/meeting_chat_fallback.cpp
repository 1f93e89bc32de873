/*
 * Shows the chat messages held in the meeting state and sends new ones back through the same
 * holder. Each state change runs `follow`, which hands the messages to the list model and
 * recomputes whether the chat is closed. `send` adds no row itself: a message appears once the
 * holder's state contains it.
 */
#include "meeting_chat_fallback.h"

#include "features/meeting/application/meeting_cubit.h"

namespace vesk::meeting {

QHash<int, QByteArray> MeetingChatMessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {TextRole, "text"}, {LabelRole, "label"}, {OwnRole, "own"},
        {DeliveryRole, "delivery"}};
}

QString MeetingChatMessageListModel::labelOf(const ChatMessage &message)
{
    if (message.author.isMe)
        return message.timeLabel;
    return message.author.name + QLatin1Char(' ') + message.timeLabel;
}

QVariant MeetingChatMessageListModel::roleData(const ChatMessage &row, int role) const
{
    switch (role) {
    case MessageIdRole: return row.id;
    case TextRole: return row.text;
    case LabelRole: return labelOf(row);
    case OwnRole: return row.author.isMe;
    case DeliveryRole: return int(row.delivery);
    default: return {};
    }
}

MeetingChatFallback::MeetingChatFallback(QObject *parent) : QObject(parent) { }

MeetingChatFallback::~MeetingChatFallback()
{
    // Members are destroyed before the QObject base drops its connections, so this is cut first to
    // keep `follow` from running on a destroyed model.
    QObject::disconnect(m_stateConnection);
}

MeetingCubit *MeetingChatFallback::cubit() const
{
    return m_cubit;
}

void MeetingChatFallback::setCubit(MeetingCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    // Without this the previous holder's state changes would go on triggering `follow`.
    QObject::disconnect(m_stateConnection);
    m_cubit = cubit;
    if (cubit)
        m_stateConnection = QObject::connect(cubit, &CubitBase::stateChanged, this, [this] { follow(); });
    // Runs before the signal so that whoever reacts to it already finds the new holder's messages.
    follow();
    emit cubitChanged();
}

void MeetingChatFallback::follow()
{
    if (!m_cubit) {
        m_messages.apply({});
        return;
    }
    const MeetingState &state = m_cubit->state();
    m_messages.apply(state.chatMessages);
    // Both parts are needed: with chat turned off for attendees, a member the rights do not apply
    // to still sees it open.
    const bool closed = state.rightsApplyToMe && !state.attendeeRights.chat;
    if (closed != m_closed) {
        m_closed = closed;
        emit closedChanged();
    }
}

bool MeetingChatFallback::send(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_cubit)
        return false;
    m_cubit->sendChatMessage(trimmed);
    return true;
}

} // namespace vesk::meeting
