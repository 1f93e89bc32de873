/*
 * Turns API answers about custom emojis, slash commands, mention candidates, shared items and
 * channel members into the chat model's types. Requests are lambdas awaited through
 * chat::neutralAnswer, and when that yields no value the caller gets an empty list or nullopt;
 * membersOf instead catches ApiFailure itself. Member lookups depend on order: load the raw member
 * objects, collect their ids, let resoudre finish, and only then read people through reader().
 * Where the object is used again after an await, a LifetimeGuard is checked first, because the
 * repository may have been destroyed while the coroutine was suspended.
 */
#include "features/chat/data/remote_chat_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/neutral_answer.h"
#include "features/common/data/directory_cache.h"

#include <QJsonArray>

namespace vesk {

namespace {

using json::key;
using json::optionalTextOf;
using json::textOf;

// Matching ignores case by upper-casing first: "media" and "Media" both become "MEDIA" and give
// media. A missing value, a non-string or an unlisted word falls back to other, so an unfamiliar
// category never drops the item.
SharedItemCategory categorie(const QJsonValue &value)
{
    if (!value.isString())
        return SharedItemCategory::other;
    const QString upper = value.toString().toUpper();
    if (upper == QLatin1String("MEDIA"))
        return SharedItemCategory::media;
    if (upper == QLatin1String("VOICE"))
        return SharedItemCategory::voice;
    if (upper == QLatin1String("FILE"))
        return SharedItemCategory::file;
    if (upper == QLatin1String("LINK"))
        return SharedItemCategory::link;
    return SharedItemCategory::other;
}

} // namespace

// ---- Emojis, slash commands, mentions, shared items and members ----------------------------

QCoro::Task<QList<CustomEmoji>> RemoteChatRepository::customEmojis()
{
    // The lambda is a coroutine whose captures live in the closure object, so it stays a named
    // local: the closure must exist until neutralAnswer has finished awaiting it.
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> {
        co_return co_await m_client.getJsonList(QStringLiteral("/custom-emojis"));
    };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    // The caller cannot tell this case from a successful answer without entries; both are an empty
    // list.
    if (!answered)
        co_return QList<CustomEmoji>();
    QList<CustomEmoji> emojis;
    const QList<QJsonObject> &entries = *answered;
    for (const QJsonObject &entry : entries)
        emojis.append(CustomEmoji::fromJson(entry));
    co_return emojis;
}

// Parameters are taken by value so that they live in the coroutine frame. The lambda below
// captures them by reference and may read them after the caller's own strings are gone.
QCoro::Task<std::optional<CustomEmoji>> RemoteChatRepository::createCustomEmoji(QString shortcode, QString fileRef)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QJsonObject body{{QStringLiteral("shortcode"), shortcode}, {QStringLiteral("fileRef"), fileRef}};
        co_return co_await m_client.postJson(QStringLiteral("/custom-emojis"), body);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    co_return CustomEmoji::fromJson(answer);
}

QCoro::Task<bool> RemoteChatRepository::deleteCustomEmoji(QString emojiId)
{
    const auto request = [&]() -> QCoro::Task<> {
        const QString path = requiredApiPath(u"/custom-emojis/%1", {emojiId});
        co_await m_client.deleteRequest(path);
    };
    // The request produces no value, so the bool from neutralAnswer is the whole result.
    co_return co_await chat::neutralAnswer(request);
}

QCoro::Task<QList<SlashCommand>> RemoteChatRepository::slashCommands(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> {
        const QString path = requiredApiPath(u"/channels/%1/slash-commands", {channelId});
        co_return co_await m_client.getJsonList(path);
    };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return QList<SlashCommand>();
    QList<SlashCommand> commands;
    const QList<QJsonObject> &entries = *answered;
    for (const QJsonObject &entry : entries)
        commands.append(SlashCommand::fromJson(entry));
    co_return commands;
}

// Posts to the same path that slashCommands reads with a GET; the verb alone separates running a
// command from listing them. The input is sent exactly as given, without trimming.
QCoro::Task<std::optional<SlashCommandOutcome>> RemoteChatRepository::executeSlashCommand(
    QString channelId, QString input)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/channels/%1/slash-commands", {channelId});
        const QJsonObject body{{QStringLiteral("input"), input}};
        co_return co_await m_client.postJson(path, body);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QJsonObject &answer = *answered;
    co_return SlashCommandOutcome::fromJson(answer);
}

// Only the search text is optional in the query; limit is passed on without a range check.
// Candidates keep the order of the answer.
QCoro::Task<QList<MentionSuggestion>> RemoteChatRepository::fetchMentionCandidates(
    QString channelId, int limit, QString search)
{
    const auto request = [&]() -> QCoro::Task<QJsonObject> {
        const QString path = requiredApiPath(u"/channels/%1/mentions", {channelId});
        QueryParams query;
        const QString trimmed = search.trimmed();
        // A blank search leaves the parameter out instead of sending it empty: "  an " is sent as
        // "an", while "   " sends just the limit.
        if (!trimmed.isEmpty())
            query.append({QStringLiteral("search"), trimmed});
        query.append({QStringLiteral("limit"), limit});
        co_return co_await m_client.getJson(path, query);
    };
    const std::optional<QJsonObject> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return QList<MentionSuggestion>();
    QList<MentionSuggestion> suggestions;
    const QJsonObject &answer = *answered;
    for (const QJsonObject &entry : json::objects(json::list(answer, key("candidates")))) {
        MentionSuggestion suggestion;
        suggestion.token = textOf(entry, "token");
        // The token is the one mandatory field: an entry without it is dropped, whereas a missing
        // label falls back to the token.
        if (suggestion.token.isEmpty())
            continue;
        const QString label = textOf(entry, "label");
        suggestion.label = label.isEmpty() ? suggestion.token : label;
        suggestion.id = optionalTextOf(entry, "id");
        // Anything that is not "user", in any letter case, counts as a group. "User" gives false;
        // "role" or an empty type gives true.
        suggestion.isGroup = textOf(entry, "type").toLower() != QLatin1String("user");
        suggestions.append(suggestion);
    }
    co_return suggestions;
}

