#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace vesk {

class ChatStore;
class SendQueue;
struct SendOutcome;

// Settles the local copy of each message written here in the chat store as soon as its send
// ends, whether or not a chat page (and its state holder) is there to see it: a later holder finds
// the message once, sent, or failed with its Retry. One per process, made by the container;
// holders apply the same rule to the store they took, which changes nothing the second time.
class SendSettlement : public QObject {
    Q_OBJECT
public:
    // `store` answers the process's store at the time an outcome comes (it is replaced at sign-out).
    SendSettlement(SendQueue &queue, std::function<std::shared_ptr<ChatStore>()> store, QObject *parent = nullptr);

    // Puts the outcome on the local copy: the service's message in its place (a message written
    // later and still on its way stays after it), or the copy marked failed. Answers whether the
    // store held the copy.
    static bool settle(ChatStore &store, const SendOutcome &outcome);
};

} // namespace vesk
