/*
 * Filters new-message events down to those worth a notification and keeps the latest as title and
 * body. The checks run from the event itself to the chat store and then the settings, and a
 * message that fails one is dropped, not kept for later. Listeners read latest() after changed().
 */
#include "app/di/incoming_message_registry.h"

#include "core/api/json_read.h"
#include "core/settings/notification_settings.h"
#include "core/text/text_cut.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/page/chat_texts.h"
#include "l10n/locale_choice.h"

namespace vesk {

IncomingMessageRegistry::IncomingMessageRegistry(std::function<QString()> ownUserId, QObject *parent)
    : QObject(parent), m_ownUserId(std::move(ownUserId))
{
}

void IncomingMessageRegistry::reset()
{
    m_latest.reset();
    m_openConversationId.reset();
}

QString IncomingMessageRegistry::shortened(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // The mark comes on top of the limit, so a 200-unit text with a limit of 140 gives at most 141
    // units.
    return cutOnWholeCharacters(text, limit) + QStringLiteral("…");
}

void IncomingMessageRegistry::surEvenement(const VeskEvent &event)
{
    if (event.type != VeskEventType::messageCreated || !event.data)
        return;
    const QString author = json::textForm(event.data->value(QLatin1String("authorId")));
    if (!author.isEmpty() && m_ownUserId && author == m_ownUserId())
        return;
    // With no conversation open the optional is empty and equals no id, so the second test holds
    // nothing back.
    if (event.channelId.isEmpty() || event.channelId == m_openConversationId)
        return;
    const std::optional<Conversation> conversation = ChatStore::instance()->find(event.channelId);
    if (!conversation || conversation->muted)
        return;
    if (NotificationSettingsStore::instance().settings().frequency != NotificationFrequency::immediate)
        return;
    const QString body = json::textForm(event.data->value(QLatin1String("body"))).trimmed();
    // Titled as the chat shows the conversation: a direct one has no name of its own ("#").
    const QString title = ChatTexts().conversationTitle(LocaleChoice::instance().isFrench(), *conversation);
    m_latest = MessageANotifier{title, shortened(body, kBodyLimit)};
    // Sent even for a text equal to the last one, since each message counts on its own.
    emit changed();
}

} // namespace vesk
