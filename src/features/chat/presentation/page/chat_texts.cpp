/*
 * Builds the chat page's titles, tab labels and sentences in French or English from the values
 * passed in, keeping no state. Names pass through a text direction helper before they are shown:
 * confineDirection when the name is the whole text, isolateDirection when other text stands beside
 * it. conversationTitle only unpacks a record for title, so both give the same result.
 */
#include "features/chat/presentation/page/chat_texts.h"

#include "core/models/people.h"
#include "core/text/text_direction.h"
#include "features/chat/data/chat_write_block.h"

namespace vesk {

QString ChatTexts::writeBlockLabel(bool french, int block) const
{
    switch (ChatWriteBlock(block)) {
    case ChatWriteBlock::ReadOnly:
        return french ? QStringLiteral("Ce canal est en lecture seule : seuls les modérateurs peuvent écrire.")
                      : QStringLiteral("This channel is read-only: only moderators can post.");
    case ChatWriteBlock::Muted:
        return french ? QStringLiteral("Un modérateur vous a réduit au silence dans ce canal.")
                      : QStringLiteral("A moderator has muted you in this channel.");
    case ChatWriteBlock::Lobby:
        return french ? QStringLiteral("Vous êtes en salle d'attente : vous pourrez écrire une fois admis.")
                      : QStringLiteral("You are in the lobby: you can post once admitted.");
    case ChatWriteBlock::NoPermission:
        return french ? QStringLiteral("Vous n'avez pas le droit d'écrire dans ce canal.")
                      : QStringLiteral("You are not allowed to post in this channel.");
    case ChatWriteBlock::GuestOutsideMeeting:
        return french ? QStringLiteral("La discussion n'est ouverte aux invités que pendant la réunion.")
                      : QStringLiteral("Guests can only use the chat during the meeting.");
    }
    // Reached when `block` matches none of the cases above; the label is then empty.
    return QString();
}

QString ChatTexts::title(bool french, const QString &name, bool noteToSelf, const QVariantList &participants) const
{
    // Tested first, so a conversation with oneself keeps this title even if it has a name.
    if (noteToSelf)
        return french ? QStringLiteral("Notes pour moi") : QStringLiteral("Notes to self");
    // Trimming serves the test alone: a name of spaces counts as unnamed, but a real name is
    // returned with its own spacing. Only exactly "#" is taken as no name.
    if (!name.trimmed().isEmpty() && name != QLatin1String("#"))
        return confineDirection(name);
    QStringList names;
    for (const QVariant &value : participants) {
        const Person person = value.value<Person>();
        if (!person.isMe && !person.name.trimmed().isEmpty())
            names.append(person.name);
    }
    // A single name is the whole title, so it is confined rather than isolated.
    if (names.size() == 1)
        return confineDirection(names.first());
    // Each name on its own: one cannot reorder the next.
    for (QString &each : names)
        each = isolateDirection(each);
    if (names.isEmpty())
        return french ? QStringLiteral("Utilisateur inconnu") : QStringLiteral("Unknown user");
    return names.join(QStringLiteral(", "));
}

QString ChatTexts::conversationTitle(bool french, const Conversation &conversation) const
{
    return title(french, conversation.name, conversation.noteToSelf, conversation.participantList());
}

QStringList ChatTexts::headerTabs(bool french, int kind, const QStringList &customTabs) const
{
    // Three built-in tabs come first whatever the kind, so custom tab i stands at index 3 + i.
    QStringList tabs{french ? QStringLiteral("Conversation") : QStringLiteral("Chat"),
        french ? QStringLiteral("Fichiers") : QStringLiteral("Files")};
    if (ConversationKind(kind) == ConversationKind::OneToOne)
        tabs.append(QStringLiteral("Photos"));
    else
        tabs.append(french ? QStringLiteral("Partagé") : QStringLiteral("Shared"));
    return tabs + customTabs;
}

QString ChatTexts::typingLine(bool french, const QStringList &typing, const Conversation &conversation) const
{
    QStringList names;
    // The order is that of `typing`, and ids without a participant drop out: typing b, x, a with
    // participants a (Ada) and b (Bo) gives "Bo, Ada".
    for (const QString &id : typing) {
        for (const Person &person : conversation.participants) {
            if (person.id == id)
                names.append(isolateDirection(person.name));
        }
    }
    if (names.isEmpty())
        return QString();
    return names.join(QStringLiteral(", "))
        + (french ? QStringLiteral(" est en train d'écrire…") : QStringLiteral(" is typing…"));
}

QString ChatTexts::hiddenMessage(bool french, const QString &name) const
{
    // Isolated because the sentence goes on after the name: a right-to-left name could otherwise
    // pull the closing quote and the next words out of place.
    const QString shown = isolateDirection(name);
    return french ? QStringLiteral("« ") + shown + QStringLiteral(" » a été masquée")
                  : QStringLiteral("“") + shown + QStringLiteral("” was hidden");
}

QString ChatTexts::leaveMessage(bool french, const QString &name) const
{
    const QString shown = isolateDirection(name);
    return french ? QStringLiteral("Vous quitterez « ") + shown
            + QStringLiteral(" » : la conversation disparaîtra de votre liste et vous n'en recevrez plus les messages.")
                  : QStringLiteral("You will leave “") + shown
            + QStringLiteral("”: the conversation disappears from your list and you stop receiving its messages.");
}

QString ChatTexts::fileName(const QString &name) const
{
    return confineDirection(name);
}

} // namespace vesk
