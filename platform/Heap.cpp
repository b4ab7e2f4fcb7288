#include "platform/Heap.h"

#include "platform/Logging.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumadex {

void boundHeapArenas()
{
#if defined(__GLIBC__)
    if (mallopt(M_ARENA_MAX, kHeapArenas) != 1)
        qCWarning(lcHeap) << "the C library refused to hold its heap to" << kHeapArenas << "arenas";
#endif
}

void giveBackFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace lumadex
