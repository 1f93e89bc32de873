/*
 * Derives what the chat screen shows from the stored chat state, computing each answer anew on
 * every call and changing nothing. The getters for the open conversation go through selectedId and
 * give an empty result when nothing is selected. The rail lists start from conversations: visible
 * applies the filters, pinned and recent split its result in two, and hidden bypasses the filters.
 */
#include "features/chat/application/chat_state.h"

#include "core/api/api_failure_text.h"

#include <QVariant>
#include <algorithm>

namespace vesk {

bool scopeAccepts(ChatFilterScope scope, ConversationKind kind)
{
    switch (scope) {
    case ChatFilterScope::All: return true;
    case ChatFilterScope::Direct: return kind == ConversationKind::OneToOne || kind == ConversationKind::Bot;
    case ChatFilterScope::Groups: return kind == ConversationKind::Group;
    case ChatFilterScope::Meetings: return kind == ConversationKind::Meeting;
    }
    return true;
}

// Lowercases, then swaps each accented letter for the one at the same index in the second string,
// so "Éloïse" becomes "eloise". Both strings must keep the same length and order. One character
// always replaces one, so the length stays that of the lowercased text.
QString sansAccent(const QString &text)
{
    static const QString from = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ");
    static const QString to = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");
    QString folded = text.toLower();
    for (QChar &c : folded) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to.at(at);
    }
    return folded;
}

std::optional<Conversation> ChatState::selected() const
{
    if (!selectedId)
        return std::nullopt;
    // An id that matches no conversation gives nullopt, though the getters that look up by id
    // alone may still return data for it.
    for (const Conversation &conversation : conversations) {
        if (conversation.id == *selectedId)
            return conversation;
    }
    return std::nullopt;
}

MessageLog ChatState::selectedMessages() const
{
    return selectedId ? messages.value(*selectedId) : MessageLog();
}

QList<ChatMessage> ChatState::selectedPinnedMessages() const
{
    QList<ChatMessage> pinnedOnes;
    for (const ChatMessage &message : selectedMessages()) {
        if (message.pinned)
            pinnedOnes.append(message);
    }
    return pinnedOnes;
}

QStringList ChatState::selectedCustomTabs() const
{
    return selectedId ? customTabs.value(*selectedId) : QStringList();
}

QList<Person> ChatState::lobbyOuvert() const
{
    return selectedId ? lobby.value(*selectedId) : QList<Person>();
}

QList<Conversation> ChatState::hidden() const
{
    QList<Conversation> out;
    for (const Conversation &conversation : conversations) {
        if (conversation.hidden)
            out.append(conversation);
    }
    return out;
}

QList<Conversation> ChatState::visible() const
{
    const QString folded = sansAccent(query.trimmed());
    QList<Conversation> out;
    for (const Conversation &conversation : conversations) {
        if (conversation.hidden || (unreadOnly && !conversation.unread) || !scopeAccepts(scope, conversation.kind))
            continue;
        // A query of spaces only is empty after trimming and filters nothing out.
        if (!folded.isEmpty()) {
            QStringList parts{conversation.name, conversation.preview};
            for (const Person &person : conversation.participants)
                parts.append(person.name);
            // Both sides are folded the same way. Joining the parts lets a query span two of them:
            // "ana lunch" finds a chat named "Ana" whose preview starts with "Lunch".
            if (!sansAccent(parts.join(QLatin1Char(' '))).contains(folded))
                continue;
        }
        out.append(conversation);
    }
    return out;
}

QList<Conversation> ChatState::pinned() const
{
    QList<Conversation> out = visible();
    out.removeIf([](const Conversation &c) { return !c.pinned; });
    return out;
}

QList<Conversation> ChatState::recent() const
{
    QList<Conversation> out = visible();
    out.removeIf([](const Conversation &c) { return c.pinned; });
    return out;
}

QString ChatState::failureTextIn(bool french) const
{
    // A known failure kind wins over the raw message, and the general sentence serves when neither
    // gives text.
    if (failureKind)
        return apiFailureText(*failureKind, french);
    if (failureMessage && !failureMessage->isEmpty())
        return *failureMessage;
    return french ? QStringLiteral("Impossible de charger les conversations")
                  : QStringLiteral("Could not load the chats");
}

bool ChatState::railIsEmpty() const
{
    // Also true when only hidden conversations exist or the filters reject the rest.
    return visible().isEmpty();
}

QStringList ChatState::typingList() const
{
    QStringList out(typing.cbegin(), typing.cend());
    // Sorting gives the same list whatever order the container iterates in.
    std::sort(out.begin(), out.end());
    return out;
}

QString ChatState::selectedDraft() const
{
    return selectedId ? drafts.value(*selectedId) : QString();
}

int ChatState::selectedWriteBlock() const
{
    if (!selectedId)
        return -1;
    // A lookup by iterator tells a missing entry, reported as -1, from a stored value that
    // converts to 0.
    const auto it = writeBlocks.constFind(*selectedId);
    return it == writeBlocks.cend() ? -1 : int(*it);
}

QStringList ChatState::selectedLobbyIds() const
{
    QStringList out;
    for (const Person &person : lobbyOuvert())
        out.append(person.id);
    return out;
}

QStringList ChatState::reminderList() const
{
    QStringList out(reminders.cbegin(), reminders.cend());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace vesk
