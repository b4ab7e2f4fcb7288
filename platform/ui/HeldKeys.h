#pragma once
// Keys held down. A key answers only what the operator saw when pressing it:
// once another window has taken the keyboard (a question, a message, a
// dialog), the repeats and the release of a key pressed before it reach
// nothing there, nor anywhere else until the key is let go. A key pressed
// while the window shows answers it as always.
//
// The X server repeats a held key as a release and a press of one instant,
// one next to the other; Qt marks such a pair as a repeat when it sees both
// at once, and otherwise delivers them as a key let go and pressed again.
// The watch takes the pair for the repeat it is either way: a press at the
// very instant its key was let go, with no other key between, repeats it.
//
// A window just shown is guarded against keys pressed ahead of it: a key
// pressed before it took the keyboard for the first time since it showed,
// or in the instant after (sooner than anyone sees it), answers nothing
// there either, also where the window system hands the press on only after
// the window showed: a press is judged by when it was made, on the window
// system's clock. A key that reaches a window shown before the window is
// known to have taken the keyboard is judged by when the window showed. In a
// question or a message such a key reaches nothing, nor do its repeats and
// its release; in any other window it presses no button (Enter, Space,
// Escape, a chord with Alt, Ctrl or Meta) but a character typed ahead still
// reaches the box that has the focus. Where the window system's time cannot
// be read, a key arriving in that instant counts as pressed before it. A
// window that gets the keyboard back (a message it opened has closed) and a
// drop-down list or a menu opened from a window take every key at once.
//
// A chord with Alt (without Ctrl) types no character anywhere but in a menu:
// where it is no access key, it reaches the control and its window as the
// key it is, without its letter. AltGr, which the window system reports
// without Alt, types as always.
//
// A button's access key presses it at once, in every window: the button
// takes the focus, as a click gives it, and is clicked before the next key
// is handled, so what the click opens (a question, a message, a window)
// shows first and the next key is judged there. It presses once a press:
// its repeats press nothing. A key that several buttons of a window share
// only moves the focus. In a message box the underlined letter alone is the
// access key of its button, and presses it so too.
//
// Modifiers and the lock keys pass untouched: they press nothing.

#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace lumadex {

// How soon after a window took the keyboard a key can have been pressed at
// the sight of it, in milliseconds.
constexpr quint32 kKeySeenAfterMs = 150;

// The clocks a key's press is judged by. The program's own reads the X
// server's time; tests give their own.
class KeyClock {
public:
    virtual ~KeyClock() = default;
    // The window system's time now, on the clock its key events carry; none
    // where it cannot be read.
    virtual std::optional<quint32> windowSystemTime() = 0;
    // A steady clock in milliseconds, for the keys' arrival where the window
    // system's time cannot be read; none where nobody types (the offscreen
    // platform).
    virtual std::optional<qint64> arrivalTime() = 0;
};

// The clock the watch reads from now on (nullptr: the program's own).
void setKeyClock(KeyClock* clock);

// Installs the watch over every window of the application (once; later
// calls do nothing). Every window built from a table and every message box
// installs it, before any key reaches them.
void watchHeldKeys();

// Whether event repeats a key held down (an auto-repeat, also one Qt took
// for a new press), so that what acts once a press (a button pressed by
// Enter, a list's row opened by Enter) acts on its first press alone.
bool isKeyRepeat(const QKeyEvent& event);

} // namespace lumadex
