#pragma once

namespace vx {

// glibc gives a thread that allocates while the other arenas are busy an arena
// of its own (up to eight per core) and keeps most of what each arena freed,
// so every engine, pool and queue thread grew the anonymous memory. Two arenas
// hold it down at no CPU cost worth measuring. Call before any thread starts;
// MALLOC_ARENA_MAX or a glibc tunable set by the user wins.
void capMallocArenas();

// Hands the memory malloc holds free back to the system. Freed memory stays
// with malloc otherwise, so a peak (the start-up over thousands of stored
// tasks) would stay in the process's footprint for its whole run. Walks
// every arena: call it off the main thread.
void releaseFreeHeapMemory();

} // namespace vx
