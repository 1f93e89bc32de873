/*
 * Loads the installed apps and publishes the progress as states. The load steps don't touch the
 * list model: the connection made in the constructor copies the apps of every emitted state into
 * it.
 */
#include "features/more/application/apps_cubit.h"

#include "core/api/api_failure.h"
#include "features/more/data/apps_repository.h"
#include "features/more/data/apps_store.h"

namespace vesk {

AppsCubit::AppsCubit(std::shared_ptr<AppsRepository> repository, QObject *parent)
    : Cubit<AppsState>(AppsState{}, parent),
      m_repository(std::move(repository)),
      m_catalogue(m_repository->catalogue(), AppsStore::instance())
{
    // The loading and failed states keep the apps they started from, so earlier tiles stay listed
    // during a reload and after a failure.
    connect(this, &CubitBase::stateChanged, this, [this] { m_apps.apply(state().apps); });
}

bool AppsCubit::canBrowse() const
{
    return !m_repository->catalogue().isEmpty();
}

void AppsCubit::load()
{
    loadApps();
}

QCoro::Task<> AppsCubit::loadApps()
{
    AppsState next = state();
    next.loading = true;
    emitState(next);
    const LifetimeGuard guard(this);
    try {
        const QList<MoreApp> apps = co_await m_repository->fetchInstalledApps();
        if (!guard.alive())
            co_return;
        // Read again after the wait, so that a state emitted in the meantime is not overwritten by
        // the copy taken before it.
        next = state();
        next.apps = apps;
        next.loading = false;
        next.failed = false;
        next.failureMessage.reset();
        emitState(next);
    } catch (const ApiFailure &failure) {
        if (!guard.alive())
            co_return;
        next = state();
        next.loading = false;
        next.failed = true;
        next.failureMessage = failure.message();
        emitState(next);
    }
}

} // namespace vesk
