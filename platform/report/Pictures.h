#pragma once
// Reading pictures for printing, and the picture a report control and a
// document hold.

#include "platform/PictureFile.h"
#include "platform/report/PictureStore.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

namespace lumadex::report {

// Resolution pictures are printed with.
inline constexpr double kPrintDpi = 300.0;

// Pixels of a box of `twips` at the resolution pictures are printed with
// (300 dpi).
QSize printPixels(QSizeF twips);

// Memory for the pictures that prints decode at the same time, for the whole
// process: whatever the number of cores (the engine's workers read photos
// ahead and decode the pictures of the pages to come), the pixels being
// decoded, with a progressive JPEG's coefficients, stay within it. A picture
// larger than the whole budget is decoded alone.
inline constexpr qint64 kPrintPixelBudget = qint64(256) * 1024 * 1024;
PixelBudget& printBudget();

// For checks and benchmarks: `watch` is called with the path of every
// picture file the engine reads from now on (on the thread that reads it;
// set it while no print runs); an empty one watches nothing.
void watchPictureFiles(std::function<void(const QString& path)> watch);

// Reads a picture file (GIF, JPEG, PNG, BMP) as readPictureFile does: whole,
// up to the largest the program reads. With a valid `atLeast`, a picture
// much larger than that is decoded at a reduced size that still covers
// `atLeast` (a JPEG decodes such a size directly, several times faster than
// decoding it whole). Returns a null QImage, without error, when the file is
// missing or cannot be decoded (logged with the reason). Safe on any thread.
//
// The decoding takes its share of printBudget() first, waiting until it is
// free; the share is dropped on return, or handed to `share` to be kept
// while the caller makes what it keeps of the picture (a printed copy). A
// thread holding a share waits for nothing else, so that a share is always
// given back: keep one only for work that does not wait.
QImage readPicture(const QString& path, QSize atLeast = QSize(), PixelBudget::Share* share = nullptr);

// A picture file as it prints into a box of `box` pixels: read with
// readPicture(path, box) (a one-bit picture whole, as it prints as it is),
// then printedCopy(), within one share of printBudget(). A null QImage when
// the file is missing or cannot be decoded.
QImage readPrinted(const QString& path, QSize box);

// Whether a picture of `source` pixels prints into a box of `box` pixels as
// it is: it is not larger on either side, or it is a one-bit picture, which
// stays sharp at any size.
bool printsAsItIs(QSize source, bool bilevel, QSize box);
// The size the picture prints with in such a box: its own when it prints as
// it is, else smaller on each side that is too large (never enlarged on the
// other).
QSize printedSize(QSize source, bool bilevel, QSize box);
// The picture as it prints into a box of `box` pixels: `source` itself when it
// prints as it is, else a smooth scaled copy of printedSize(), 32-bit, marked
// 300 dpi. Safe on any thread.
QImage printedCopy(const QImage& source, QSize box);

// A picture as a report control and a document hold it: either decoded (a
// QImage, shared by every band and page that shows it, so that a PDF stores
// it once) or held as its file. A picture that one band alone shows (a
// student's photo) is held as its file, with the size to read it at and the
// box it prints into, and is decoded only when a page that shows it is
// drawn: a print of many bands then does not keep every band's pixels.
class Picture {
public:
    Picture() = default;
    Picture(const QImage& image); // NOLINT: a decoded picture converts implicitly

    // A picture held as its file: read with readPicture(path, readSize) when
    // it is drawn. `decoded` is what that read gave now (its size, depth and
    // resolution are kept, not its pixels); a null `decoded` gives a null
    // picture. With a valid `box` it is the picture as it prints into a box
    // of `box` pixels (see printed()), and keeps its pixels as they print
    // until withoutPixels(): a page drawn at once need not read it again.
    static Picture fromFile(const QString& path, QSize readSize, const QImage& decoded, QSize box = QSize());
    // The same picture (same cacheKey) without pixels kept in memory.
    Picture withoutPixels() const;
    // The same picture (same cacheKey), its pixels as they print kept in
    // `store` too (a picture held as its file, with its pixels): drawn
    // without them, it is read from there, not from its file. Itself when
    // it cannot be kept.
    Picture keptIn(const PictureStorePtr& store) const;
    // Whether it is kept in a store.
    bool isKept() const;

    bool isNull() const { return !file_ && image_.isNull(); }
    // Held as its file (decoded when drawn).
    bool isFile() const { return file_ != nullptr; }
    QString filePath() const;

    // Size in pixels (for a file: of the picture as it will be decoded).
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    bool isBilevel() const;
    int dotsPerMeterX() const;
    int dotsPerMeterY() const;
    // Equal for copies of one picture, different for any other picture.
    qint64 cacheKey() const;

    // The same picture as it prints into a box of `box` pixels (see
    // printedCopy); a file stays a file, now also scaled when drawn.
    Picture printed(QSize box) const;

    // The pixels: the decoded picture, or the picture held as its file as
    // it prints: its pixels while they are kept in memory, else read from
    // its store, else its file read and scaled now (a null image when it
    // can no longer be read).
    QImage image() const;
    operator QImage() const { return image(); } // NOLINT
    // The decoded picture without reading anything (null for a file).
    const QImage& decoded() const { return image_; }

private:
    struct File;
    QImage image_;
    std::shared_ptr<const File> file_;
};

} // namespace lumadex::report
