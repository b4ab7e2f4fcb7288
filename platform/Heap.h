#pragma once
// The C library's heap, shared by the program's threads. glibc gives each
// thread that finds the heap busy an arena of its own (up to eight for
// each core), and keeps a freed block of up to 32 MB in its arena for the
// next one of that size (it serves a block from its own memory, not mapped
// on its own, once a block that large was freed). The decoders' buffers of
// a large picture (a JPEG's coefficients, the decoded pixels) so stayed
// with every worker that decoded one, and a print's peak grew with the
// number of cores. Here a block of kHeapMappedFrom bytes or more is always
// mapped on its own and given back when it is freed, and the heap is held
// to kHeapArenas arenas.

namespace lumadex {

inline constexpr int kHeapArenas = 2;
inline constexpr int kHeapMappedFrom = 1024 * 1024;

// Sets the heap so. Called first in main(), before any thread starts (the
// C library settles the number of arenas when a thread first needs one of
// its own). A refusal of the C library's is logged, and the heap stays as
// it was.
void settleHeap();

} // namespace lumadex
