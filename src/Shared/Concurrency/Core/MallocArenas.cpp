/*
 * Adjusts glibc's malloc for the whole process.
 */
#include "Shared/Concurrency/Core/MallocArenas.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace vx {

void capMallocArenas()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max")))
        return;
    mallopt(M_ARENA_MAX, 2);
}

void releaseFreeHeapMemory()
{
    // Pad 0 keeps only the minimum free at the heap's top.
    malloc_trim(0);
}

} // namespace vx
