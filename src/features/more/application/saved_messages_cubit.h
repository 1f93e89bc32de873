#pragma once

#include "core/api/api_failure.h"
#include "core/models/chat_records.h"
#include "core/state/cubit.h"
#include "features/more/application/saved_message_list_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace vesk {

class ChatStore;
class RemoteChatRepository;

struct SavedMessagesState {
    Q_GADGET
    QML_VALUE_TYPE(savedMessagesState)
    Q_PROPERTY(int count READ count)
    Q_PROPERTY(bool failed READ failed)
public:
    // As the chat store held them when last read, newest first.
    QList<SavedMessage> messages;
    // Why the service refused the last unsave (its entry is back); none after one went through.
    std::optional<ApiFailureKind> failure;

    int count() const { return int(messages.size()); }
    bool failed() const { return failure.has_value(); }
    friend bool operator==(const SavedMessagesState &, const SavedMessagesState &) = default;
};

// The saved messages dialog's holder, bound to the chat store it was made with: it reads the
// store's saved messages once, and again after each unsave; other changes of the store are not
// followed while it lives. Unsave drops the entries at once and removes the service's bookmark
// (without that the message comes back at the next load); a refusal puts the entries back.
class SavedMessagesCubit : public Cubit<SavedMessagesState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(vesk::SavedMessagesState state READ state NOTIFY stateChanged)
    Q_PROPERTY(vesk::SavedMessageListModel *messages READ messages CONSTANT)
public:
    // Without `remote` (no service) an unsave is local only.
    SavedMessagesCubit(std::shared_ptr<ChatStore> store, RemoteChatRepository *remote, QObject *parent = nullptr);

    SavedMessageListModel *messages() { return &m_model; }

    Q_INVOKABLE void unsave(const QString &messageId) { unsaveMessage(messageId); }
    // The coroutine itself, for tests that await it.
    QCoro::Task<> unsaveMessage(QString messageId);

private:
    void reread(std::optional<ApiFailureKind> failure);

    std::shared_ptr<ChatStore> m_store;
    QPointer<RemoteChatRepository> m_remote;
    SavedMessageListModel m_model;
};

} // namespace vesk
