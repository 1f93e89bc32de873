/*
 * Fetches the organisation names and publishes loading, then either the names or the failure. A
 * lifetime guard ends the coroutine quietly when the holder went away during the wait.
 */
#include "features/more/application/organisations_cubit.h"

#include "core/api/api_failure.h"
#include "features/more/data/organisations_repository.h"

namespace vesk {

OrganisationsCubit::OrganisationsCubit(std::shared_ptr<OrganisationsRepository> repository, QObject *parent)
    : Cubit<OrganisationsState>(OrganisationsState{}, parent), m_repository(std::move(repository))
{
}

void OrganisationsCubit::load()
{
    loadNames();
}

QCoro::Task<> OrganisationsCubit::loadNames()
{
    OrganisationsState next = state();
    next.loading = true;
    emitState(next);
    const LifetimeGuard guard(this);
    try {
        const QStringList names = co_await m_repository->fetchOrganisationNames();
        if (!guard.alive())
            co_return;
        // Filled by position: names, loading, failed, message. A success replaces the whole state,
        // which also clears an earlier failure.
        emitState(OrganisationsState{names, false, false, std::nullopt});
    } catch (const ApiFailure &failure) {
        if (!guard.alive())
            co_return;
        // Starts from the current state, so names from an earlier load stay available beside the
        // failure.
        next = state();
        next.loading = false;
        next.failed = true;
        next.failureMessage = failure.message();
        emitState(next);
    }
}

} // namespace vesk
