/*
 * Reads other people's presence over REST and sends the member's own status and heart-beat through
 * the realtime stream. The stream also gates the reading: while it cannot send, fetchPresence
 * returns nothing and makes no request. statusVers and statusDepuis translate between the
 * application's statuses and the smaller set used on the wire.
 */
#include "features/common/data/presence_repository.h"

#include "core/api/api_client.h"
#include "core/api/json_read.h"
#include "core/realtime/stomp_vesk_event_stream.h"

#include <QSet>

namespace vesk {

namespace {

const QString kPresencePath = QStringLiteral("/presence");

} // namespace

RemotePresenceRepository::RemotePresenceRepository(ApiClient &client, StompVeskEventStream &stream)
    : m_client(client), m_stream(stream)
{
}

QString RemotePresenceRepository::statusVers(PresenceStatus status)
{
    // Six statuses share four wire values, so the way back loses detail: Busy goes out as "DND"
    // and reads back as DoNotDisturb, OutOfOffice as "AWAY" and reads back as Away.
    switch (status) {
    case PresenceStatus::Available: return QStringLiteral("ONLINE");
    case PresenceStatus::Busy:
    case PresenceStatus::DoNotDisturb: return QStringLiteral("DND");
    case PresenceStatus::Away:
    case PresenceStatus::OutOfOffice: return QStringLiteral("AWAY");
    case PresenceStatus::Offline: return QStringLiteral("OFFLINE");
    }
    return QStringLiteral("OFFLINE");
}

PresenceStatus RemotePresenceRepository::statusDepuis(const QString &wire)
{
    static constexpr std::pair<const char *, PresenceStatus> kStatuses[] = {
        {"ONLINE", PresenceStatus::Available},
        {"DND", PresenceStatus::DoNotDisturb},
        {"AWAY", PresenceStatus::Away},
    };
    // "OFFLINE" needs no row in the table, as it ends in the same fallback as an unknown value.
    return json::enumValue(wire, kStatuses, PresenceStatus::Offline);
}

QCoro::Task<QHash<QString, PresenceStatus>> RemotePresenceRepository::fetchPresence(QStringList userIds)
{
    // Holds only people the service answered for; a missing identifier means no answer, not
    // offline.
    QHash<QString, PresenceStatus> statuses;
    if (userIds.isEmpty() || !m_stream.peutEmettre())
        co_return statuses;
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &id : std::as_const(userIds)) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    // With 450 distinct identifiers, start takes 0, 200 and 400, giving batches of 200, 200 and
    // 50, since mid stops at the end of the list.
    for (qsizetype start = 0; start < distinct.size(); start += kBatchSize) {
        const QStringList batch = distinct.mid(start, kBatchSize);
        // Arguments are built before the co_await: g++ 12 cannot keep a braced list in a suspended frame.
        const QueryParams query{{QStringLiteral("userIds"), batch}};
        const QList<QJsonObject> entries = co_await m_client.getJsonList(kPresencePath, query);
        for (const QJsonObject &entry : entries) {
            const QString userId = json::id(entry, QLatin1String("userId"));
            if (!userId.isEmpty())
                statuses.insert(userId, statusDepuis(json::text(entry, QLatin1String("status"))));
        }
    }
    co_return statuses;
}

QCoro::Task<bool> RemotePresenceRepository::declare(PresenceStatus status)
{
    // Nothing is awaited here, so the status is handed to the stream during the call itself and
    // the task is already finished when it returns.
    co_return m_stream.declarerStatut(statusVers(status));
}

QCoro::Task<bool> RemotePresenceRepository::heartbeat()
{
    co_return m_stream.battre();
}

} // namespace vesk
