/*
 * Tells a resumed coroutine whether its owner still exists and is open.
 */
#include "core/state/lifetime_guard.h"

#include "core/state/cubit.h"

namespace vesk {

LifetimeGuard::LifetimeGuard(const QObject *owner)
    : m_owner(owner), m_holder(qobject_cast<const CubitBase *>(owner)) { }

bool LifetimeGuard::alive() const
{
    // m_owner is tested first because m_holder is a plain pointer that is not cleared on
    // destruction.
    return m_owner && !(m_holder && m_holder->isClosed());
}

} // namespace vesk
