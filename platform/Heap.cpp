/*
 * Releases free glibc heap memory; builds without glibc do nothing.
 */
#include "platform/Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumadex {

void giveBackFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace lumadex
