#include "shell/KeyFieldCaption.h"

#include "layout/SharedLayout.h"

namespace lumadex {

QString keyFieldCaption()
{
    // The first use of the card layout loads it from its stores.
    return sharedLayout().keyFieldCaption();
}

} // namespace lumadex
