#pragma once
// Pictures going into a document during one run: scaled down to their printed
// size at 300 dpi, and shared, so that a picture that repeats on many bands is
// one QImage (one cacheKey) in the document and is stored once in a PDF.

#include <QHash>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QVector>

namespace lumadex::report {

class ImagePool {
public:
    ImagePool() = default;
    ~ImagePool();
    ImagePool(const ImagePool&) = delete;
    ImagePool& operator=(const ImagePool&) = delete;

    static constexpr double kPrintDpi = 300.0;

    // The picture to draw into a box of `twips` size: `source` itself when it
    // is not larger than the box at 300 dpi (or is a one-bit picture), else a
    // smooth scaled copy; equal pictures give the same QImage.
    QImage prepare(const QImage& source, QSizeF twips);
    // The picture unscaled, shared with an equal one seen before.
    QImage share(const QImage& source);

    int distinctImages() const { return distinct_; }

    struct Block; // a large block of pixel memory shared by many pictures

private:
    // An equal picture seen before, else `img` (moved into the pool's blocks
    // when `settleNew`).
    QImage dedupe(const QImage& img, bool settleNew);
    // A copy of `img` whose pixels live in the pool's own large blocks, so that
    // the many scaled pictures a run keeps do not break up the heap: the
    // picture decoded for the next band can then reuse the memory of the last.
    QImage settle(const QImage& img);

    Block* block_ = nullptr;

    struct Key {
        qint64 cacheKey;
        int w, h;
        bool operator==(const Key& o) const { return cacheKey == o.cacheKey && w == o.w && h == o.h; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.cacheKey, k.w, k.h); }

    QHash<Key, QImage> prepared_;
    QHash<size_t, QVector<QImage>> byContent_;
    int distinct_ = 0;
};

} // namespace lumadex::report
