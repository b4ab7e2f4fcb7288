#pragma once
// Screen sizes are designed in twips (1440 to the inch); the one conversion
// to pixels lives with the window tables.

#include "platform/ui/FormTable.h"
