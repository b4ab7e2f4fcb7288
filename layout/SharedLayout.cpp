/*
 * Keeps one process-wide CardLayout and its last load report in a function-local static, loading
 * or reloading the layout on demand.
 */
#include "layout/SharedLayout.h"

#include "platform/Database.h"

#include <memory>

namespace lumadex {

namespace {
struct Shared {
    std::unique_ptr<CardLayout> layout;
    LayoutLoadReport load;
};

Shared& shared()
{
    static Shared s;
    return s;
}
} // namespace

CardLayout& sharedLayout()
{
    Shared& s = shared();
    // Reloads when nothing is loaded or the last load was incomplete. The load goes into a fresh
    // object that is then move-assigned into the existing one, so references handed out earlier
    // stay valid.
    if (!s.layout || !s.load.complete()) {
        auto fresh = std::make_unique<CardLayout>(&qtTextMeasure());
        // Without a database the layout is what the settings and defaults give.
        Connection* db = hasDbConnection() ? &dbConnection() : nullptr;
        s.load = loadCardLayout(*fresh, db);
        if (s.layout)
            *s.layout = std::move(*fresh);
        else
            s.layout = std::move(fresh);
    }
    return *s.layout;
}

void discardSharedLayout()
{
    // Both the layout and its report are reset, so the next sharedLayout call loads again.
    shared().layout.reset();
    shared().load = {};
}

bool sharedLayoutLoaded()
{
    return shared().layout != nullptr;
}

const LayoutLoadReport& sharedLayoutLoad()
{
    return shared().load;
}

} // namespace lumadex
