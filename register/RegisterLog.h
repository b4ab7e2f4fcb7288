#pragma once
// The register's logging category: caught failures keep their reason here.

#include "platform/Logging.h"

namespace lumadex {
LUMADEX_LOGGING_CATEGORY(lcRegister, "lumadex.register")
} // namespace lumadex
