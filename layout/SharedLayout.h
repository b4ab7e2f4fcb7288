#pragma once
// The one card layout of the process. It is loaded from its stores at its
// first use (at start-up, through the key field caption of the ribbon), stays
// while the designer edits it and the card reports read it, and is discarded
// when the designer closes or the database is restored; the next use loads it
// again. A load that could not read every table (a lock of another program,
// damage) is not kept as the layout: the next use reads the stores again.

#include "layout/CardLayout.h"
#include "layout/LayoutLoader.h"

namespace lumadex {

// The loaded layout; loads it from dbConnection() (when one is open),
// setting.ini and images/ when it is not loaded, or when its last load could
// not read every table (then in place: references stay valid, edits made
// since are lost). Never throws.
CardLayout& sharedLayout();
// Discards the layout with every unsaved change.
void discardSharedLayout();
bool sharedLayoutLoaded();
// What the last load of the shared layout could not read; complete when
// nothing is loaded.
const LayoutLoadReport& sharedLayoutLoad();

} // namespace lumadex
