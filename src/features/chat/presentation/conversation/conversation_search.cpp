/*
 * Finds the messages of the open conversation that match a typed query, and keeps the panel's hit
 * list up to date. The free functions do the matching on a given log. The class holds the query
 * and filters, and each change to one of them ends in `research`, which takes the messages from
 * the cubit's state, matches them and refills the hit model. It also listens to the cubit, so new
 * messages lead to a new search.
 */
#include "features/chat/presentation/conversation/conversation_search.h"

#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/message_log.h"
#include "features/chat/presentation/messages/message_text.h"

#include <algorithm>

namespace vesk {

namespace {

bool hasLinkOrAddress(const QString &text)
{
    const QList<MessageRun> runs = parseMessageRuns(text);
    return std::any_of(runs.cbegin(), runs.cend(),
        [](const MessageRun &run) { return run.kind == MessageRunKind::link || run.kind == MessageRunKind::email; });
}

QString searchedText(const ChatMessage &message)
{
    // The parts are joined with a space so that the end of one does not run into the start of the
    // next. The result is normalised in the same way as the query, which the comparison depends
    // on.
    QStringList parts{message.text, message.replyTo ? message.replyTo->text : QString()};
    for (const MessageAttachment &attachment : message.attachments)
        parts.append(attachment.name);
    return normalizeForSearch(parts.join(QLatin1Char(' ')));
}

} // namespace

QList<ConversationSearchHit> searchConversation(const MessageLog &messages, const std::optional<QString> &authorId,
    const QString &query, bool withAttachment, bool withLink)
{
    const QString needle = normalizeForSearch(query.trimmed());
    // Every string contains the empty string, so without this return a blank query would match all
    // messages that pass the filters.
    if (needle.isEmpty())
        return {};
    QList<ConversationSearchHit> hits;
    // The log is oldest first, so walking it backwards gives the newest hits first without
    // sorting.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const ChatMessage &message = messages.at(i);
        if (authorId && message.author.id != *authorId)
            continue;
        if (withAttachment && message.attachments.isEmpty())
            continue;
        // The filters add up: a message must pass each one that is on. This one looks at the
        // message's own text, so a link in the quoted text does not count. The text is normalised
        // only for messages that got this far.
        if (withLink && !hasLinkOrAddress(message.text))
            continue;
        if (searchedText(message).contains(needle))
            hits.append(ConversationSearchHit{message});
    }
    return hits;
}

QList<ConversationSearchHit> searchConversation(const QList<ChatMessage> &messages,
    const std::optional<QString> &authorId, const QString &query, bool withAttachment, bool withLink)
{
    return searchConversation(MessageLog(messages), authorId, query, withAttachment, withLink);
}

ConversationSearch::ConversationSearch(QObject *parent) : QObject(parent) { }

void ConversationSearch::setCubit(ChatCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    // The previous cubit must stop triggering searches here before the pointer moves on.
    disconnect(m_stateConnection);
    m_cubit = cubit;
    // Messages that arrive while the panel is open are searched too.
    if (m_cubit)
        m_stateConnection = connect(m_cubit, &ChatCubit::stateChanged, this, [this] {
            // Typing lines and rail changes republish the state too; search only on new messages.
            if (!(m_cubit->state().selectedMessages() == m_searched))
                research();
        });
    emit cubitChanged();
    research();
}

void ConversationSearch::setParticipants(const QVariantList &participants)
{
    if (participants == m_participantValues)
        return;
    m_participantValues = participants;
    m_participants.clear();
    for (const QVariant &value : participants) {
        // Values that are not Person records are left out of the lookup list, though
        // `participants` still returns them.
        if (value.canConvert<Person>())
            m_participants.append(value.value<Person>());
    }
    emit participantsChanged();
    // The author's name is looked up among the participants, so it may change with them. The hits
    // depend only on the author's id, so no new search is needed.
    emit filtersChanged();
}

void ConversationSearch::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit filtersChanged();
    research();
}

QString ConversationSearch::authorName() const
{
    if (!m_authorId)
        return {};
    for (const Person &person : m_participants) {
        if (person.id == *m_authorId)
            return person.name;
    }
    return {};
}

void ConversationSearch::chooseAuthor(const QString &userId)
{
    // An empty id becomes "no author", so choosing anyone twice counts as no change.
    const std::optional<QString> next = userId.isEmpty() ? std::nullopt : std::optional<QString>(userId);
    if (next == m_authorId)
        return;
    m_authorId = next;
    emit filtersChanged();
    research();
}

void ConversationSearch::toggleAttachment()
{
    m_withAttachment = !m_withAttachment;
    emit filtersChanged();
    research();
}

void ConversationSearch::toggleLink()
{
    m_withLink = !m_withLink;
    emit filtersChanged();
    research();
}

QString ConversationSearch::noResultsTitle(bool french, const QString &query) const
{
    return french ? QStringLiteral("Aucun résultat pour « ") + query.trimmed() + QStringLiteral(" »")
                  : QStringLiteral("No results for “") + query.trimmed() + QStringLiteral("”");
}

void ConversationSearch::research()
{
    QList<ChatMessage> found;
    // Recorded even when the query is blank, because the state handler compares against it to tell
    // whether messages have changed.
    m_searched = m_cubit ? m_cubit->state().selectedMessages() : MessageLog();
    if (!blank()) {
        const QList<ConversationSearchHit> hits
            = searchConversation(m_searched, m_authorId, m_query, m_withAttachment, m_withLink);
        found.reserve(hits.size());
        for (const ConversationSearchHit &hit : hits)
            found.append(hit.message);
    }
    // The count is read before the model is refilled. The signal goes out when the count differs
    // or anything was found, since equal counts can hide different hits: 3 hits replaced by 3
    // others still notify, while none followed by none stays silent.
    const int before = hitCount();
    m_hits.show(found);
    if (before != hitCount() || !found.isEmpty())
        emit hitsChanged();
}

} // namespace vesk
