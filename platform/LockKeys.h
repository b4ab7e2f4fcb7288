#pragma once
// The states of the Caps Lock and Num Lock keys, as the keyboard's indicators
// show them. On X11 (and XWayland) they are read through the XKB extension on
// the program's own connection; elsewhere (the offscreen platform, a session
// without X) they are unknown.

namespace lumadex {

enum class LockState { Unknown, Off, On };

struct LockKeyStates {
    LockState caps = LockState::Unknown;
    LockState num = LockState::Unknown;
};

// Where the status bar reads the lock keys from; tests give one of their own.
class LockKeys {
public:
    virtual ~LockKeys() = default;
    virtual LockKeyStates read() = 0;
};

// The keyboard of the display the program runs on.
LockKeys& systemLockKeys();

} // namespace lumadex
