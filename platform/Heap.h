#pragma once
// The C library's heap, shared by the program's threads. glibc gives each
// thread that finds the heap busy an arena of its own, and slides the size
// from which a block is mapped on its own up to 32 MB once such a block was
// freed, keeping up to twice that free in an arena before it gives it back.
// That suits everyday photos: their buffers (a few megabytes) are served
// from the arenas and used again by the next photo, not mapped afresh and
// zeroed by the system for every one. But the decoders' buffers of a large
// picture (a progressive JPEG's coefficients of a component, a large
// picture's pixels) stayed in the arena of every worker that decoded one,
// so a print's peak grew with the number of cores.
//
// So what the heap holds free is given back to the system after every
// decoding that took a large share of a picture budget (see PixelBudget):
// the large picture's buffers go, whatever arena they were in, and the
// everyday photos keep the heap as glibc sets it.

#include <QtGlobal>

namespace lumadex {

// A share of a picture budget from which what the heap holds free is given
// back when the share is dropped: the decoding of a picture of this many
// bytes (pixels and coefficients) leaves buffers worth giving back.
inline constexpr qint64 kHeapGiveBackAfter = 64 * 1024 * 1024;

// Gives back to the system what the heap holds free, in every arena. Safe
// on any thread; takes a few milliseconds.
void giveBackFreeHeap();

} // namespace lumadex
