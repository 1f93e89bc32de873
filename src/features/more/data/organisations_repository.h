#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

namespace vesk {

// The names of the member's active organisations, the current one first.
class OrganisationsRepository {
public:
    virtual ~OrganisationsRepository() = default;
    // Throws ApiFailure.
    virtual QCoro::Task<QStringList> fetchOrganisationNames() = 0;
};

} // namespace vesk
