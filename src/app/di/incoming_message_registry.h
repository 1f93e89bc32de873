#pragma once

#include "core/realtime/vesk_event.h"

#include <QObject>
#include <functional>
#include <optional>

namespace vesk {

struct MessageANotifier {
    QString title; // the conversation's name
    QString body; // the message text, shortened to 140 units on a character boundary

    friend bool operator==(const MessageANotifier &, const MessageANotifier &) = default;
};

// Picks the new messages that deserve a desktop notification: not the user's own (the own id is
// read at each event), not in the conversation on screen, not in a muted or unknown conversation,
// and only while notifications are immediate.
class IncomingMessageRegistry : public QObject {
    Q_OBJECT
public:
    static constexpr int kBodyLimit = 140;

    explicit IncomingMessageRegistry(std::function<QString()> ownUserId, QObject *parent = nullptr);

    std::optional<MessageANotifier> latest() const { return m_latest; }
    std::optional<QString> openConversationId() const { return m_openConversationId; }
    void setOpenConversationId(const std::optional<QString> &conversationId) { m_openConversationId = conversationId; }
    void reset();

    // The first `limit` UTF-16 units of `text` and "…", cut back to the last whole character.
    static QString shortened(const QString &text, int limit);

public slots:
    void surEvenement(const vesk::VeskEvent &event);

signals:
    void changed();

private:
    std::function<QString()> m_ownUserId;
    std::optional<MessageANotifier> m_latest;
    std::optional<QString> m_openConversationId;
};

} // namespace vesk
