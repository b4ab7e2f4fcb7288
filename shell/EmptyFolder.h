#pragma once
#include <QString>

namespace lumadex {

// Deletes every file directly inside folder (read-only ones too), leaving
// sub-folders and their contents alone. Returns false when the folder is
// missing or a file could not be deleted, true when no file is left.
bool emptyFolder(const QString& folder);

} // namespace lumadex
