/*
 * Keeps one QImage per distinct picture during a run. prepare and share look in a cache keyed by
 * the source's cacheKey and target box, and otherwise go through dedupe, which finds an equal
 * image by content hash so that repeats share one cacheKey.
 */
#include "platform/report/ImagePool.h"

namespace lumadex::report {

namespace {

size_t contentHash(const QImage& img)
{
    size_t h = qHashMulti(0, img.width(), img.height(), int(img.format()));
    // Only each line's pixel bytes are hashed, not scan-line padding: a one-bit picture 10 pixels
    // wide gives (10+7)/8 = 2 bytes.
    const qsizetype lineBytes = (qsizetype(img.width()) * img.depth() + 7) / 8;
    for (int y = 0; y < img.height(); ++y)
        h = qHashBits(img.constScanLine(y), size_t(lineBytes), h);
    return h;
}

} // namespace

QImage ImagePool::dedupe(const QImage& img)
{
    QVector<QImage>& bucket = byContent_[contentHash(img)];
    // Equal hashes may still differ, so a match needs the same cacheKey or equal pixels.
    for (const QImage& known : bucket)
        if (known.cacheKey() == img.cacheKey() || known == img)
            return known;
    bucket.append(img);
    return img;
}

Picture ImagePool::share(const Picture& source)
{
    if (source.isNull() || source.isFile())
        return source;
    // Width and height of -1 keep unscaled entries apart from any scaled box.
    const Key key{source.cacheKey(), -1, -1};
    auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd())
        return it.value();
    const QImage out = dedupe(source.decoded());
    prepared_.insert(key, out);
    return out;
}

Picture ImagePool::prepare(const Picture& source, QSizeF twips)
{
    if (source.isNull())
        return source;
    const QSize box = printPixels(twips);
    if (source.isFile())
        return source.printed(box);
    if (printsAsItIs(source.size(), source.isBilevel(), box))
        return share(source);

    const Key key{source.cacheKey(), box.width(), box.height()};
    auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd())
        return it.value();
    const QImage out = dedupe(printedCopy(source.decoded(), box));
    prepared_.insert(key, out);
    return out;
}

} // namespace lumadex::report
