/*
 * Packs opaque pictures as 24-bit RGB rows into large anonymous memory blocks, so many decoded
 * photos share a few mappings. keep() copies a picture into the current block and returns a QImage
 * that points into it. Each such image holds a reference on its block, which Qt drops through
 * Block::unref when the image's data is freed; the store holds one more while the block is
 * current. A block is unmapped only when both are gone. Off Linux no block is made and keep()
 * returns ordinary copies.
 */
#include "cardreport/PhotoStore.h"

#include <atomic>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace lumadex {

namespace {
// Blocks are 32 MiB. A picture over a quarter of that, 8 MiB, gets an ordinary image of its own.
constexpr size_t kBlockBytes = size_t(32) << 20;
constexpr size_t kAlign = 64;
} // namespace

struct PhotoStore::Block {
    uchar* base = nullptr;
    size_t size = 0;
    size_t used = 0;
    // One for every picture in the block, one for the store while it fills it.
    std::atomic<int> refs{1};

    static Block* make()
    {
#ifdef __linux__
        // MAP_NORESERVE lets the kernel commit pages only as they are written.
        void* p = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
#ifdef MADV_HUGEPAGE
        madvise(p, kBlockBytes, MADV_HUGEPAGE);
#endif
        auto* b = new Block;
        b->base = static_cast<uchar*>(p);
        b->size = kBlockBytes;
        return b;
#else
        return nullptr;
#endif
    }

    static void unref(void* info)
    {
        auto* b = static_cast<Block*>(info);
        // fetch_sub returns the old count, so 1 means this was the last reference.
        if (b->refs.fetch_sub(1) == 1) {
#ifdef __linux__
            munmap(b->base, b->size);
#endif
            delete b;
        }
    }
};

PhotoStore::~PhotoStore()
{
    release();
}

void PhotoStore::release()
{
    if (current_) {
        Block::unref(current_);
        current_ = nullptr;
    }
}

QImage PhotoStore::keep(const QImage& picture)
{
    // A null picture or one with alpha is returned as is, since the packed rows hold no alpha.
    if (picture.isNull() || picture.hasAlphaChannel())
        return picture;
    const QImage src = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_RGB888
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    // Rows are padded to 4 bytes and the picture to 64. For example, width 101 gives 303 bytes,
    // padded to 304; 3 rows give 912, rounded to 960.
    const size_t bpl = (size_t(w) * 3 + 3) & ~size_t(3);
    const size_t bytes = (bpl * size_t(h) + kAlign - 1) & ~(kAlign - 1);
    if (bytes > kBlockBytes / 4)
        return src.convertToFormat(QImage::Format_RGB888);
    if (!current_ || current_->used + bytes > current_->size) {
        // Drops the store's reference on the full block, which lives on while any picture in it
        // does.
        release();
        current_ = Block::make();
        if (!current_)
            return src.convertToFormat(QImage::Format_RGB888);
    }
    uchar* data = current_->base + current_->used;
    current_->used += bytes;
    // The reference for the image made next, taken before Qt can release it.
    current_->refs.fetch_add(1);
    QImage out(data, w, h, qsizetype(bpl), QImage::Format_RGB888, &Block::unref, current_);
    for (int y = 0; y < h; ++y) {
        uchar* to = data + size_t(y) * bpl;
        if (src.format() == QImage::Format_RGB888) {
            std::memcpy(to, src.constScanLine(y), size_t(w) * 3);
            continue;
        }
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = from[x];
            to[0] = uchar(qRed(c));
            to[1] = uchar(qGreen(c));
            to[2] = uchar(qBlue(c));
            to += 3;
        }
    }
    return out;
}

} // namespace lumadex
