/*
 * Closes a state holder once, setting the flag before listeners hear.
 */
#include "core/state/cubit.h"

namespace vesk {

void CubitBase::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closedChanged();
}

} // namespace vesk
