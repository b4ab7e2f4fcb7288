#pragma once
// Pictures kept decoded to be shown on the screen: the card pictures of the
// layout and of the designer, the wallpaper. Such a picture is held no
// larger than it is shown: decoded reduced where its reader can, then
// scaled down to the most pixels its use shows. What is stored (the file's
// own bytes) is never this picture.

#include "platform/PictureFile.h"

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace lumadex {

// `image` scaled down, smoothly, to at most `atMost` pixels in each
// direction; its proportions give way, as every use of such a picture
// stretches it to its box. A picture no larger in either direction is kept
// as it is (never enlarged); so is every picture when atMost is not valid.
// A picture of a colour table (1-bit, 8-bit palette) keeps its colours: it
// is scaled as 32-bit colour (smoothlyScaled), reduced a line at a time, so
// the colour form takes only what is kept.
QImage shrunkToFit(const QImage& image, QSize atMost);

// The picture of `source` as decodeWholePicture reads it, held at no more
// than `atMost` pixels in each direction: a JPEG much larger is decoded
// reduced by 2, 4 or 8 (PictureReading::atLeast), then shrunkToFit; a
// picture of any other kind, which its reader decodes whole anyway, is
// decoded whole and shrunkToFit.
DecodedPicture decodeShownPicture(QIODevice* source, QSize atMost);
// The same of a file; a file that cannot be opened gives the file system's
// reason.
DecodedPicture readShownPicture(const QString& path, QSize atMost);

} // namespace lumadex
