#pragma once
// The window system's clock: the time its input events carry as their
// timestamps (QInputEvent::timestamp), read now. On X11 (and XWayland) it is
// the X server's time in milliseconds, read in one round trip as the SYNC
// extension's SERVERTIME counter; elsewhere (the offscreen platform, a
// session without X, a server without SYNC) it cannot be read.

#include <QtGlobal>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace lumadex {

// The X server's time on one connection. The counter is looked up on the
// first read; a server without it reads nothing, then and after.
class XServerClock {
public:
    explicit XServerClock(xcb_connection_t* connection);
    std::optional<quint32> now();
    xcb_connection_t* connection() const { return connection_; }

private:
    bool lookUp();

    xcb_connection_t* connection_;
    bool lookedUp_ = false;
    std::uint32_t counter_ = 0; // 0: none
};

// The time now on the clock of the key and mouse events the program gets,
// where the platform lets it be read.
std::optional<quint32> windowSystemTime();

// Whether a is earlier than b on a clock of 32-bit milliseconds that wraps
// after 49 days, as the X server's does: the nearer way round.
inline bool earlierOnWindowSystemClock(quint32 a, quint32 b)
{
    return static_cast<qint32>(a - b) < 0;
}

} // namespace lumadex
