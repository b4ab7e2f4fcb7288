#include "platform/report/ImagePool.h"

#include "platform/report/ReportDocument.h"
#include "platform/report/VectorState.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace lumadex::report {

struct ImagePool::Block {
    uchar* mem = nullptr;
    size_t size = 0;
    size_t used = 0;
    int refs = 1; // the pool's own, while it fills the block
};

namespace {

constexpr size_t kBlockSize = 8u << 20;

// Blocks are mapped with their pages made present at once: one system call
// instead of a page fault for every 4 KB the pictures fill.
uchar* mapBlock(size_t size)
{
#ifdef Q_OS_LINUX
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uchar*>(p);
#else
    return static_cast<uchar*>(std::malloc(size));
#endif
}

void unmapBlock(uchar* mem, size_t size)
{
#ifdef Q_OS_LINUX
    munmap(mem, size);
#else
    (void)size;
    std::free(mem);
#endif
}

void releaseBlock(void* info)
{
    auto* b = static_cast<ImagePool::Block*>(info);
    if (--b->refs == 0) {
        unmapBlock(b->mem, b->size);
        delete b;
    }
}

size_t contentHash(const QImage& img)
{
    size_t h = qHashMulti(0, img.width(), img.height(), int(img.format()));
    const qsizetype lineBytes = (qsizetype(img.width()) * img.depth() + 7) / 8;
    for (int y = 0; y < img.height(); ++y)
        h = qHashBits(img.constScanLine(y), size_t(lineBytes), h);
    return h;
}

} // namespace

ImagePool::~ImagePool()
{
    if (block_)
        releaseBlock(block_);
}

QImage ImagePool::settle(const QImage& img)
{
    const qsizetype bpl = img.bytesPerLine();
    const size_t need = (size_t(bpl) * size_t(img.height()) + 63) & ~size_t(63);
    if (!block_ || block_->size - block_->used < need) {
        if (block_)
            releaseBlock(block_);
        block_ = nullptr;
        auto* b = new Block;
        b->size = std::max(kBlockSize, need);
        b->mem = mapBlock(b->size);
        if (!b->mem) {
            delete b;
            return img;
        }
        block_ = b;
    }
    uchar* dst = block_->mem + block_->used;
    block_->used += need;
    std::memcpy(dst, img.constBits(), size_t(bpl) * size_t(img.height()));
    ++block_->refs;
    QImage out(dst, img.width(), img.height(), bpl, img.format(), releaseBlock, block_);
    out.setDotsPerMeterX(img.dotsPerMeterX());
    out.setDotsPerMeterY(img.dotsPerMeterY());
    return out;
}

QImage ImagePool::dedupe(const QImage& img, bool settleNew)
{
    const size_t h = contentHash(img);
    QVector<QImage>& bucket = byContent_[h];
    for (const QImage& known : bucket)
        if (known.cacheKey() == img.cacheKey() || known == img)
            return known;
    const QImage out = settleNew ? settle(img) : img;
    bucket.append(out);
    ++distinct_;
    return out;
}

QImage ImagePool::share(const QImage& source)
{
    if (source.isNull())
        return source;
    const Key key{source.cacheKey(), -1, -1};
    auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd())
        return it.value();
    QImage out = dedupe(source, false);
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
    clearUpperVectorState();
    QImage scaled = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The PDF writer takes 32-bit pictures as they are; others it converts on
    // every new picture.
    if (scaled.format() != QImage::Format_RGB32 && scaled.format() != QImage::Format_ARGB32)
        scaled = scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
    scaled.setDotsPerMeterX(int(std::lround(kPrintDpi / 0.0254)));
    scaled.setDotsPerMeterY(int(std::lround(kPrintDpi / 0.0254)));
    QImage out = dedupe(scaled, true);
    prepared_.insert(key, out);
    return out;
}

} // namespace lumadex::report
