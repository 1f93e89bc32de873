/*
 * Lets QML reach the helpers in the threads namespace by converting its loose values first:
 * integers become notification levels, and null or undefined becomes an absent optional. Failure
 * texts are chosen here directly.
 */
#include "features/chat/presentation/threads/thread_texts.h"

#include "features/chat/presentation/threads/thread_panels.h"
#include "l10n/locale_choice.h"

namespace vesk {

QString ThreadTexts::repliesCount(AppL10n *l10n, int count) const
{
    // A null l10n falls back to the application's current one.
    return threads::repliesCountText(l10n ? *l10n : LocaleChoice::instance().l10n(), count);
}

QString ThreadTexts::levelLabel(bool french, int level) const
{
    // The integer is a wire value, the form ThreadPanelState::level returns, not the enum's
    // position.
    return threads::levelLabel(french, threadNotificationLevelFromWire(QJsonValue(level)));
}

QString ThreadTexts::levelKey(int level) const
{
    return threads::levelKey(threadNotificationLevelFromWire(QJsonValue(level)));
}

QString ThreadTexts::rowTitle(bool french, const QString &name, const QVariant &rootText) const
{
    ChatThread thread;
    // A blank name stays unset, so the title can fall back to the root text.
    if (!name.trimmed().isEmpty())
        thread.name = name;
    const std::optional<QString> text
        = rootText.isValid() && !rootText.isNull() ? std::optional<QString>(rootText.toString()) : std::nullopt;
    return threads::rowTitle(french, thread, text);
}

QString ThreadTexts::failureText(bool french, int failure) const
{
    switch (failure) {
    case ReplyFailed:
        return french ? QStringLiteral("La réponse n'a pas pu partir. Réessayez.")
                      : QStringLiteral("Your reply couldn't be sent. Try again.");
    case ChangeFailed:
        return french ? QStringLiteral("La modification du fil n'a pas pu être enregistrée.")
                      : QStringLiteral("The thread change couldn't be saved.");
    // Covers NoFailure and unknown numbers alike.
    default: return {};
    }
}

} // namespace vesk
