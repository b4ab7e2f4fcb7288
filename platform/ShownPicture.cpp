#include "platform/ShownPicture.h"

#include "platform/ScaledPicture.h"

#include <QFile>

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

DecodedPicture decodeShownPicture(QIODevice* source, QSize atMost)
{
    // A JPEG is decoded reduced directly; a picture of another kind is
    // decoded whole and reduced in its own colours (decodeWholePicture).
    PictureReading how;
    how.atLeast = atMost;
    DecodedPicture decoded = decodeWholePicture(source, how);
    decoded.image = shrunkToFit(decoded.image, atMost);
    return decoded;
}

DecodedPicture readShownPicture(const QString& path, QSize atMost)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DecodedPicture out;
        out.reason = file.errorString();
        return out;
    }
    return decodeShownPicture(&file, atMost);
}

} // namespace lumadex
