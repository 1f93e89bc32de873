/*
 * Holds the do-not-disturb status and keeps it in step with the service. Starting and lifting show
 * the new status first, then wait for the service and put the earlier one back when it answers
 * false. Reads replace the status when it differs, and run for an open session that is not a
 * guest's. After a wait, the lifetime guard is asked before a member is touched.
 */
#include "app/di/dnd_registry.h"

#include "core/api/api_failure.h"
#include "core/async/unexpected_failure.h"
#include "core/auth/session.h"
#include "core/state/lifetime_guard.h"

namespace vesk {

QDateTime dndEcheance(DndDuree duree, const QDateTime &now)
{
    switch (duree) {
    case DndDuree::trenteMinutes: return now.addSecs(30 * 60);
    case DndDuree::uneHeure: return now.addSecs(3600);
    case DndDuree::deuxHeures: return now.addSecs(2 * 3600);
    case DndDuree::jusquADemain: break;
    }
    // The date alone counts: at 23:30 on Monday this gives Tuesday 08:00, and at 00:30 on Tuesday
    // it gives Wednesday 08:00.
    return QDateTime(now.date().addDays(1), QTime(8, 0));
}

DndRegistry::DndRegistry(DndRepository &repository, QObject *parent) : QObject(parent), m_repository(repository) { }

DndStatus DndRegistry::etat() const
{
    // The stored status stays as it is; each reading compares its end with the clock.
    if (m_status.estPerime(QDateTime::currentDateTime()))
        return DndStatus{};
    return m_status;
}

void DndRegistry::poser(const DndStatus &status)
{
    m_status = status;
    emit changed();
}

QCoro::Task<bool> DndRegistry::activer(DndDuree duree)
{
    const QDateTime until = dndEcheance(duree, QDateTime::currentDateTime());
    const DndStatus before = m_status;
    poser(DndStatus{true, until});
    const LifetimeGuard guard(this);
    const bool accepted = co_await m_repository.activer(until);
    if (guard.alive() && !accepted)
        poser(before);
    co_return accepted;
}

QCoro::Task<bool> DndRegistry::lever()
{
    // Looks at the stored status, not etat(), so a period that has run out but is still stored is
    // lifted at the service too.
    if (!m_status.active)
        co_return true;
    const DndStatus before = m_status;
    poser(DndStatus{});
    const LifetimeGuard guard(this);
    const bool lifted = co_await m_repository.lever();
    if (guard.alive() && !lifted)
        poser(before);
    co_return lifted;
}

QCoro::Task<> DndRegistry::relire()
{
    const LifetimeGuard guard(this);
    const DndStatus read = co_await m_repository.fetch();
    if (!guard.alive() || read == m_status)
        co_return;
    poser(read);
}

void DndRegistry::relireSiPossible(Session &session)
{
    // Only with a usable bearer: a read sent before the renewal would only earn a 401.
    const auto token = session.token();
    if (!session.isOpen() || (token && token->isGuest))
        return;
    [](DndRegistry *registry) -> QCoro::Task<> {
        try {
            co_await registry->relire();
        } catch (const ApiFailure &) {
            // The status shown stays until the next read.
        } catch (...) {
            logUnexpectedFailure("the do-not-disturb read");
        }
    }(this);
}

void DndRegistry::suivreLeSilence(Session &session)
{
    relireSiPossible(session);
    // Naming this object as context ends the connection when it is destroyed.
    connect(&session, &Session::ouverte, this, [this, &session] { relireSiPossible(session); });
}

void DndRegistry::reset()
{
    if (m_status == DndStatus{})
        return;
    m_status = DndStatus{};
    emit changed();
}

} // namespace vesk
