#pragma once
// Pictures going into a document during one run: scaled down to their printed
// size at 300 dpi, and shared, so that a picture that repeats on many bands is
// one QImage (one cacheKey) in the document and is stored once in a PDF. A
// picture held as its file stays a file: only its printed size is settled.

#include "platform/report/Pictures.h"

#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QVector>

namespace lumadex::report {

class ImagePool {
public:
    ImagePool() = default;
    ImagePool(const ImagePool&) = delete;
    ImagePool& operator=(const ImagePool&) = delete;

    // The picture to draw into a box of `twips` size: `source` itself when it
    // is not larger than the box at 300 dpi (or is a one-bit picture), else a
    // smooth scaled copy; equal decoded pictures give the same QImage.
    Picture prepare(const Picture& source, QSizeF twips);
    // The picture unscaled, shared with an equal one seen before.
    Picture share(const Picture& source);

private:
    // An equal picture seen before, else `img`.
    QImage dedupe(const QImage& img);

    struct Key {
        qint64 cacheKey;
        int w, h;
        bool operator==(const Key& o) const { return cacheKey == o.cacheKey && w == o.w && h == o.h; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.cacheKey, k.w, k.h); }

    QHash<Key, QImage> prepared_;
    QHash<size_t, QVector<QImage>> byContent_;
};

} // namespace lumadex::report
