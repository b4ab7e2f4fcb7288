/*
 * Reads the Caps Lock and Num Lock states from the X server's XKB named indicators, using Qt's own
 * xcb connection, and reports Unknown where there is no such connection or no XKB. systemLockKeys
 * hands out one shared instance. Each read() first fetches the current connection; a connection
 * not seen before is prepared once, and whether that worked is kept. Without xcb in the Qt build,
 * read() always returns Unknown for both keys.
 */
#include "platform/LockKeys.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
// The XKB header names a member "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#endif

namespace lumadex {

namespace {

Q_LOGGING_CATEGORY(lcLockKeys, "lumadex.shell")

#if QT_CONFIG(xcb)

// The named indicators of the core keyboard, read on Qt's own X connection.
class XkbLockKeys : public LockKeys {
public:
    LockKeyStates read() override
    {
        xcb_connection_t* c = connection();
        // The empty braces give both keys the struct's default, Unknown.
        if (!c)
            return {};
        // Both questions leave before the first answer is awaited: one round trip.
        const xcb_xkb_get_named_indicator_cookie_t caps = ask(c, capsAtom_);
        const xcb_xkb_get_named_indicator_cookie_t num = ask(c, numAtom_);
        return {answer(c, caps), answer(c, num)};
    }

private:
    // The connection when the platform is xcb and its server speaks XKB;
    // null otherwise (asked once per connection).
    xcb_connection_t* connection()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        // The cached result is keyed on the connection pointer. A different pointer, or null, runs
        // prepare again; the same pointer reuses the earlier result, even a failed one.
        if (c != checked_) {
            checked_ = c;
            usable_ = c && prepare(c);
        }
        return usable_ ? c : nullptr;
    }

    bool prepare(xcb_connection_t* c)
    {
        xcb_generic_error_t* error = nullptr;
        xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), &error);
        const bool supported = use && use->supported;
        // xcb replies and errors are allocated for the caller to release with free; freeing null
        // does nothing.
        std::free(use);
        std::free(error);
        if (!supported) {
            qCInfo(lcLockKeys) << "the X server offers no XKB: the lock keys' states are unknown";
            return false;
        }
        capsAtom_ = atom(c, "Caps Lock");
        numAtom_ = atom(c, "Num Lock");
        // Both atoms are needed. Either one missing leaves the connection unusable for every later
        // read.
        return capsAtom_ != XCB_ATOM_NONE && numAtom_ != XCB_ATOM_NONE;
    }

    static xcb_atom_t atom(xcb_connection_t* c, const char* name)
    {
        // With only_if_exists set to 0 the server creates the name if it is absent. A missing
        // reply gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    static xcb_xkb_get_named_indicator_cookie_t ask(xcb_connection_t* c, xcb_atom_t indicator)
    {
        return xcb_xkb_get_named_indicator(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                           XCB_XKB_ID_DFLT_XI_ID, indicator);
    }

    static LockState answer(xcb_connection_t* c, xcb_xkb_get_named_indicator_cookie_t cookie)
    {
        xcb_generic_error_t* error = nullptr;
        xcb_xkb_get_named_indicator_reply_t* r = xcb_xkb_get_named_indicator_reply(c, cookie, &error);
        LockState state = LockState::Unknown;
        // A missing reply, or found set to false, leaves the state Unknown. Only an actual X error
        // is logged.
        if (r && r->found)
            state = r->on ? LockState::On : LockState::Off;
        else if (error)
            qCInfo(lcLockKeys) << "the keyboard's indicator could not be read, X error" << error->error_code;
        std::free(r);
        std::free(error);
        return state;
    }

    xcb_connection_t* checked_ = nullptr;
    bool usable_ = false;
    xcb_atom_t capsAtom_ = XCB_ATOM_NONE;
    xcb_atom_t numAtom_ = XCB_ATOM_NONE;
};

#else

class XkbLockKeys : public LockKeys {
public:
    LockKeyStates read() override { return {}; }
};

#endif

} // namespace

LockKeys& systemLockKeys()
{
    // The function-local static is built on the first call and shared by every caller afterwards.
    static XkbLockKeys keys;
    return keys;
}

} // namespace lumadex
