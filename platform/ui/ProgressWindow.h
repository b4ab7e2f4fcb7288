#pragma once
// The end of a progress window that stood over a long task.

class QProgressDialog;

namespace lumadex {

// Ends a progress window for good, before the message that follows the
// task: hidden at once, its own delayed showing (minimum duration)
// stopped, its signals connected to nothing, and deleted when the event
// loop gets back to it (the caller may be inside one of its signals). The
// caller forgets its pointer first. Null does nothing.
void discardProgress(QProgressDialog* progress);

} // namespace lumadex
