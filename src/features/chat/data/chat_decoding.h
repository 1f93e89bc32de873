#pragma once

#include "features/chat/data/chat_data_records.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <functional>
#include <optional>

// The synchronous readers of the chat service's JSON: messages, pages, conversations, polls,
// and the resynchronisation answer. They never request anything and never throw; people are
// taken from what the lookup knows now.
namespace vesk::chat {

// "3:07 PM" whatever the interface language; "" without an instant.
QString timeLabel(const std::optional<QDateTime> &instant);
// The same from milliseconds since the epoch.
QString timeLabelAt(const std::optional<qint64> &msecs);

// The MIME type of a file name by its extension (lower-cased), or absent.
std::optional<QString> mimeDepuisNom(const QString &fileName);

// Member preferences of a channel entry or a live preferences event.
bool conversationEpinglee(const QJsonObject &preferences);
bool conversationCoupee(const QJsonObject &preferences, const QDateTime &now = QDateTime::currentDateTimeUtc());

// The identifiers to resolve before one message is read: author, forwarded source, system target.
QStringList auteursDe(const QJsonObject &message);
// The participants of a channel entry: the direct partner first, then the preview members.
QStringList membresDe(const QJsonObject &channel);

class ChatReader {
public:
    using Lookup = std::function<std::optional<Person>(const QString &userId)>;

    ChatReader(Lookup lookup, QString myUserId) : m_lookup(std::move(lookup)), m_myUserId(std::move(myUserId)) { }

    Person personne(const QString &userId) const;
    ChatMessage message(const QJsonObject &json) const;
    // A page of message objects: sorted by creation (oldest first), decoded, reply quotes attached.
    QList<ChatMessage> page(QList<QJsonObject> entries, bool withQuotes = true) const;
    // A live payload: "messageId" (when present and not null) or "id" must be a non-empty text.
    std::optional<ChatMessage> decodeMessage(const QJsonObject &payload) const;

    Conversation conversation(const QJsonObject &channel, const QHash<QString, int> &unreadCounts = {},
        const QHash<QString, QString> &lastRead = {}) const;
    Poll sondage(const QJsonObject &json) const;
    std::optional<Reaction> reaction(const QJsonObject &json) const;

    const QString &myUserId() const { return m_myUserId; }

private:
    Lookup m_lookup;
    QString m_myUserId;
};

// Whether the channel entry's type makes it a named channel (public, private, event).
bool estNomme(const QJsonObject &channel);

// The resynchronisation answer for the cursors that were sent.
SyncDelta syncDeltaFrom(const QJsonObject &answer, const SyncCursors &sent);

} // namespace vesk::chat
