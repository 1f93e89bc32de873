/*
 * Turns the service's user entries into Person values, for a lookup by identifiers and for a text
 * search. Both calls first rule out empty input and guest sessions, then send one request and pass
 * each entry through personFrom, which drops those without an identifier. Failures of the client
 * are not caught here and reach the caller.
 */
#include "features/common/data/directory_repository.h"

#include "core/api/api_client.h"
#include "core/api/json_read.h"

#include <QJsonArray>

namespace vesk {

namespace {

// First and last name, else the user name, else the part of the e-mail address before "@".
QString displayName(const QJsonObject &entry)
{
    // Blank parts are left out before joining, so a lone last name gets no leading space.
    QStringList parts;
    for (const char *key : {"firstName", "lastName"}) {
        const QString part = json::text(entry, QLatin1String(key)).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    const QString username = json::text(entry, QLatin1String("username")).trimmed();
    if (!username.isEmpty())
        return username;
    const QString email = json::text(entry, QLatin1String("email")).trimmed();
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // Without an "@" the name stays empty rather than showing the raw text; with "@" at index 5,
    // the first five characters are the name.
    return at < 0 ? QString() : email.left(at);
}

} // namespace

RemoteDirectoryRepository::RemoteDirectoryRepository(ApiClient &client, std::function<bool()> isGuest)
    : m_client(client), m_isGuest(std::move(isGuest))
{
}

std::optional<Person> RemoteDirectoryRepository::personFrom(const QJsonObject &entry)
{
    const QString id = json::text(entry, QLatin1String("id"));
    // The identifier is the key in resolve and in the cache, so an entry without one could not be
    // stored or found again.
    if (id.isEmpty())
        return std::nullopt;
    Person person;
    person.id = id;
    person.name = displayName(entry);
    person.presence = PresenceStatus::Offline; // live presence comes from the presence registry
    person.avatarUrl = json::optionalText(entry, QLatin1String("avatarUrl")).value_or(QString());
    const QJsonValue email = entry.value(QLatin1String("email"));
    if (email.isString())
        person.email = email.toString();
    return person;
}

QCoro::Task<QHash<QString, Person>> RemoteDirectoryRepository::resolve(QStringList ids)
{
    QHash<QString, Person> found;
    // An empty m_isGuest counts as not a guest; calling an empty std::function would throw. The
    // question is put on each call, so a change of session takes effect at once.
    if (ids.isEmpty() || (m_isGuest && m_isGuest()))
        co_return found;
    // Arguments are built before the co_await: g++ 12 cannot keep a braced list in a suspended frame.
    const QString path = QStringLiteral("/users/resolve");
    const QJsonObject body{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)}};
    const QList<QJsonObject> entries = co_await m_client.postJsonList(path, body);
    for (const QJsonObject &entry : entries) {
        // Keyed by the identifier in the answer, not by the one asked for. If an identifier comes
        // twice the later entry wins, and one the service leaves out is simply absent.
        if (std::optional<Person> person = personFrom(entry))
            found.insert(person->id, *person);
    }
    co_return found;
}

QCoro::Task<QList<Person>> RemoteDirectoryRepository::search(QString query, int limit)
{
    QList<Person> found;
    const QString trimmed = query.trimmed();
    // A query of spaces only counts as empty and sends nothing.
    if (trimmed.isEmpty() || (m_isGuest && m_isGuest()))
        co_return found;
    const QString path = QStringLiteral("/users/search");
    const QueryParams params{{QStringLiteral("q"), trimmed}, {QStringLiteral("limit"), limit}};
    const QList<QJsonObject> entries = co_await m_client.getJsonList(path, params);
    for (const QJsonObject &entry : entries) {
        // Appended as received, which keeps the service's order and any repeated person.
        if (std::optional<Person> person = personFrom(entry))
            found.append(*person);
    }
    co_return found;
}

} // namespace vesk
