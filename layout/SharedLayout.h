#pragma once
// The one card layout of the process. It is loaded from its stores at its
// first use (at start-up, through the key field caption of the ribbon), stays
// while the designer edits it and the card reports read it, and is discarded
// when the designer closes or the database is restored; the next use loads it
// again.

#include "layout/CardLayout.h"

namespace lumadex {

// The loaded layout; loads it from dbConnection() (when one is open),
// setting.ini and images/ when it is not loaded. Never throws.
CardLayout& sharedLayout();
// Discards the layout with every unsaved change.
void discardSharedLayout();
bool sharedLayoutLoaded();

} // namespace lumadex
