#pragma once
// The file-size limit (ulimit -f, RLIMIT_FSIZE). A write past it sends the
// process SIGXFSZ, whose default action ends the program on the spot: no
// message, and a copy half-written with its staging files left behind. With
// the signal ignored the write fails with EFBIG instead, and the copy is
// told and cleaned up like one that finds the disk full.

namespace lumadex {

// Ignores SIGXFSZ for the whole process (and the programs it starts).
// Called first in main(), beside settleHeap(). A refusal of the system's is
// logged under lumadex.process, and the signal keeps its action.
void ignoreFileSizeSignal();

} // namespace lumadex
