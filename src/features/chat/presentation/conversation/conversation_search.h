#pragma once

#include "core/models/chat_records.h"
#include "core/models/people.h"
#include "features/chat/application/chat_list_models.h"
#include "features/chat/data/message_log.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

class ChatCubit;

struct ConversationSearchHit {
    ChatMessage message;

    friend bool operator==(const ConversationSearchHit &, const ConversationSearchHit &) = default;
};

// The messages of `messages` (oldest first) that match, newest first. The query is trimmed and
// folded like every typed text; a blank one finds nothing whatever the filters. A message is
// searched by its text, the text it quotes and its attachment names.
QList<ConversationSearchHit> searchConversation(const MessageLog &messages, const std::optional<QString> &authorId,
    const QString &query, bool withAttachment, bool withLink);
QList<ConversationSearchHit> searchConversation(const QList<ChatMessage> &messages,
    const std::optional<QString> &authorId, const QString &query, bool withAttachment, bool withLink);

// The search panel's state: its query and filters, and the hits among the open conversation's
// messages, searched again on each change of either. Lost with the panel.
class ConversationSearch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/chat/application/chat_cubit.h")
    Q_PROPERTY(vesk::ChatCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // The conversation's participants (Person records), in the conversation's order.
    Q_PROPERTY(QVariantList participants READ participants WRITE setParticipants NOTIFY participantsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY filtersChanged)
    // The chosen author's id, "" for anyone.
    Q_PROPERTY(QString authorId READ authorId NOTIFY filtersChanged)
    // The chosen author's name while that author is among the participants, else "".
    Q_PROPERTY(QString authorName READ authorName NOTIFY filtersChanged)
    Q_PROPERTY(bool withAttachment READ withAttachment NOTIFY filtersChanged)
    Q_PROPERTY(bool withLink READ withLink NOTIFY filtersChanged)
    Q_PROPERTY(QString trimmedQuery READ trimmedQuery NOTIFY filtersChanged)
    Q_PROPERTY(bool blank READ blank NOTIFY filtersChanged)
    Q_PROPERTY(int hitCount READ hitCount NOTIFY hitsChanged)
    Q_PROPERTY(vesk::MessageListModel *hits READ hits CONSTANT)
public:
    explicit ConversationSearch(QObject *parent = nullptr);

    ChatCubit *cubit() const { return m_cubit; }
    void setCubit(ChatCubit *cubit);
    QVariantList participants() const { return m_participantValues; }
    void setParticipants(const QVariantList &participants);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString authorId() const { return m_authorId.value_or(QString()); }
    QString authorName() const;
    bool withAttachment() const { return m_withAttachment; }
    bool withLink() const { return m_withLink; }
    QString trimmedQuery() const { return m_query.trimmed(); }
    bool blank() const { return trimmedQuery().isEmpty(); }
    int hitCount() const { return int(m_hits.rowCount()); }
    MessageListModel *hits() { return &m_hits; }

    // "" for anyone.
    Q_INVOKABLE void chooseAuthor(const QString &userId);
    Q_INVOKABLE void toggleAttachment();
    Q_INVOKABLE void toggleLink();
    // The title of an empty result for `query` (trimmed).
    Q_INVOKABLE QString noResultsTitle(bool french, const QString &query) const;

signals:
    void cubitChanged();
    void participantsChanged();
    void filtersChanged();
    void hitsChanged();

private:
    void research();

    QPointer<ChatCubit> m_cubit;
    QMetaObject::Connection m_stateConnection;
    QVariantList m_participantValues;
    QList<Person> m_participants;
    QString m_query;
    std::optional<QString> m_authorId;
    bool m_withAttachment = false;
    bool m_withLink = false;
    MessageLog m_searched;
    MessageListModel m_hits;
};

} // namespace vesk
