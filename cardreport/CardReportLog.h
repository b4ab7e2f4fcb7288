#pragma once
// The card report's logging category: caught failures keep their reason here.

#include "platform/Logging.h"

namespace lumadex {
LUMADEX_LOGGING_CATEGORY(lcCardReport, "lumadex.cardreport")
} // namespace lumadex
