#pragma once
// The C library's heap, shared by the program's threads. glibc gives each
// thread that finds the heap busy an arena of its own (up to eight for each
// core), and slides the size from which a block is mapped on its own up to
// 32 MB once such a block was freed, keeping up to twice that free in an
// arena before it gives it back. That suits everyday photos: their buffers
// (a few megabytes) are served from the arenas and used again by the next
// photo, not mapped afresh and zeroed by the system for every one. But what
// an arena keeps free, it keeps for its own threads: with an arena for every
// worker, a print's peak grew with the number of cores (20,000 cards with
// small photos: 198 MB on 8 cores where 4 arenas hold it to 158 MB).
//
// So the heap is held to kHeapArenas arenas, as many as a two-core office
// PC's print uses anyway (the window's thread and the workers), and what the
// heap holds free is given back to the system after every decoding that
// took a large share of a picture budget (see PixelBudget): a large
// picture's buffers go, whatever arena they were in.

#include <QtGlobal>

namespace lumadex {

inline constexpr int kHeapArenas = 4;

// Holds the heap to kHeapArenas arenas. Called first in main(), before any
// thread starts (glibc settles a thread's arena when the thread first needs
// one). A refusal of the C library's is logged, and the heap stays as it was.
void boundHeapArenas();

// A share of a picture budget from which what the heap holds free is given
// back when the share is dropped: the decoding of a picture of this many
// bytes (pixels and coefficients) leaves buffers worth giving back.
inline constexpr qint64 kHeapGiveBackAfter = 64 * 1024 * 1024;

// Gives back to the system what the heap holds free, in every arena. Safe
// on any thread; takes a few milliseconds.
void giveBackFreeHeap();

} // namespace lumadex
