#pragma once
// The printing windows' logging category: caught failures keep their reason here.

#include "platform/Logging.h"

namespace lumadex {
LUMADEX_LOGGING_CATEGORY(lcPrinting, "lumadex.printing")
} // namespace lumadex
