#pragma once
#include <QString>

namespace lumadex {

// The display name of the key field (the student number) in the card layout,
// which the main window shows on its print-one-student button. This is the
// one place the shell asks for it.
QString keyFieldCaption();

} // namespace lumadex
