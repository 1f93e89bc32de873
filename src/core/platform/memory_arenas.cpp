/*
 * Sets the arena limit through mallopt; without glibc it does nothing.
 */
#include "core/platform/memory_arenas.h"

#include <malloc.h>

namespace vesk {

void limitMemoryArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace vesk
