#pragma once
// The register's logging category: caught failures keep their reason here.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRegister)
