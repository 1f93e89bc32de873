#pragma once

namespace vesk {

// Caps glibc's malloc at two arenas. By default every thread that allocates may get an arena of
// its own, and memory freed there stays with the arena: each meeting starts and ends dozens of
// media threads, so the process kept growing by tens of megabytes per call without any leak.
// Call first thing in main, before any thread starts.
void limitMemoryArenas();

} // namespace vesk
