#include "platform/Heap.h"

#include "platform/Logging.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumadex {

void settleHeap()
{
#if defined(__GLIBC__)
    if (mallopt(M_MMAP_THRESHOLD, kHeapMappedFrom) != 1)
        qCWarning(lcHeap) << "the C library refused to map blocks of" << kHeapMappedFrom << "bytes or more on their own";
    if (mallopt(M_ARENA_MAX, kHeapArenas) != 1)
        qCWarning(lcHeap) << "the C library refused to hold its heap to" << kHeapArenas << "arenas";
#endif
}

} // namespace lumadex
