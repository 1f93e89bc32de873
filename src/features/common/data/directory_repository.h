#pragma once

#include "core/models/chat_records.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vesk {

class ApiClient;

// The people directory of the service: identifiers to people, and the people search.
class DirectoryRepository {
public:
    virtual ~DirectoryRepository() = default;
    // The people the service knows among `ids`, by identifier.
    virtual QCoro::Task<QHash<QString, Person>> resolve(QStringList ids) = 0;
    // People matching `query`, in the service's order.
    virtual QCoro::Task<QList<Person>> search(QString query, int limit) = 0;
};

// The directory over the identity client. A guest session has no directory: every call is
// empty and sends nothing. Fails only with ApiFailure.
class RemoteDirectoryRepository final : public DirectoryRepository {
public:
    // `isGuest` tells whether the open session is a guest's (false without a session).
    RemoteDirectoryRepository(ApiClient &client, std::function<bool()> isGuest);

    QCoro::Task<QHash<QString, Person>> resolve(QStringList ids) override;
    QCoro::Task<QList<Person>> search(QString query, int limit) override;

    // One directory entry; absent without a usable "id". A field of an unexpected kind counts
    // as missing and never costs the entry.
    static std::optional<Person> personFrom(const QJsonObject &entry);

private:
    ApiClient &m_client;
    std::function<bool()> m_isGuest;
};

} // namespace vesk
