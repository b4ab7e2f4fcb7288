/*
 * Reads picture files for printing, all within one memory budget for the whole process, and
 * implements Picture. A Picture is either a decoded QImage or a shared, never-changed File record
 * that describes a picture to decode when it is drawn. read() is the common path for every decode:
 * it skips missing files, tells the watch, sets printBudget() on the reading, and hands the
 * decode's share to the caller when asked. printsAsItIs, printedSize and printedCopy decide on and
 * make the copy that prints into a box. withoutPixels, keptIn and printed each copy the File and
 * change only the copy, so Pictures that share a File never see it change.
 */
#include "platform/report/Pictures.h"

#include "platform/Logging.h"
#include "platform/PictureFile.h"
#include "platform/ScaledPicture.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/VectorState.h"

#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <limits>

namespace lumadex::report {

QSize printPixels(QSizeF twips)
{
    // Rounds up and never gives less than 1 pixel: one inch, 1440 twips, gives 1440 * 300 / 1440 =
    // 300 pixels, and 1 twip gives 0.21, which becomes 1.
    const auto px = [](double t) { return std::max(1, int(std::ceil(t * kPrintDpi / kTwipsPerInch))); };
    return QSize(px(twips.width()), px(twips.height()));
}

PixelBudget& printBudget()
{
    // A function-local static is built once, safely even when threads race, so every read in the
    // process waits on this one budget.
    static PixelBudget budget(kPrintPixelBudget);
    return budget;
}

namespace {

std::function<void(const QString&)>& fileWatch()
{
    // Empty until set. It is read here without a lock, so it is set only while no print runs.
    static std::function<void(const QString&)> watch;
    return watch;
}

QImage read(const QString& path, PictureReading reading, PixelBudget::Share* share)
{
    if (path.isEmpty())
        return QImage();
    if (!QFileInfo::exists(path)) {
        // A picture that is not there prints as none; one that is there
        // but cannot be read is a fault of the file.
        qCInfo(lcReport) << "picture" << path << "not found";
        return QImage();
    }
    // Only files that exist and are about to be decoded are reported to the watch.
    if (fileWatch())
        fileWatch()(path);
    // Each decode is charged to the process budget, whatever budget the caller's reading held.
    reading.budget = &printBudget();
    clearUpperVectorState();
    DecodedPicture decoded = readPictureFile(path, reading);
    if (decoded.image.isNull())
        qCWarning(lcReport) << "picture" << path << "cannot be read:" << decoded.reason;
    else if (share)
        *share = std::move(decoded.share);
    return std::move(decoded.image);
}

} // namespace

void watchPictureFiles(std::function<void(const QString& path)> watch)
{
    fileWatch() = std::move(watch);
}

QImage readPicture(const QString& path, QSize atLeast, PixelBudget::Share* share)
{
    PictureReading reading;
    reading.atLeast = atLeast;
    return read(path, reading, share);
}

QImage readPrinted(const QString& path, QSize box)
{
    PictureReading reading;
    reading.atLeast = box;
    reading.keepOneBit = true;
    PixelBudget::Share share;
    return printedCopy(read(path, reading, &share), box);
}

bool printsAsItIs(QSize source, bool bilevel, QSize box)
{
    return bilevel || !box.isValid() || (source.width() <= box.width() && source.height() <= box.height());
}

QSize printedSize(QSize source, bool bilevel, QSize box)
{
    if (printsAsItIs(source, bilevel, box))
        return source;
    // Each side is clamped on its own: a 600 x 400 picture in a 500 x 500 box prints at 500 x 400.
    return QSize(std::min(box.width(), source.width()), std::min(box.height(), source.height()));
}

QImage printedCopy(const QImage& source, QSize box)
{
    if (source.isNull() || printsAsItIs(source.size(), source.depth() == 1, box))
        return source;
    // This passes false because one-bit sources have already been returned as they are.
    const QSize size = printedSize(source.size(), false, box);
    clearUpperVectorState();
    QImage scaled = smoothlyScaled(source, size);
    // The PDF writer takes 32-bit pictures as they are; others it converts on
    // every new picture.
    if (scaled.format() != QImage::Format_RGB32 && scaled.format() != QImage::Format_ARGB32)
        scaled = scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // 300 dpi divided by 0.0254 m to the inch is 11811.02, so both axes are marked 11811 dots per
    // metre.
    scaled.setDotsPerMeterX(int(std::lround(kPrintDpi / 0.0254)));
    scaled.setDotsPerMeterY(int(std::lround(kPrintDpi / 0.0254)));
    return scaled;
}

// ---------------------------------------------------------------- Picture

struct Picture::File {
    QString path;
    QSize readSize;   // passed to readPicture
    QSize sourceSize; // what that read gives
    bool bilevel = false;
    int dpmX = 0, dpmY = 0;
    QSize box;        // printed into; invalid = drawn as read
    qint64 key = 0;
    QImage pixels;    // as it prints, while they are kept
    PictureStorePtr store; // where they are kept too, if anywhere
    PictureStore::Place place;

