#include "platform/WindowSystemTime.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace lumadex {

namespace {

Q_LOGGING_CATEGORY(lcClock, "lumadex.keys")

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

// The SYSTEMCOUNTER entries of a ListSystemCounters reply: each a counter
// (4 bytes), its resolution (8), the name's length (2) and the name, padded
// to whole 4 bytes together. (libxcb's own iterator pads the name alone and
// reads every entry after the first at the wrong place.)
std::uint32_t findCounter(const xcb_sync_list_system_counters_reply_t& reply, const char* wanted)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&reply + 1);
    const std::size_t size = std::size_t(reply.length) * 4;
    const std::size_t wantedLength = std::strlen(wanted);
    constexpr std::size_t kHead = 14;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < reply.counters_len && size - at >= kHead; ++i) {
        std::uint32_t counter = 0;
        std::uint16_t nameLength = 0;
        std::memcpy(&counter, bytes + at, sizeof counter);
        std::memcpy(&nameLength, bytes + at + 12, sizeof nameLength);
        if (size - at - kHead < nameLength)
            break;
        if (nameLength == wantedLength && std::memcmp(bytes + at + kHead, wanted, wantedLength) == 0)
            return counter;
        at += (kHead + nameLength + 3) & ~std::size_t(3);
        if (at > size)
            break;
    }
    return 0;
}

} // namespace

XServerClock::XServerClock(xcb_connection_t* connection)
    : connection_(connection)
{
}

bool XServerClock::lookUp()
{
    lookedUp_ = true;
    if (!connection_ || xcb_connection_has_error(connection_))
        return false;
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection_, &xcb_sync_id);
    if (!sync || !sync->present) {
        qCInfo(lcClock) << "the X server offers no SYNC extension: its time cannot be read";
        return false;
    }
    // The server answers a client's SYNC requests once it has said its version.
    Reply<xcb_sync_initialize_reply_t> version(xcb_sync_initialize_reply(
        connection_, xcb_sync_initialize(connection_, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr));
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_sync_list_system_counters_reply_t> counters(
        xcb_sync_list_system_counters_reply(connection_, xcb_sync_list_system_counters(connection_), &error));
    Reply<xcb_generic_error_t> errorHeld(error);
    if (!version || !counters) {
        qCInfo(lcClock) << "the X server's counters could not be listed, X error" << (error ? error->error_code : 0);
        return false;
    }
    counter_ = findCounter(*counters, "SERVERTIME");
    if (!counter_)
        qCInfo(lcClock) << "the X server has no SERVERTIME counter: its time cannot be read";
    return counter_ != 0;
}

std::optional<quint32> XServerClock::now()
{
    if (!lookedUp_)
        lookUp();
    if (!counter_)
        return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_sync_query_counter_reply_t> value(
        xcb_sync_query_counter_reply(connection_, xcb_sync_query_counter(connection_, counter_), &error));
    Reply<xcb_generic_error_t> errorHeld(error);
    if (!value) {
        qCInfo(lcClock) << "the X server's time could not be read, X error" << (error ? error->error_code : 0);
        return std::nullopt;
    }
    // The counter holds the server's months in its high word and its
    // milliseconds, the events' timestamps, in its low word.
    return value->counter_value.lo;
}

std::optional<quint32> windowSystemTime()
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    static std::unique_ptr<XServerClock> clock;
    if (!clock || clock->connection() != c)
        clock = std::make_unique<XServerClock>(c);
    return clock->now();
#else
    return std::nullopt;
#endif
}

} // namespace lumadex
