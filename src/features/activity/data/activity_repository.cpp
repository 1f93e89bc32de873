/*
 * Turns the service's activity answer into an ActivityFeed and reports back how far the member has
 * read. A fetch filters the raw JSON entries, has the directory cache load their actors, then
 * builds each item from its JSON and that cache, so the loading must come before the building. The
 * id composed for an item begins with its instant, and marking as read takes that instant back out
 * of the ids it receives.
 */
#include "features/activity/data/activity_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/json_read.h"
#include "features/common/data/directory_cache.h"

#include <QLocale>
#include <QSet>

namespace vesk {

namespace {

// The comparison is exact and case-sensitive. A type outside these four becomes other, so a kind
// added by the service still shows up as an entry instead of failing the fetch.
ActivityKind kindOf(const QString &type)
{
    if (type == QLatin1String("MENTION"))
        return ActivityKind::mention;
    if (type == QLatin1String("REPLY"))
        return ActivityKind::reply;
    if (type == QLatin1String("REACTION"))
        return ActivityKind::reaction;
    if (type == QLatin1String("TEAM_ADD"))
        return ActivityKind::teamAdd;
    return ActivityKind::other;
}

QString timeLabel(const QJsonValue &occurredAt)
{
    const std::optional<QDateTime> instant = json::instant(occurredAt);
    if (!instant)
        return {};
    // Hour and minute as the default formatting locale writes them ("9:30 AM").
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(instant->time(), QLocale::ShortFormat);
}

// Absent and null both mean no id. Any other value goes through textForm, so an id need not be a
// JSON string.
std::optional<QString> optionalId(const QJsonObject &element, const char *key)
{
    const QJsonValue value = element.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return json::textForm(value);
}

} // namespace

RemoteActivityRepository::RemoteActivityRepository(ApiClient &client, DirectoryCache *directory)
    : m_client(client), m_directory(directory)
{
}

bool RemoteActivityRepository::targetsMessage(ActivityKind kind)
{
    // Kinds left out here, such as teamAdd, have no message to lose, so a missing preview never
    // marks them as gone.
    return kind == ActivityKind::mention || kind == ActivityKind::reply || kind == ActivityKind::reaction
        || kind == ActivityKind::missedCall || kind == ActivityKind::channelPost;
}

QCoro::Task<ActivityFeed> RemoteActivityRepository::fetchActivity(int limit, bool unreadOnly)
{
    const QueryParams query{{QStringLiteral("limit"), limit}};
    const QJsonObject answer = co_await m_client.getJson(QStringLiteral("/me/vesk/activity"), query);
    const QJsonValue items = answer.value(QLatin1String("items"));
    if (!items.isArray())
        throw ApiFailure(ApiFailureKind::malformed);
    QList<QJsonObject> kept;
    for (const QJsonObject &element : json::objects(items.toArray())) {
        // Only a JSON true counts as unread; an absent field or the string "true" does not. entree
        // applies the same test, so the filter and the item's flag agree.
        if (!unreadOnly || element.value(QLatin1String("unread")) == QJsonValue(true))
            kept.append(element);
    }
    ActivityFeed feed;
    // This is the service's own count, 0 when it cannot be read. It is not recounted from the kept
    // entries, so it may exceed the number of items when the limit cuts the list.
    feed.unreadCount = int(json::integer(answer, QLatin1String("unreadCount"), 0));
    if (m_directory) {
        // The set asks for each actor once, however many entries they caused, and the empty id is
        // dropped because it names nobody.
        QSet<QString> actors;
        for (const QJsonObject &element : kept)
            actors.insert(json::textForm(element.value(QLatin1String("actorId"))));
        actors.remove(QString());
        if (!actors.isEmpty()) {
            const QStringList ids = actors.values();
            co_await m_directory->ensure(ids);
        }
    }
    for (const QJsonObject &element : kept)
        feed.items.append(entree(element));
    co_return feed;
}

ActivityItem RemoteActivityRepository::entree(const QJsonObject &element) const
{
    ActivityItem item;
    const QString actorId = json::textForm(element.value(QLatin1String("actorId")));
    item.kind = kindOf(json::textForm(element.value(QLatin1String("type"))));
    // The form is instant|actor|message. The instant must stay first and in the service's own
    // text, since markRead parses the part before the first bar.
    item.id = json::textForm(element.value(QLatin1String("occurredAt"))) + QLatin1Char('|') + actorId + QLatin1Char('|')
        + json::textForm(element.value(QLatin1String("messageId")));
    const std::optional<Person> known = m_directory ? (*m_directory)[actorId] : std::nullopt;
    if (known)
        item.actor = *known;
    else
        item.actor.id = actorId;
    item.timeLabel = timeLabel(element.value(QLatin1String("occurredAt")));
    item.unread = element.value(QLatin1String("unread")) == QJsonValue(true);
    const QJsonValue preview = element.value(QLatin1String("preview"));
    if (preview.isString())
        item.preview = preview.toString();
    // For an entry about a message, a preview that is not a string is read as the message being
    // gone. An empty string is still a preview.
    item.targetGone = targetsMessage(item.kind) && !preview.isString();
    item.channelId = optionalId(element, "channelId");
    item.messageId = optionalId(element, "messageId");
    return item;
}

QCoro::Task<> RemoteActivityRepository::markRead(QStringList entryIds)
{
    // Order does not matter: ids with instants 09:00, 11:00 and 10:00 give 11:00. Ids whose first
    // part is not an instant are skipped, and if none is left, as with an empty list, the read
    // point is the current time.
    std::optional<QDateTime> latest;
    for (const QString &id : entryIds) {
        const QString instantText = id.section(QLatin1Char('|'), 0, 0);
        const std::optional<QDateTime> instant = json::instant(QJsonValue(instantText));
        if (instant && (!latest || *instant > *latest))
            latest = instant;
    }
    const QDateTime readUpTo = latest.value_or(QDateTime::currentDateTime());
    const QJsonObject body{{QStringLiteral("readUpTo"), json::isoUtc(readUpTo)}};
    co_await m_client.putJson(QStringLiteral("/me/vesk/activity/read"), body);
}

} // namespace vesk
