/*
 * Reads and drives a channel's breakout rooms over the API, turning each ApiFailure into a plain
 * answer: false from a command, a default configuration from fetch. Most commands only choose a
 * path, its identifiers and a body, then leave the request to agir; withdrawing a request for help
 * sends its own DELETE. Commands do not return the new configuration, so a caller that needs it
 * has to fetch again.
 */
#include "breakout_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"

#include <QJsonArray>

namespace vesk::meeting {

// The inverse of breakoutModeFromCode; a code changed in one must be changed in the other.
int breakoutModeCode(BreakoutMode mode)
{
    switch (mode) {
    case BreakoutMode::manuel: return 1;
    case BreakoutMode::automatique: return 2;
    case BreakoutMode::libre: return 3;
    case BreakoutMode::nonConfigure: return 0;
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new mode is not handled.
    return 0;
}

BreakoutMode breakoutModeFromCode(const QJsonValue &code)
{
    // A missing code or one sent as text, such as "2", counts as not configured.
    if (!code.isDouble())
        return BreakoutMode::nonConfigure;
    // Compared without rounding, so 2.5 matches no mode instead of passing for 2.
    const double value = code.toDouble();
    if (value == 1)
        return BreakoutMode::manuel;
    if (value == 2)
        return BreakoutMode::automatique;
    if (value == 3)
        return BreakoutMode::libre;
    return BreakoutMode::nonConfigure;
}

BreakoutConfig BreakoutConfig::depuisTrame(const QJsonObject &answer)
{
    BreakoutConfig config;
    config.mode = breakoutModeFromCode(answer.value(QLatin1StringView("mode")));
    // Collected as a set, so a room listed twice counts once.
    for (const QJsonValue &room : json::list(answer, QLatin1StringView("assistanceRequests")))
        config.assistanceRequests.insert(json::textForm(room));
    const QJsonValue status = answer.value(QLatin1StringView("status"));
    // Only the number 1 means running; true or "1" does not.
    config.running = status.isDouble() && status.toDouble() == 1;
    for (const QJsonObject &entry : json::objects(json::list(answer, QLatin1StringView("rooms")))) {
        BreakoutRoom room;
        room.roomId = json::textForm(entry.value(QLatin1StringView("roomId")));
        room.name = json::textForm(entry.value(QLatin1StringView("name")));
        for (const QJsonValue &user : json::list(entry, QLatin1StringView("assignedUserIds")))
            room.assignedUserIds.append(json::textForm(user));
        // A room without an index gets 0, so the index may repeat and cannot serve as a key. The
        // rooms keep the order of the answer and are not sorted by it.
        room.index = json::truncatedNumber(entry, QLatin1StringView("index")).value_or(0);
        config.rooms.append(room);
    }
    return config;
}

// The client is kept by reference, so it must outlive this repository and its pending requests.
RemoteBreakoutRepository::RemoteBreakoutRepository(ApiClient &api, QObject *parent)
    : BreakoutRepository(parent), m_api(api)
{
}

// The id is taken by value because the coroutine can outlive the caller's argument.
QCoro::Task<BreakoutConfig> RemoteBreakoutRepository::fetch(QString channelId)
{
    try {
        // Built inside the try, so an ApiFailure raised here is answered like a failed request.
        const QString path = requiredApiPath(u"/channels/%1/breakout-rooms", {channelId});
        const QJsonObject answer = co_await m_api.getJson(path);
        co_return BreakoutConfig::depuisTrame(answer);
    } catch (const ApiFailure &) {
        // Callers cannot tell this from a channel where nothing is configured.
        co_return BreakoutConfig();
    }
}

QCoro::Task<bool> RemoteBreakoutRepository::agir(QString pattern, QStringList identifiers, QJsonObject body)
{
    try {
        const QString path = requiredApiPath(pattern, identifiers);
        // The content of the answer is dropped: true only says that no ApiFailure was raised.
        co_await m_api.postJson(path, body);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteBreakoutRepository::configure(QString channelId, BreakoutMode mode, int roomCount)
{
    // Returns agir's task directly, without being a coroutine itself; the arguments are moved into
    // that task.
    return agir(QStringLiteral("/channels/%1/breakout-rooms"), {std::move(channelId)},
        QJsonObject{{QStringLiteral("mode"), breakoutModeCode(mode)}, {QStringLiteral("count"), roomCount}});
}

QCoro::Task<bool> RemoteBreakoutRepository::demarrer(QString channelId)
{
    return agir(QStringLiteral("/channels/%1/breakout-rooms/start"), {std::move(channelId)});
}

QCoro::Task<bool> RemoteBreakoutRepository::arreter(QString channelId)
{
    return agir(QStringLiteral("/channels/%1/breakout-rooms/stop"), {std::move(channelId)});
}

QCoro::Task<bool> RemoteBreakoutRepository::assigner(QString channelId, QHash<QString, int> assignments)
{
    // An entry "a" with 2 is sent as the member "a": 2 under "assignments". An empty hash still
    // posts, with an empty object.
    QJsonObject map;
    for (auto it = assignments.cbegin(); it != assignments.cend(); ++it)
        map.insert(it.key(), it.value());
    return agir(QStringLiteral("/channels/%1/breakout-rooms/attendees"), {std::move(channelId)},
        QJsonObject{{QStringLiteral("assignments"), map}});
}

QCoro::Task<bool> RemoteBreakoutRepository::rejoindreLaSalle(QString channelId, QString roomId)
{
    // The channel fills %1 and the room %2. Both are strings, so a swap would compile and address
    // the wrong path.
    return agir(QStringLiteral("/channels/%1/breakout-rooms/%2/switch"), {std::move(channelId), std::move(roomId)});
}

QCoro::Task<bool> RemoteBreakoutRepository::demanderAssistance(QString channelId, QString roomId)
{
    return agir(
        QStringLiteral("/channels/%1/breakout-rooms/%2/request-assistance"), {std::move(channelId), std::move(roomId)});
}

QCoro::Task<bool> RemoteBreakoutRepository::retirerAssistance(QString channelId, QString roomId)
{
    try {
        // The same path demanderAssistance posts to, so the two must change together.
        const QString path = requiredApiPath(u"/channels/%1/breakout-rooms/%2/request-assistance", {channelId, roomId});
        co_await m_api.deleteRequest(path);
        co_return true;
    } catch (const ApiFailure &) {
        co_return false;
    }
}

QCoro::Task<bool> RemoteBreakoutRepository::diffuser(QString channelId, QString message)
{
    return agir(QStringLiteral("/channels/%1/breakout-rooms/broadcast"), {std::move(channelId)},
        QJsonObject{{QStringLiteral("message"), message}});
}

} // namespace vesk::meeting
