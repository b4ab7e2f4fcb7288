#pragma once
#include "platform/Database.h"

#include <QString>

#include <optional>

namespace lumadex {

// The display name of the key field (the student number) in the card layout,
// which the main window shows on its print-one-student button. This is the
// one place the shell asks for it.
QString keyFieldCaption();

// The same for a window that shows it when it opens: nothing when the card
// layout's caption table could not be read (another program holds the
// database past the wait, a damaged page), with the operator's text in
// *unread (fieldCaptionsUnreadText), so that no design name is shown in
// place of the caption. *fault, when given, holds the kind of the database's
// refusal (none without a database).
std::optional<QString> readKeyFieldCaption(QString* unread, std::optional<DbFault>* fault = nullptr);

} // namespace lumadex
