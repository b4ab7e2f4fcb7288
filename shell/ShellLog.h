#pragma once
// The shell's logging category (main window, backup, restore, reset, filter
// groups, wallpaper): caught failures keep their reason here. Failures of the
// database file itself go to lumadex.db.

#include "platform/Logging.h"

namespace lumadex {
LUMADEX_LOGGING_CATEGORY(lcShell, "lumadex.shell")
} // namespace lumadex