// Unlike the list calls above, this keeps failure apart from emptiness: nullopt means no answer,
// an empty list means the channel has no shared items.
QCoro::Task<std::optional<QList<SharedItem>>> RemoteChatRepository::fetchSharedItems(QString channelId)
{
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> {
        const QString path = requiredApiPath(u"/channels/%1/shared-items", {channelId});
        co_return co_await m_client.getJsonList(path);
    };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QList<QJsonObject> &entries = *answered;
    QList<SharedItem> items;
    for (const QJsonObject &entry : std::as_const(entries)) {
        SharedItem item;
        item.messageId = textOf(entry, "messageId");
        item.name = textOf(entry, "name");
        item.category = categorie(entry.value(key("category")));
        item.fileRef = optionalTextOf(entry, "fileRef");
        item.mime = optionalTextOf(entry, "mime");
        item.sizeBytes = json::truncatedNumber(entry, key("sizeBytes"));
        // The field is assigned only when a number was read, so an item without a duration keeps
        // its default. The value is narrowed to int, while sizeBytes above is stored as returned.
        if (const auto duration = json::truncatedNumber(entry, key("durationSeconds")))
            item.durationSeconds = int(*duration);
        item.createdAt = json::instant(entry, key("createdAt"));
        items.append(item);
    }
    co_return items;
}

QCoro::Task<QList<Person>> RemoteChatRepository::fetchMembers(QString channelId)
{
    // Passing false switches the lobby filter off, so members held in the lobby are included.
    co_return co_await membersOf(channelId, false);
}

// Loads the member objects, reduces them to ids and resolves those to people. With heldBack set,
// only members flagged heldInLobby remain. An ApiFailure while loading gives an empty list; an
// exception from the later peopleOf step is not caught here and reaches the caller.
QCoro::Task<QList<Person>> RemoteChatRepository::membersOf(QString channelId, bool heldBack)
{
    const LifetimeGuard guard(this);
    QList<QJsonObject> members;
    try {
        members = co_await tousLesMembres(channelId);
    } catch (const ApiFailure &) {
        co_return QList<Person>();
    }
    // idsOfMembers and peopleOf are called on this object, so its survival must be confirmed after
    // the await above. The failure branch needs no check since it touches no member.
    throwIfGone(guard);
    co_return co_await peopleOf(idsOfMembers(members, heldBack));
}

// Returns one Person per id, in the order of ids and without removing duplicates. An empty list
// returns at once, without calling resoudre.
QCoro::Task<QList<Person>> RemoteChatRepository::peopleOf(QStringList ids)
{
    QList<Person> people;
    if (ids.isEmpty())
        co_return people;
    const LifetimeGuard guard(this);
    co_await resoudre(ids);
    throwIfGone(guard);
    // The reader is taken after resoudre has completed, so that it reads the state resoudre leaves
    // behind, and after the lifetime check, because reader() is a member call.
    const chat::ChatReader read = reader();
    for (const QString &id : std::as_const(ids))
        people.append(read.personne(id));
    co_return people;
}

// Members without a userId are skipped in both modes. For a (held), b (not held) and one with no
// id, heldOnly true gives [a] and false gives [a, b].
QStringList RemoteChatRepository::idsOfMembers(const QList<QJsonObject> &members, bool heldOnly)
{
    QStringList ids;
    for (const QJsonObject &member : members) {
        const QString id = textOf(member, "userId");
        if (!id.isEmpty() && (!heldOnly || json::flag(member, key("heldInLobby"))))
            ids.append(id);
    }
    return ids;
}

// Returns nullopt when the member list could not be obtained and an empty list when no member has
// an id, so callers can tell the two apart.
QCoro::Task<std::optional<QList<ChannelMember>>> RemoteChatRepository::fetchChannelMembers(QString channelId)
{
    const LifetimeGuard guard(this);
    const auto request = [&]() -> QCoro::Task<QList<QJsonObject>> { co_return co_await tousLesMembres(channelId); };
    const std::optional<QList<QJsonObject>> answered = co_await chat::neutralAnswer(request);
    if (!answered)
        co_return std::nullopt;
    const QList<QJsonObject> &members = *answered;
    throwIfGone(guard);
    // A first pass gathers the ids so that one resoudre call covers the whole channel; the second
    // pass pairs each resolved person with the role and mute time from the raw object.
    QStringList ids;
    for (const QJsonObject &member : std::as_const(members)) {
        const QString id = textOf(member, "userId");
        if (!id.isEmpty())
            ids.append(id);
    }
    if (ids.isEmpty())
        co_return QList<ChannelMember>();
    co_await resoudre(ids);
    throwIfGone(guard);
    const chat::ChatReader read = reader();
    QList<ChannelMember> result;
    for (const QJsonObject &member : std::as_const(members)) {
        const QString id = textOf(member, "userId");
        // Must match the filter of the first pass; otherwise a person would be read for an id that
        // was never resolved.
        if (id.isEmpty())
            continue;
        result.append(ChannelMember{
            read.personne(id), textOf(member, "role").toUpper(), json::instant(member, key("modMutedUntil"))});
    }
    co_return result;
}

} // namespace vesk
