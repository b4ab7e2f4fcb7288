#pragma once
// Loading the card layout from its four stores: the caption tables, the
// layout tables, section "Form12" of setting.ini and the card pictures in
// images/. The steps run in a fixed order; a step that fails is skipped and
// its element keeps what it had. Nothing is shown and nothing is written.

#include "layout/CardLayout.h"
#include "platform/Database.h"

namespace lumadex {

struct LayoutLoadOptions {
    bool pictures = true; // load the card pictures from images/
};

// Loads into a layout in its design state. A null connection counts as a
// database that cannot be read.
void loadCardLayout(CardLayout& layout, Connection* db, const LayoutLoadOptions& options = {});

// The load of the extra fields' table ukuran3 and their six keys, which ends
// at its first failing step. Returns false when it ended early.
bool loadExtraFields(CardLayout& layout, Connection* db);

} // namespace lumadex
