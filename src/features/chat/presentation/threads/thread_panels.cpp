/*
 * Supplies the thread panels with wording in French or English, reply keys and the lookup of a
 * thread's root. The functions keep no state, and apart from freshReplyKey, which reads the clock
 * and the random generator, they work from their arguments.
 */
#include "features/chat/presentation/threads/thread_panels.h"

#include "l10n/app_l10n.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace vesk {

namespace threads {

QString repliesCountText(const AppL10n &l10n, int count)
{
    // Zero is handled before the plural rules: French counts 0 as singular, and the wording wanted
    // here is "no replies" rather than a number.
    const bool french = l10n.isFrench();
    if (count == 0)
        return french ? QStringLiteral("Aucune réponse") : QStringLiteral("No replies");
    const QVariantMap forms = french ? QVariantMap{{QStringLiteral("one"), QStringLiteral("# réponse")},
                                  {QStringLiteral("other"), QStringLiteral("# réponses")}}
                                     : QVariantMap{{QStringLiteral("one"), QStringLiteral("# reply")},
                                         {QStringLiteral("other"), QStringLiteral("# replies")}};
    return l10n.plural(count, forms);
}

QString replyKey(qint64 micros, quint32 random)
{
    // For example, 5000 and 42 give "fil-5000-42".
    return QStringLiteral("fil-%1-%2").arg(micros).arg(random);
}

QString freshReplyKey()
{
    // The clock gives milliseconds, so the last three digits are 0 and keys made within one
    // millisecond differ only by the random part.
    const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    // The system-seeded generator: one source for every panel, never seeded by us.
    return replyKey(micros, QRandomGenerator::global()->generate());
}

ChatMessage rootFor(const MessageLog &messages, const ChatMessage &message)
{
    // A message without a root id is treated as the root itself.
    if (!message.threadRootId || message.threadRootId->isEmpty())
        return message;
    std::optional<ChatMessage> root;
    // No early exit: a later entry with the same id replaces an earlier one.
    for (const ChatMessage &candidate : messages) {
        if (candidate.id == *message.threadRootId)
            root = candidate;
    }
    return root.value_or(message);
}

QString rowTitle(bool french, const ChatThread &thread, const std::optional<QString> &rootText)
{
    QString title;
    // A name that is present wins even when blank, and then ends at the generic title. To fall
    // back on the root text, the caller must leave the name unset, as ThreadTexts::rowTitle does.
    if (thread.name)
        title = thread.name->trimmed();
    else if (rootText)
        title = rootText->trimmed();
    if (title.isEmpty())
        title = french ? QStringLiteral("Fil de discussion") : QStringLiteral("Thread");
    return title;
}

QString levelLabel(bool french, ThreadNotificationLevel level)
{
    switch (level) {
    case ThreadNotificationLevel::all:
        return french ? QStringLiteral("Toutes les réponses") : QStringLiteral("All replies");
    case ThreadNotificationLevel::mentions:
        return french ? QStringLiteral("Mentions uniquement") : QStringLiteral("Mentions only");
    case ThreadNotificationLevel::none: return french ? QStringLiteral("Aucune") : QStringLiteral("None");
    case ThreadNotificationLevel::defaultLevel: break;
    }
    // Reached by defaultLevel and by a value outside the enum.
    return french ? QStringLiteral("Comme la conversation") : QStringLiteral("Same as the conversation");
}

QString levelKey(ThreadNotificationLevel level)
{
    switch (level) {
    case ThreadNotificationLevel::all: return QStringLiteral("all");
    case ThreadNotificationLevel::mentions: return QStringLiteral("mentions");
    case ThreadNotificationLevel::none: return QStringLiteral("none");
    case ThreadNotificationLevel::defaultLevel: break;
    }
    // Same fallback as in levelLabel, so key and label agree on the level.
    return QStringLiteral("defaultLevel");
}

} // namespace threads

} // namespace vesk
