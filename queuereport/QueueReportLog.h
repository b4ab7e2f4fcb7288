#pragma once
// The print-queue card report's logging category: caught failures keep their reason here.

#include "platform/Logging.h"

namespace lumadex {
LUMADEX_LOGGING_CATEGORY(lcQueueReport, "lumadex.queuereport")
} // namespace lumadex
