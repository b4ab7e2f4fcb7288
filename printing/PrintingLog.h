#pragma once
// The printing windows' logging category: caught failures keep their reason here.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPrinting)
