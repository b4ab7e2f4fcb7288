#include "platform/ScaledPicture.h"

namespace lumadex {

QImage smoothlyScaled(const QImage& picture, QSize size, Qt::AspectRatioMode mode)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    QImage source = picture;
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        // Converted whole before it is scaled, as Qt itself converts a picture
        // it shrinks to less than half; only the format it goes back to differs.
        source.convertTo(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        break;
    }
    QImage scaled = source.scaled(size, mode, Qt::SmoothTransformation);
    if (scaled.format() != QImage::Format_RGB32 && scaled.format() != QImage::Format_ARGB32_Premultiplied
        && scaled.format() != QImage::Format_ARGB32)
        scaled.convertTo(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return scaled;
}

} // namespace lumadex
