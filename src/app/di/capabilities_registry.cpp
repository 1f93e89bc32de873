/*
 * Asks the service for its capabilities until one answer arrives, then keeps that answer for the
 * life of the object. The constructor asks at once and each session change asks again while
 * nothing is held; both go through rafraichir(), which decides whether a request may start.
 */
#include "app/di/capabilities_registry.h"

#include "core/api/api_failure.h"
#include "core/async/unexpected_failure.h"
#include "core/auth/session.h"
#include "core/state/lifetime_guard.h"

#include <QPointer>

namespace vesk {

CapabilitiesRegistry::CapabilitiesRegistry(
    Session &session, CapabilitiesRepository &repository, std::function<bool()> canLoad, QObject *parent)
    : QObject(parent), m_repository(repository), m_canLoad(std::move(canLoad))
{
    connect(&session, &Session::changed, this, [this] {
        if (!m_capabilities)
            rafraichir();
    });
    rafraichir();
}

bool CapabilitiesRegistry::recordingPipelineDisponible() const
{
    // Also false while no answer has arrived, so readers look again on changed().
    return m_capabilities && m_capabilities->recordingPipelineDisponible();
}

void CapabilitiesRegistry::rafraichir()
{
    if (!m_canLoad || !m_canLoad() || m_capabilities || m_loading)
        return;
    m_loading = true;
    [](CapabilitiesRegistry *self, CapabilitiesRepository *repository) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        std::optional<Capabilities> answer;
        try {
            answer = co_await repository->fetch();
        } catch (const ApiFailure &) {
            // Unknown for now: the next session change asks again.
        } catch (...) {
            logUnexpectedFailure("the capabilities read");
        }
        if (!guard.alive())
            co_return;
        // Cleared before the answer is looked at, so that a failed read leaves the way open for
        // the next request.
        self->m_loading = false;
        if (!answer)
            co_return;
        self->m_capabilities = answer;
        emit self->changed();
    }(this, &m_repository);
}

} // namespace vesk
