#pragma once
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
// place of the caption.
std::optional<QString> readKeyFieldCaption(QString* unread);

} // namespace lumadex
