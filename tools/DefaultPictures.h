#pragma once
#include <QString>

namespace lumadex {
// Writes the default card pictures, placeholder photo and wallpaper into
// folder (images/), skipping every file that already exists. Returns the
// names written.
QStringList writeDefaultPictures(const QString& imagesFolder);
}
