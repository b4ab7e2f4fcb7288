#pragma once
// The printing windows' logging category: caught failures keep their reason here.

#include "platform/Logging.h"
// (lumadex.printing, defined with the platform's categories: the jobs handed
// to the print system log there too).
