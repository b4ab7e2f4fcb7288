#include "platform/ShownPicture.h"

#include "platform/ScaledPicture.h"

#include <algorithm>

namespace lumadex {

QImage shrunkToFit(const QImage& image, QSize atMost)
{
    if (image.isNull() || !atMost.isValid() || atMost.isEmpty())
        return image;
    const QSize to(std::min(image.width(), atMost.width()), std::min(image.height(), atMost.height()));
    if (to == image.size())
        return image;
    return smoothlyScaled(image, to);
}

namespace {

// A JPEG is decoded reduced directly; a picture of another kind is decoded
// whole and reduced in its own colours (decodeWholePicture); then either is
// shrunk to fit.
PictureReading shownReading(QSize atMost)
{
    PictureReading how;
    how.atLeast = atMost;
    return how;
}

DecodedPicture shrunk(DecodedPicture decoded, QSize atMost)
{
    decoded.image = shrunkToFit(decoded.image, atMost);
    return decoded;
}

} // namespace

DecodedPicture decodeShownPicture(QIODevice* source, QSize atMost)
{
    return shrunk(decodeWholePicture(source, shownReading(atMost)), atMost);
}

DecodedPicture readShownPicture(const QString& path, QSize atMost)
{
    return shrunk(readPictureFile(path, shownReading(atMost)), atMost);
}

} // namespace lumadex
