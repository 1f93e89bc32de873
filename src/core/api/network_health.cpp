/*
 * Keeps one outage flag and emits panneChanged only when a report flips it, so repeated reports
 * stay silent.
 */
#include "core/api/network_health.h"

namespace vesk {

void NetworkHealth::signalerPanne()
{
    if (m_panne)
        return;
    m_panne = true;
    emit panneChanged();
}

void NetworkHealth::signalerSucces()
{
    if (!m_panne)
        return;
    m_panne = false;
    emit panneChanged();
}

} // namespace vesk
