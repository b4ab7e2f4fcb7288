#include "platform/Heap.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumadex {

void settleHeap()
{
#if defined(__GLIBC__)
    if (mallopt(M_MMAP_THRESHOLD, kHeapMappedFrom) != 1)
        qWarning("The C library refused to map blocks of %d bytes or more on their own.", kHeapMappedFrom);
    if (mallopt(M_ARENA_MAX, kHeapArenas) != 1)
        qWarning("The C library refused to hold its heap to %d arenas.", kHeapArenas);
#endif
}

} // namespace lumadex
