#include "platform/report/Pictures.h"

#include "platform/report/ImagePool.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/VectorState.h"

#include <QImageReader>

#include <cmath>

namespace lumadex::report {

QSize printPixels(QSizeF twips)
{
    const auto px = [](double t) {
        return std::max(1, int(std::ceil(t * ImagePool::kPrintDpi / kTwipsPerInch)));
    };
    return QSize(px(twips.width()), px(twips.height()));
}

QImage readPicture(const QString& path, QSize atLeast)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    if (!reader.canRead())
        return QImage();
    const QSize full = reader.size();
    if (atLeast.isValid() && !atLeast.isEmpty() && full.isValid() && !full.isEmpty()) {
        // The largest reduction by 2, 4 or 8 that still covers atLeast: the
        // JPEG decoder gives these sizes directly, without scaling afterwards.
        int denom = 1;
        while (denom < 8 && full.width() / (denom * 2) >= atLeast.width()
               && full.height() / (denom * 2) >= atLeast.height())
            denom *= 2;
        if (denom > 1)
            reader.setScaledSize(QSize(full.width() / denom, full.height() / denom));
    }
    QImage img;
    clearUpperVectorState();
    if (!reader.read(&img))
        return QImage();
    return img;
}

} // namespace lumadex::report
