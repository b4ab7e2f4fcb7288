#include "platform/ScaledPicture.h"

#include <algorithm>

namespace lumadex {

QImage smoothlyScaled(const QImage& picture, QSize size, Qt::AspectRatioMode mode)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const QSize to = picture.size().scaled(size, mode);
    if (to.isEmpty())
        return QImage();
    QImage source = picture;
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default: {
        // A picture of a colour table (or of less than a byte a pixel) is
        // first cut down by picking its pixels, to no more than twice the
        // size it is going to, so the 32-bit copy takes only about what is
        // kept; picking keeps its colours, as scaling it in its own format
        // does not.
        const QSize step(std::min(source.width(), 2 * to.width()), std::min(source.height(), 2 * to.height()));
        if ((source.colorCount() > 0 || source.depth() < 8) && step != source.size())
            source = source.scaled(step, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        source.convertTo(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        break;
    }
    }
    QImage scaled = source.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.format() != QImage::Format_RGB32 && scaled.format() != QImage::Format_ARGB32_Premultiplied
        && scaled.format() != QImage::Format_ARGB32)
        scaled.convertTo(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return scaled;
}

} // namespace lumadex
