#pragma once
// Reset of the register: every student row goes, and the files of photos/ and
// photo/ with them. Filter groups, card layout, settings and pictures stay.

#include <QString>

class QWidget;

namespace lumadex {

class Connection;

// Deletes every row of tblanggota, then empties photos/ and photo/ beside the
// program. When the database refuses the delete, nothing else is touched and
// the reason is returned in error. Returns true on success.
bool resetRegister(Connection& c, QString* error = nullptr);

// The ribbon's "Reset": asks first, then resets and reports the outcome.
void runReset(QWidget* owner);

} // namespace lumadex
