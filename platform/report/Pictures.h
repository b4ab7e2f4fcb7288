#pragma once
// Reading pictures for printing.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace lumadex::report {

// Pixels of a box of `twips` at the resolution pictures are printed with
// (300 dpi).
QSize printPixels(QSizeF twips);

// Reads a picture file (GIF, JPEG, PNG, BMP). With a valid `atLeast`, a
// picture much larger than that is decoded at a reduced size that still
// covers `atLeast` (a JPEG decodes such a size directly, several times faster
// than decoding it whole). Returns a null QImage, without error, when the file
// is missing or cannot be decoded.
QImage readPicture(const QString& path, QSize atLeast = QSize());

} // namespace lumadex::report