    QSize size() const { return printedSize(sourceSize, bilevel, box); }
};

namespace {
// Keys of pictures held as files, apart from every QImage's cacheKey (which
// is never negative).
qint64 newFileKey()
{
    static std::atomic<qint64> next{0};
    // Counting up from the lowest qint64 keeps every file key negative. Relaxed order is enough
    // because only uniqueness matters.
    return std::numeric_limits<qint64>::min() + next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

Picture::Picture(const QImage& image) : image_(image) {}

Picture Picture::fromFile(const QString& path, QSize readSize, const QImage& decoded, QSize box)
{
    Picture p;
    if (decoded.isNull())
        return p;
    auto f = std::make_shared<File>();
    f->path = path;
    f->readSize = readSize;
    f->sourceSize = decoded.size();
    f->bilevel = decoded.depth() == 1;
    f->dpmX = decoded.dotsPerMeterX();
    f->dpmY = decoded.dotsPerMeterY();
    f->key = newFileKey();
    // Without a box no pixels are held, and keptIn() then has nothing to store.
    if (box.isValid()) {
        f->box = box;
        f->pixels = printedCopy(decoded, box);
    }
    p.file_ = std::move(f);
    return p;
}

Picture Picture::keptIn(const PictureStorePtr& store) const
{
    if (!file_ || file_->pixels.isNull() || !store)
        return *this;
    const std::optional<PictureStore::Place> place = store->keep(file_->pixels);
    if (!place)
        return *this;
    // The copy keeps the key, so caches see the same picture. Its pixels stay in memory until
    // withoutPixels().
    auto f = std::make_shared<File>(*file_);
    f->store = store;
    f->place = *place;
    Picture p;
    p.file_ = std::move(f);
    return p;
}

bool Picture::isKept() const
{
    return file_ && file_->store;
}

Picture Picture::withoutPixels() const
{
    if (!file_ || file_->pixels.isNull())
        return *this;
    auto f = std::make_shared<File>(*file_);
    f->pixels = QImage();
    Picture p;
    p.file_ = std::move(f);
    return p;
}

QString Picture::filePath() const
{
    return file_ ? file_->path : QString();
}

QSize Picture::size() const
{
    return file_ ? file_->size() : image_.size();
}

bool Picture::isBilevel() const
{
    return file_ ? file_->bilevel : image_.depth() == 1;
}

int Picture::dotsPerMeterX() const
{
    if (!file_)
        return image_.dotsPerMeterX();
    // A scaled copy is always marked 300 dpi by printedCopy, so this resolution is known without
    // decoding.
    return printsAsItIs(file_->sourceSize, file_->bilevel, file_->box) ? file_->dpmX
                                                                        : int(std::lround(kPrintDpi / 0.0254));
}

int Picture::dotsPerMeterY() const
{
    if (!file_)
        return image_.dotsPerMeterY();
    return printsAsItIs(file_->sourceSize, file_->bilevel, file_->box) ? file_->dpmY
                                                                        : int(std::lround(kPrintDpi / 0.0254));
}

qint64 Picture::cacheKey() const
{
    return file_ ? file_->key : image_.cacheKey();
}

Picture Picture::printed(QSize box) const
{
    if (!file_)
        return Picture(printedCopy(image_, box));
    // A new box gives new pixels, so the picture gets a new key. Any stored copy is dropped
    // because it holds the old size.
    if (file_->box == box)
        return *this;
    auto f = std::make_shared<File>(*file_);
    f->box = box;
    f->key = newFileKey();
    f->pixels = QImage();
    f->store.reset(); // kept at the other size
    Picture p;
    p.file_ = std::move(f);
    return p;
}

QImage Picture::image() const
{
    if (!file_)
        return image_;
    if (!file_->pixels.isNull())
        return file_->pixels;
    if (file_->store) {
        QImage kept = file_->store->read(file_->place);
        if (!kept.isNull()) {
            // The kept bytes are given the resolution the picture reports, so they draw like a
            // copy read from the file.
            kept.setDotsPerMeterX(dotsPerMeterX());
            kept.setDotsPerMeterY(dotsPerMeterY());
            return kept;
        }
    }
    // The decoding's share is kept until the printed copy is made.
    PixelBudget::Share share;
    // As a last resort the file is read at readSize and scaled to the box; the result is null when
    // the file can no longer be read.
    return printedCopy(readPicture(file_->path, file_->readSize, &share), file_->box);
}

} // namespace lumadex::report
