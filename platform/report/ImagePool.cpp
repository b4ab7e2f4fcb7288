#include "platform/report/ImagePool.h"

#include "platform/report/ReportDocument.h"

#include <cmath>

namespace lumadex::report {

namespace {

size_t contentHash(const QImage& img)
{
    size_t h = qHashMulti(0, img.width(), img.height(), int(img.format()));
    const qsizetype lineBytes = (qsizetype(img.width()) * img.depth() + 7) / 8;
    for (int y = 0; y < img.height(); ++y)
        h = qHashBits(img.constScanLine(y), size_t(lineBytes), h);
    return h;
}

} // namespace

QImage ImagePool::dedupe(const QImage& img)
{
    const size_t h = contentHash(img);
    QVector<QImage>& bucket = byContent_[h];
    for (const QImage& known : bucket)
        if (known.cacheKey() == img.cacheKey() || known == img)
            return known;
    bucket.append(img);
    ++distinct_;
    return img;
}

QImage ImagePool::share(const QImage& source)
{
    if (source.isNull())
        return source;
    const Key key{source.cacheKey(), -1, -1};
    auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd())
        return it.value();
    QImage out = dedupe(source);
    prepared_.insert(key, out);
    return out;
}

QImage ImagePool::prepare(const QImage& source, QSizeF twips)
{
    if (source.isNull())
        return source;
    const int tw = std::max(1, int(std::ceil(twips.width() * kPrintDpi / kTwipsPerInch)));
    const int th = std::max(1, int(std::ceil(twips.height() * kPrintDpi / kTwipsPerInch)));
    const bool bilevel = source.depth() == 1;
    if (bilevel || (source.width() <= tw && source.height() <= th))
        return share(source);

    const Key key{source.cacheKey(), tw, th};
    auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd())
        return it.value();

    // Never enlarge one side while shrinking the other.
    const int w = std::min(tw, source.width());
    const int h = std::min(th, source.height());
    QImage scaled = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.hasAlphaChannel() && scaled.format() != QImage::Format_RGB888
        && scaled.format() != QImage::Format_Grayscale8)
        scaled = scaled.convertToFormat(scaled.allGray() ? QImage::Format_Grayscale8
                                                         : QImage::Format_RGB888);
    scaled.setDotsPerMeterX(int(std::lround(kPrintDpi / 0.0254)));
    scaled.setDotsPerMeterY(int(std::lround(kPrintDpi / 0.0254)));
    QImage out = dedupe(scaled);
    prepared_.insert(key, out);
    return out;
}

} // namespace lumadex::report
