#pragma once
// Keys held down. A key answers only what the operator saw when pressing it:
// once another window has taken the keyboard (a question, a message, a
// dialog), the repeats and the release of a key pressed before it reach
// nothing there, nor anywhere else until the key is let go. A key pressed
// while the window shows answers it as always.
//
// The X server repeats a held key as a release and a press of one instant;
// Qt marks such a pair as a repeat when it sees both at once, and otherwise
// delivers them as a key let go and pressed again. The watch takes the pair
// for the repeat it is either way: a press at the very instant its key was
// let go repeats it.
//
// Modifiers and the lock keys pass untouched: they press nothing.

class QKeyEvent;

namespace lumadex {

// Installs the watch over every window of the application (once; later
// calls do nothing). Every window built from a table and every message box
// installs it, before any key reaches them.
void watchHeldKeys();

// Whether event repeats a key held down (an auto-repeat, also one Qt took
// for a new press), so that what acts once a press (a button pressed by
// Enter, a list's row opened by Enter) acts on its first press alone.
bool isKeyRepeat(const QKeyEvent& event);

} // namespace lumadex
