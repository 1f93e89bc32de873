#include "app/di/incoming_message_registry.h"

#include "core/api/json_read.h"
#include "core/settings/app_settings.h"
#include "features/chat/data/chat_store.h"

#include <QTextBoundaryFinder>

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
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(limit);
    const qsizetype cut = graphemes.isAtBoundary() ? limit : graphemes.toPreviousBoundary();
    return text.left(cut < 0 ? 0 : cut) + QStringLiteral("…");
}

void IncomingMessageRegistry::surEvenement(const VeskEvent &event)
{
    if (event.type != VeskEventType::messageCreated || !event.data)
        return;
    const QString author = json::textForm(event.data->value(QLatin1String("authorId")));
    if (!author.isEmpty() && m_ownUserId && author == m_ownUserId())
        return;
    if (event.channelId.isEmpty() || event.channelId == m_openConversationId)
        return;
    const std::optional<Conversation> conversation = ChatStore::instance()->find(event.channelId);
    if (!conversation || conversation->muted)
        return;
    if (NotificationSettingsStore::instance().settings().frequency != NotificationFrequency::immediate)
        return;
    const QString body = json::textForm(event.data->value(QLatin1String("body"))).trimmed();
    m_latest = MessageANotifier{conversation->name, shortened(body, kBodyLimit)};
    emit changed();
}

} // namespace vesk
