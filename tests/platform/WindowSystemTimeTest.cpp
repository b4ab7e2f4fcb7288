// The X server's time, read as the key events' timestamps carry it: checked
// against the time the server itself hands back for a property change, on
// an X server of the test's own (Xvfb, which lists SERVERTIME after the
// counters of every input device, where libxcb's own walk through the list
// goes astray).
#include "platform/WindowSystemTime.h"

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace lumadex;

namespace {

class OwnXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "no Xvfb on this machine";
        // The server says its display's number on standard output once it
        // takes connections.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("320x240x24")});
        ASSERT_TRUE(server_.waitForStarted());
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(30000))
            number += server_.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb said no display";
        const QByteArray display = ':' + number.trimmed();
        connection_ = xcb_connect(display.constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0,
                          XCB_CW_EVENT_MASK, &events);
    }

    void TearDown() override
    {
        if (connection_)
            xcb_disconnect(connection_);
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished();
        }
    }

    // The server's time, as it stamps the event of a property changed now.
    quint32 propertyChangedAt()
    {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            "");
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const quint32 time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (property)
                return time;
        }
        ADD_FAILURE() << "the X connection broke";
        return 0;
    }

    QProcess server_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

} // namespace

TEST_F(OwnXServer, TheServersTimeIsTheClockOfItsEvents)
{
    XServerClock clock(connection_);
    for (int i = 0; i < 3; ++i) {
        const quint32 before = propertyChangedAt();
        const std::optional<quint32> now = clock.now();
        const quint32 after = propertyChangedAt();
        ASSERT_TRUE(now.has_value());
        EXPECT_FALSE(earlierOnWindowSystemClock(*now, before)) << *now << " before " << before;
        EXPECT_FALSE(earlierOnWindowSystemClock(after, *now)) << *now << " after " << after;
    }
}

TEST(WindowSystemClock, EarlierIsTheNearerWayRound)
{
    const struct {
        quint32 a, b;
        bool earlier;
    } kCases[] = {
        {1000, 1150, true}, {1150, 1000, false}, {1000, 1000, false},
        {0xFFFFFF00u, 0x00000010u, true},  // across the wrap
        {0x00000010u, 0xFFFFFF00u, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(earlierOnWindowSystemClock(c.a, c.b), c.earlier) << c.a << " " << c.b;
}

// Without an X connection (the offscreen platform) the time cannot be read.
TEST(WindowSystemClock, OffscreenHasNone)
{
    EXPECT_FALSE(windowSystemTime().has_value());
}
