#include "layout/SharedLayout.h"

#include "layout/LayoutLoader.h"
#include "platform/Database.h"

#include <memory>

namespace lumadex {

namespace {
std::unique_ptr<CardLayout>& instance()
{
    static std::unique_ptr<CardLayout> layout;
    return layout;
}
} // namespace

CardLayout& sharedLayout()
{
    auto& layout = instance();
    if (!layout) {
        auto fresh = std::make_unique<CardLayout>(&qtTextMeasure());
        // Without a database the layout is what the settings and defaults give.
        Connection* db = hasDbConnection() ? &dbConnection() : nullptr;
        loadCardLayout(*fresh, db);
        layout = std::move(fresh);
    }
    return *layout;
}

void discardSharedLayout()
{
    instance().reset();
}

bool sharedLayoutLoaded()
{
    return instance() != nullptr;
}

} // namespace lumadex
