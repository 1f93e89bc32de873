#include "features/chat/data/send_settlement.h"

#include "features/chat/data/chat_store.h"
#include "features/chat/data/send_queue.h"

namespace vesk {

SendSettlement::SendSettlement(SendQueue &queue, std::function<std::shared_ptr<ChatStore>()> store, QObject *parent)
    : QObject(parent)
{
    connect(&queue, &SendQueue::outcomes, this, [store = std::move(store)](const SendOutcome &outcome) {
        if (const std::shared_ptr<ChatStore> current = store())
            settle(*current, outcome);
    });
}

bool SendSettlement::settle(ChatStore &store, const SendOutcome &outcome)
{
    const QString &c = outcome.channelId;
    const std::optional<ChatMessage> local = store.message(c, outcome.clientId);
    if (outcome.state == SendState::failed) {
        if (!local || local->delivery == MessageDelivery::failed)
            return local.has_value();
        ChatMessage failed = *local;
        failed.delivery = MessageDelivery::failed;
        store.replaceMessage(c, failed);
        return true;
    }
    store.forgetForwardSource(outcome.clientId);
    if (!outcome.message || !local)
        return false; // the live echo came first and already took its place
    const ChatMessage &served = *outcome.message;
    if (!served.id.isEmpty() && served.id != outcome.clientId) {
        // A lone answer cannot name the message it quotes: keep the quote it was sent with, as
        // the live echo does.
        ChatMessage kept = served;
        if (!kept.replyTo)
            kept.replyTo = local->replyTo;
        store.upsertMessage(c, kept, outcome.clientId);
    } else {
        ChatMessage sent = *local;
        sent.delivery = MessageDelivery::sent;
        store.replaceMessage(c, sent);
    }
    return true;
}

} // namespace vesk
