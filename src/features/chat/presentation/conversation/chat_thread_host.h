#pragma once

#include "core/models/chat_records.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/presentation/conversation/message_thread_model.h"
#include "features/chat/presentation/conversation/quoted_message.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// What the two conversation hosts (the desktop canvas, the phone view) share around their
// message list: the reply being written, going to a message with its highlight, and the
// awaited message actions (who read it, reminders).
class ChatThreadHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesk::ChatCubit *cubit MEMBER m_cubit NOTIFY cubitChanged)
    Q_PROPERTY(vesk::MessageThreadModel *thread MEMBER m_thread NOTIFY threadChanged)
    Q_PROPERTY(vesk::QuotedMessage replyQuote READ replyQuote NOTIFY replyQuoteChanged)
    Q_PROPERTY(QString highlightedId READ highlightedId NOTIFY highlightedIdChanged)
public:
    enum ReadByBody { Liste, Personne, Desactive, Panne };
    Q_ENUM(ReadByBody)

    explicit ChatThreadHost(QObject *parent = nullptr);

    QuotedMessage replyQuote() const { return QuotedMessage::of(m_replyQuote); }
    QString highlightedId() const { return m_highlightedId; }

    Q_INVOKABLE void startReply(const QString &messageId);
    Q_INVOKABLE void cancelReply();
    // Scrolls the list to the message (`scrollRequested`) and highlights it for 1600 ms; false,
    // with nothing changed, when the message is not loaded.
    Q_INVOKABLE bool goToMessage(const QString &messageId);
    // Asks who read the message; `readByReady` follows unless the host or its conversation is
    // gone by then.
    Q_INVOKABLE void requestReadBy(const QString &messageId);
    // A reminder `seconds` from now; 0 or less clears the message's reminder.
    Q_INVOKABLE void remind(const QString &messageId, int seconds);

signals:
    void cubitChanged();
    void threadChanged();
    void replyQuoteChanged();
    void highlightedIdChanged();
    void scrollRequested(int row);
    void readByReady(const QString &messageId, int body, const QVariantList &readers);

private:
    QCoro::Task<> askReadBy(QString messageId);

    QPointer<ChatCubit> m_cubit;
    QPointer<MessageThreadModel> m_thread;
    std::optional<MessageQuote> m_replyQuote;
    QString m_highlightedId;
    QTimer m_highlightTimer;
};

} // namespace vesk
