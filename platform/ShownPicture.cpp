#include "platform/ShownPicture.h"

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
    QImage from = image;
    if (from.colorCount() > 0 || from.depth() < 8) {
        const QSize step(std::min(from.width(), 2 * to.width()), std::min(from.height(), 2 * to.height()));
        if (step != from.size())
            from = from.scaled(step, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        from = from.convertToFormat(from.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    return from.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

DecodedPicture decodeShownPicture(QIODevice* source, QSize atMost)
{
    // Only a JPEG is decoded reduced: its decoder gives the reduced picture
    // directly. Every other kind is decoded whole either way, and is scaled
    // here, where a picture of a colour table keeps its colours.
    PictureReading how;
    if (atMost.isValid() && !atMost.isEmpty() && source && source->peek(3) == QByteArray("\xff\xd8\xff", 3))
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
