#pragma once

#include "features/more/data/organisations_repository.h"

namespace vesk {

// The organisations without a service: none.
class AucuneOrganisation final : public OrganisationsRepository {
public:
    QCoro::Task<QStringList> fetchOrganisationNames() override;
};

} // namespace vesk
