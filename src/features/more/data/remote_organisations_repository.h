#pragma once

#include "features/more/data/organisations_repository.h"

#include <QJsonValue>

namespace vesk {

class ApiClient;

// The member's organisations over the main API client (GET "/me/organizations"): the active
// ones with a name, the current one (`currentId`, fixed when the repository is made) first, each
// name once.
class RemoteOrganisationsRepository final : public OrganisationsRepository {
public:
    // `currentId` is compared as a JSON value: a text never equals a numeric "organizationId";
    // an undefined value (no current organisation) equals an element without one.
    RemoteOrganisationsRepository(ApiClient &client, QJsonValue currentId)
        : m_client(client), m_currentId(std::move(currentId))
    {
    }

    // "data" that is not a list is malformed.
    QCoro::Task<QStringList> fetchOrganisationNames() override;

private:
    ApiClient &m_client;
    QJsonValue m_currentId;
};

} // namespace vesk
