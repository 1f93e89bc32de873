/*
 * Finishes with no names without asking a service, so callers await it as usual.
 */
#include "features/more/data/aucune_organisation.h"

namespace vesk {

QCoro::Task<QStringList> AucuneOrganisation::fetchOrganisationNames()
{
    co_return QStringList();
}

} // namespace vesk
