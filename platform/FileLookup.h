#pragma once
// Finding a file by name the way the office's Windows machines did: without
// regard to letter case, so that "12-A.JPG" copied from a Windows folder is
// found as "12-A.jpg".

#include <QString>
#include <QStringList>

namespace lumadex {

// The path of the file named `fileName` in `folder`: the file of exactly that
// name when there is one, else a file whose name differs from it only in
// letter case (the first in name order); empty when there is neither.
// Folders are indexed once and indexed again when they change, so looking up
// thousands of names in a large folder stays quick.
QString findFileIgnoringCase(const QString& folder, const QString& fileName);

// Every file in `folder` whose name equals `fileName` without regard to
// letter case, the exact name included, read from the folder as it is now.
QStringList filesNamedIgnoringCase(const QString& folder, const QString& fileName);

} // namespace lumadex
