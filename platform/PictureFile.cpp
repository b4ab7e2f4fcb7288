#include "platform/PictureFile.h"
#include "platform/ScaledPicture.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QImageIOHandler>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace lumadex {

void allowLargestPictures()
{
    static const bool allowed = [] {
        constexpr qint64 mib = 1024 * 1024;
        QImageReader::setAllocationLimit(int((kMaxPictureBytes + mib - 1) / mib));
        return true;
    }();
    Q_UNUSED(allowed);
}

QString unreadablePictureText(const QString& path, const QString& readerText)
{
    return QStringLiteral("File \"%1\" bukan gambar yang dapat dibuka.\n%2")
        .arg(QDir::toNativeSeparators(path), readerText);
}

QString cutShortPictureReason()
{
    return QStringLiteral("Gambar terpotong: datanya berakhir sebelum gambar utuh.");
}

QString pictureKindNotReadReason(const QByteArray& format)
{
    return QStringLiteral("Jenis gambar %1 tidak dapat dibaca; yang dapat dibaca hanya JPEG, PNG, GIF dan BMP.")
        .arg(QString::fromLatin1(format.toUpper()));
}

QString tooLargePictureReason(QSize size, int bytesPerPixel)
{
    // Megapixels to the hundredth, rounded up: a picture just over the
    // largest never reads as the largest.
    const auto megapixels = [](qint64 pixels) {
        const qint64 hundredths = (pixels + 9'999) / 10'000;
        QString text = QString::number(hundredths / 100);
        if (hundredths % 100 != 0) {
            QString fraction = QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
            if (fraction.endsWith(QLatin1Char('0')))
                fraction.chop(1);
            text += QLatin1Char(',') + fraction;
        }
        return text;
    };
    const QString text = QStringLiteral("Gambar terlalu besar: %1 x %2 piksel (%3 megapiksel); "
                                        "yang dapat dibaca paling besar ")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(megapixels(qint64(size.width()) * size.height()));
    if (bytesPerPixel > 4)
        return text + megapixels(kMaxPictureBytes / bytesPerPixel)
            + QStringLiteral(" megapiksel untuk gambar 16 bit per warna.");
    return text + megapixels(kMaxPicturePixels) + QStringLiteral(" megapiksel.");
}

// ---- The budget of decoded pixels ------------------------------------------------------

PixelBudget::PixelBudget(qint64 bytes)
    : total_(std::max<qint64>(1, bytes))
{
}

PixelBudget::Share PixelBudget::take(qint64 bytes)
{
    const qint64 wanted = std::clamp<qint64>(bytes, 0, total_);
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return taken_ + wanted <= total_; });
    taken_ += wanted;
    peak_ = std::max(peak_, taken_);
    return Share(this, wanted);
}

qint64 PixelBudget::taken() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

qint64 PixelBudget::peak() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_;
}

void PixelBudget::give(qint64 bytes)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_ -= bytes;
    }
    freed_.notify_all();
}

PixelBudget::Share::Share(PixelBudget* budget, qint64 bytes)
    : budget_(budget)
    , bytes_(bytes)
{
}

PixelBudget::Share::Share(Share&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr))
    , bytes_(std::exchange(other.bytes_, 0))
{
}

PixelBudget::Share& PixelBudget::Share::operator=(Share&& other) noexcept
{
    if (this != &other) {
        drop();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

PixelBudget::Share::~Share()
{
    drop();
}

void PixelBudget::Share::drop()
{
    if (budget_)
        budget_->give(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

// ---- Decoding ----------------------------------------------------------------------------

namespace {

// How the reader of a kind of picture reads, as Qt 6's readers do.
struct ReaderWays {
    // It asks for no more bytes than it needs, so a read that gets fewer
    // than it asked for means the data ran out. The others read ahead in
    // blocks of their own, so only a read that finds nothing left does.
    bool exactReads = false;
    // When the data run out it fills in what is missing (JPEG: grey), keeps
    // what it has (GIF, BMP) and goes on; the PNG reader refuses such a
    // picture itself.
    bool goesOnPastEnd = true;
    // It reads the picture's size and pixel format from the header that
    // decoding goes on from, so asking them reads nothing twice. The GIF
    // reader asks for the size by reading every frame first.
    bool sizeFromHeader = false;
};

// Of the kinds the program reads (kPictureKindsRead); none for another.
std::optional<ReaderWays> readerWays(const QByteArray& format)
{
    struct Entry {
        const char* format;
        ReaderWays ways;
    };
    static const Entry table[] = {
        {"jpeg", {false, true, true}},
        {"gif", {false, true, false}},
        {"bmp", {true, true, true}},
        {"png", {true, false, true}},
    };
    static_assert(std::size(table) == std::size(kPictureKindsRead));
    for (const Entry& e : table)
        if (format == e.format)
            return e.ways;
    return std::nullopt;
}

int bytesPerPixel(QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return 4;
    return std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
}

// The memory of a decoded picture of `size` in `format`, its lines rounded
// as QImage rounds them (a 1-bit picture takes an eighth of a byte a pixel).
qint64 imageBytes(QSize size, QImage::Format format)
{
    const qint64 bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * bits + 31) / 32 * 4 * size.height();
}

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// The fewest bytes of coded scan data a JPEG of `size` pixels holds: they
// give every 8 x 8 block of the component at full resolution at least one
// bit (the shortest code of a block's first coefficient).
qint64 leastJpegBytes(QSize size)
{
    return (qint64(size.width()) + 7) / 8 * ((qint64(size.height()) + 7) / 8) / 8;
}

// The first bytes of a file, as they pass on their way to the decoder: a
// BMP's and a PNG's headers, which tell how many bytes the picture's data
// take at the least. Each byte is looked at once.
class FileHead {
public:
    static constexpr int kBytes = 34;

    void pass(const char* data, qint64 at, qint64 n)
    {
        for (qint64 i = std::max<qint64>(at, seen_); i < std::min<qint64>(at + n, kBytes); ++i) {
            if (i != seen_)
                return; // a seek passed over some: not followed
            bytes_[i] = uchar(data[i - at]);
            ++seen_;
        }
    }
    bool has(int count) const { return seen_ >= count; }
    quint32 little(int at, int count) const
    {
        quint32 v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = v << 8 | bytes_[at + i];
        return v;
    }
    quint32 big(int at, int count) const
    {
        quint32 v = 0;
        for (int i = 0; i < count; ++i)
            v = v << 8 | bytes_[at + i];
        return v;
    }

private:
    uchar bytes_[kBytes] = {};
    int seen_ = 0;
};

// Sides past this are refused by their size before their bytes are counted.
constexpr qint64 kLargestSide = qint64(1) << 24;

// The fewest bytes an uncompressed BMP of its header holds: its pixels
// begin where the header says and every line but the last is padded to 4
// bytes. -1 when it cannot be told (a compressed BMP, whose runs may skip
// pixels, or a header not seen).
qint64 leastBmpBytes(const FileHead& head)
{
    if (!head.has(FileHead::kBytes))
        return -1;
    const qint64 pixelsAt = head.little(10, 4);
    const quint32 headerSize = head.little(14, 4);
    qint64 width, height, bits;
    if (headerSize == 12) {
        width = head.little(18, 2);
        height = head.little(20, 2);
        bits = head.little(24, 2);
    } else {
        const quint32 compression = head.little(30, 4);
        if (compression != 0 && compression != 3 && compression != 6) // RGB, BITFIELDS, ALPHABITFIELDS
            return -1;
        width = qint32(head.little(18, 4));
        height = qint32(head.little(22, 4));
        bits = head.little(28, 2);
    }
    width = std::abs(width);
    height = std::abs(height);
    if (width == 0 || height == 0 || bits == 0 || width > kLargestSide || height > kLargestSide)
        return -1;
    const qint64 line = (width * bits + 7) / 8;
    return pixelsAt + (line + 3) / 4 * 4 * (height - 1) + line;
}

// The fewest bytes of compressed data a PNG of its header holds: deflate
// gives at most 1,032 bytes for one (a match of 258 bytes in two bits), and
// the picture's lines take a filter byte and their pixels at the file's own
// bit depth. -1 when the header was not seen.
qint64 leastPngDataBytes(const FileHead& head)
{
    if (!head.has(26))
        return -1;
    const qint64 width = head.big(16, 4);
    const qint64 height = head.big(20, 4);
    const int depth = int(head.big(24, 1));
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const int type = int(head.big(25, 1));
    const int perPixel = depth * (type < 7 ? std::max(1, channels[type]) : 1);
    if (width > kLargestSide || height > kLargestSide)
        return -1;
    return height * (1 + (width * perPixel + 7) / 8) / 1032;
}

// The largest reduction of `size` by 2, 4 or 8 that still covers atLeast
// (when valid).
QSize reducedSize(QSize size, QSize atLeast)
{
    if (!atLeast.isValid() || atLeast.isEmpty() || size.isEmpty())
        return size;
    int denom = 1;
    while (denom < 8 && size.width() / (denom * 2) >= atLeast.width()
           && size.height() / (denom * 2) >= atLeast.height())
        denom *= 2;
    return QSize(size.width() / denom, size.height() / denom);
}

// Of a JPEG, the segments before its first scan as their bytes pass: the
// frame's components and whether the picture comes in more than one scan
// (progressive, or a component a scan), for which the decoder holds every
// 8 x 8 block's coefficients (128 bytes) until the last scan, beside the
// decoded pixels. A segment's data are passed over, never looked at.
class JpegFrameWatch {
public:
    // The bytes `data` of the file from `at` on, in the order the decoder
    // reads them.
    void pass(const char* data, qint64 at, qint64 n)
    {
        while (step_ != Step::Done) {
            const qint64 from = wantAt_ + have_;
            if (from < at) {
                step_ = Step::Done; // a seek passed over them: not followed further
                return;
            }
            if (from >= at + n)
                return;
            const qint64 take = std::min<qint64>(want_ - have_, at + n - from);
            std::copy_n(data + (from - at), take, got_ + have_);
            have_ += int(take);
            if (have_ < want_)
                return;
            took();
        }
    }

    // What the decoder holds of coefficients: 0 for a picture in one scan,
    // -1 when the segments were not read up to the first scan.
    qint64 coefficientBytes() const { return coefficientBytes_; }
    // Where the coded data of the first scan begin (after its header); -1
    // when the segments were not read up to the first scan.
    qint64 scanDataStart() const { return scanDataStart_; }

private:
    enum class Step { Marker, Frame, Components, Scan, Done };

    void want(Step step, qint64 at, int count)
    {
        step_ = step;
        wantAt_ = at;
        want_ = count;
        have_ = 0;
    }

    void took()
    {
        const auto byte = [&](int i) { return int(uchar(got_[i])); };
        switch (step_) {
        case Step::Marker: {
            // 0xff, the marker, the segment's length (counting itself)
            const int marker = byte(1);
            if (byte(0) != 0xff || marker == 0xd9) {
                step_ = Step::Done;
                return;
            }
            if (marker == 0xff || marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7)) {
                segment_ += marker == 0xff ? 1 : 2; // a fill byte, or a marker without a segment
                want(Step::Marker, segment_, 4);
                return;
            }
            segmentEnd_ = segment_ + 2 + (byte(2) << 8 | byte(3));
            const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (marker == 0xda) {
                want(Step::Scan, segment_ + 4, 1);
            } else if (frame) {
                progressive_ = (marker & 3) == 2;
                want(Step::Frame, segment_ + 4, 6);
            } else {
                segment_ = segmentEnd_;
                want(Step::Marker, segment_, 4);
            }
            return;
        }
        case Step::Frame:
            // precision, height, width, components
            height_ = byte(1) << 8 | byte(2);
            width_ = byte(3) << 8 | byte(4);
            components_ = byte(5);
            if (components_ < 1 || components_ > 4)
                step_ = Step::Done;
            else
                want(Step::Components, segment_ + 10, 3 * components_);
            return;
        case Step::Components:
            // each: its id, its sampling (horizontal, vertical), its table
            for (int c = 0; c < components_; ++c) {
                sampling_[c][0] = std::max(1, byte(3 * c + 1) >> 4);
                sampling_[c][1] = std::max(1, byte(3 * c + 1) & 0xf);
            }
            want(Step::Marker, segment_ = segmentEnd_, 4);
            return;
        case Step::Scan:
            // the components of the first scan
            scanDataStart_ = segmentEnd_;
            coefficientBytes_ = progressive_ || byte(0) < components_ ? coefficientsOfFrame() : 0;
            step_ = Step::Done;
            return;
        case Step::Done:
            return;
        }
    }

    // 128 bytes for every block of every component, each component's
    // blocks counted as the decoder rounds them (to whole blocks, then to
    // its sampling).
    qint64 coefficientsOfFrame() const
    {
        if (components_ < 1)
            return -1;
        int most[2] = {1, 1};
        for (int c = 0; c < components_; ++c)
            for (int d = 0; d < 2; ++d)
                most[d] = std::max(most[d], sampling_[c][d]);
        qint64 blocks = 0;
        for (int c = 0; c < components_; ++c) {
            qint64 across[2];
            const qint64 sides[2] = {width_, height_};
            for (int d = 0; d < 2; ++d) {
                const qint64 inBlocks = (sides[d] * sampling_[c][d] + most[d] * 8 - 1) / (most[d] * 8);
                across[d] = (inBlocks + sampling_[c][d] - 1) / sampling_[c][d] * sampling_[c][d];
            }
            blocks += across[0] * across[1];
        }
        return blocks * 128;
    }

    Step step_ = Step::Marker;
    qint64 wantAt_ = 2; // after the start-of-image marker
    int want_ = 4;
    int have_ = 0;
    char got_[12] = {};
    qint64 segment_ = 2;
    qint64 segmentEnd_ = 0;
    bool progressive_ = false;
    int width_ = 0;
    int height_ = 0;
    int components_ = 0;
    int sampling_[4][2] = {};
    qint64 coefficientBytes_ = -1;
    qint64 scanDataStart_ = -1;
};

// Whether the PNG decoder is not handed a chunk of this type: an ancillary
// chunk (its type's first letter in lower case) that does not change the
// picture. Chunks of a type that is no four letters are handed over, for
// the decoder to refuse.
bool isDroppedPngChunk(const char* type)
{
    for (int i = 0; i < 4; ++i) {
        const char c = type[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    if (!(type[0] & 0x20))
        return false; // critical
    static const char kept[][5] = {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "pHYs", "bKGD", "eXIf"};
    for (const char* k : kept)
        if (std::equal(k, k + 4, type))
            return false;
    return true;
}

// Hands the decoder the bytes of another device, one read of the decoder's
// to one read of that device (a PNG's chunk headers apart): opened
// unbuffered, so no read-ahead of QIODevice's own asks past the end on the
// decoder's behalf. Not a QBuffer, whose whole data Qt's JPEG reader would
// take directly, unseen.
//
// Of a PNG it reads each chunk's length and type before the decoder gets
// them. A chunk whose data run past the end of the file ends the data
// before its header, so the PNG reader never makes room for what the chunk
// claims (libpng takes a text chunk's length as the size of a buffer, up to
// 2 GB, and only warns that it is larger than its own limit); a chunk whose
// check value alone is missing passes (the PNG reader reads the end chunk
// without one). A chunk the program does not use (isDroppedPngChunk) is
// passed over whole, unread: the decoder's offsets are the file's less the
// chunks passed over before them, and its reads are filled across them.
class EndWatchingDevice : public QIODevice {
public:
    explicit EndWatchingDevice(QIODevice* source)
        : source_(source)
        , sourceSize_(source->size())
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return sourceSize_ - dropped_; }

    bool seek(qint64 pos) override
    {
        qint64 at = pos;
        if (pngChunks_) {
            // Within the stretch since the last chunk passed over, up to the
            // next chunk not yet seen (the decoder's only seeks are back to
            // the start before its first read and to the end at the end).
            at = pos + dropped_;
            if (at < lastDropEnd_ || at > nextChunk_)
                return false;
            held_ = heldGiven_ = 0;
        }
        // (Past the end only after the JPEG decoder was handed the marker
        // that ends it.)
        at = std::min(at, sourceSize_);
        if (!QIODevice::seek(pos) || !source_->seek(at))
            return false;
        filePos_ = at;
        return true;
    }

    // From now on, note the reads past the end (the format's detection peeks
    // at a short file's end before), as the reader of `format` reads.
    void startWatching(const QByteArray& format, const ReaderWays& ways)
    {
        exactReads_ = ways.exactReads;
        filePos_ = source_->pos();
        pngChunks_ = format == "png" && filePos_ <= nextChunk_;
        watchFrame_ = format == "jpeg";
        watchHead_ = format == "bmp";
        askedPastEnd_ = false;
        readError_.clear();
    }

    bool askedPastEnd() const { return askedPastEnd_; }
    // A PNG chunk claimed more than the file holds.
    bool chunkPastEnd() const { return chunkPastEnd_; }
    // Of a JPEG read up to its first scan: what its decoder holds of
    // coefficients (JpegFrameWatch); else -1.
    qint64 jpegCoefficientBytes() const { return watchFrame_ ? frame_.coefficientBytes() : -1; }
    // Of a JPEG: the bytes from the start of its first scan's coded data to
    // the end of the file (all of the file when the first scan was not
    // reached).
    qint64 jpegScanBytes() const
    {
        const qint64 start = watchFrame_ ? frame_.scanDataStart() : -1;
        return sourceSize_ - std::max<qint64>(0, start);
    }
    // Of a BMP or PNG read as far as its size: whether the file holds fewer
    // bytes than its header says its pixels take at the least.
    bool shorterThanItsHeader() const
    {
        if (watchHead_) {
            const qint64 least = leastBmpBytes(head_);
            return least >= 0 && sourceSize_ < least;
        }
        if (pngChunks_ && firstData_ >= 0) {
            const qint64 least = leastPngDataBytes(head_);
            return least >= 0 && sourceSize_ - firstData_ < least;
        }
        return false;
    }
    const QString& readError() const { return readError_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 n = 0;
        if (pngChunks_) {
            const qint64 at = filePos_;
            n = readPng(data, maxSize);
            if (n > 0 && at < FileHead::kBytes && dropped_ == 0)
                head_.pass(data, at, n);
        } else {
            const qint64 at = source_->pos();
            n = source_->read(data, maxSize);
            if (n < 0)
                return readFailed();
            if (watchFrame_)
                frame_.pass(data, at, n);
            if (watchHead_)
                head_.pass(data, at, n);
        }
        if (n < 0)
            return n;
        if (n < maxSize && (n == 0 || exactReads_)) {
            askedPastEnd_ = true;
            // Qt's JPEG reader would end the data with an end-of-image
            // marker and have the decoder fill in the whole missing picture
            // (a picture in several scans at the cost of all of them); a
            // second start-of-image marker is an error that ends it at once.
            if (watchFrame_ && n == 0 && maxSize >= 2) {
                data[0] = char(0xff);
                data[1] = char(0xd8);
                return 2;
            }
        }
        return n;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 readFailed()
    {
        if (readError_.isEmpty())
            readError_ = source_->errorString();
        return -1;
    }

    // Fills `data` with the PNG's bytes from filePos_ on, the chunks passed
    // over left out.
    qint64 readPng(char* data, qint64 maxSize)
    {
        qint64 filled = 0;
        while (filled < maxSize && !chunkPastEnd_) {
            if (heldGiven_ < held_) {
                const qint64 take = std::min<qint64>(held_ - heldGiven_, maxSize - filled);
                std::copy_n(header_ + heldGiven_, take, data + filled);
                heldGiven_ += int(take);
                filled += take;
                filePos_ += take;
                continue;
            }
            if (filePos_ < nextChunk_) {
                const qint64 n = source_->read(data + filled, std::min(maxSize - filled, nextChunk_ - filePos_));
                if (n < 0)
                    return readFailed();
                if (n == 0)
                    break;
                filled += n;
                filePos_ += n;
                continue;
            }
            // At a chunk: its length and type, before the decoder gets them.
            held_ = heldGiven_ = 0;
            while (held_ < 8) {
                const qint64 n = source_->read(header_ + held_, 8 - held_);
                if (n < 0)
                    return readFailed();
                if (n == 0)
                    break;
                held_ += int(n);
            }
            if (held_ < 8) {
                nextChunk_ = std::numeric_limits<qint64>::max(); // the data end inside the header
                continue;
            }
            // length, type, data, check value
            const qint64 dataEnd = nextChunk_ + 8 + qFromBigEndian<quint32>(header_);
            if (dataEnd > sourceSize_) {
                chunkPastEnd_ = true;
                held_ = 0;
                break;
            }
            if (!isDroppedPngChunk(header_ + 4)) {
                if (firstData_ < 0 && std::equal(header_ + 4, header_ + 8, "IDAT"))
                    firstData_ = nextChunk_ + 8;
                nextChunk_ = dataEnd + 4;
                continue;
            }
            const qint64 end = std::min(dataEnd + 4, sourceSize_);
            if (!source_->seek(end))
                return readFailed();
            held_ = 0;
            dropped_ += end - nextChunk_;
            lastDropEnd_ = end;
            filePos_ = nextChunk_ = end;
        }
        return filled;
    }

    QIODevice* source_;
    const qint64 sourceSize_;
    bool exactReads_ = false;
    bool askedPastEnd_ = false;
    QString readError_;
    // The file's offset of the next byte the decoder gets (of a PNG).
    qint64 filePos_ = 0;
    // The PNG's chunks: where the next one not yet seen begins, the header
    // read of the one there (held_ bytes, heldGiven_ of them handed over),
    // and the chunks passed over: their bytes in all, where the last ended.
    bool pngChunks_ = false;
    bool chunkPastEnd_ = false;
    qint64 nextChunk_ = 8; // after the signature
    char header_[8] = {};
    int held_ = 0;
    int heldGiven_ = 0;
    qint64 dropped_ = 0;
    qint64 lastDropEnd_ = 0;
    qint64 firstData_ = -1; // where the first IDAT chunk's data begin
    bool watchFrame_ = false;
    JpegFrameWatch frame_;
    bool watchHead_ = false;
    FileHead head_;
};

} // namespace

DecodedPicture decodeWholePicture(QIODevice* source, const PictureReading& how)
{
    allowLargestPictures();
    DecodedPicture out;
    const auto refuse = [&](const QString& reason) {
        out.image = QImage();
        out.share = PixelBudget::Share();
        out.reason = reason;
        return std::move(out);
    };
    EndWatchingDevice device(source);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(how.upright);
    out.format = reader.format().toLower();
    const std::optional<ReaderWays> kindRead = readerWays(out.format);
    if (!out.format.isEmpty() && !kindRead)
        return refuse(pictureKindNotReadReason(out.format));
    const ReaderWays ways = kindRead.value_or(ReaderWays());
    device.startWatching(out.format, ways);

    QSize size;
    QImage::Format pixelFormat = QImage::Format_Invalid;
    qint64 pixelBytes = -1; // unknown before decoding
    QSize reduced;
    bool reducedInDecoder = false;
    if (ways.sizeFromHeader) {
        size = reader.size();
        if (size.isValid()) {
            pixelFormat = reader.imageFormat();
            const int perPixel = bytesPerPixel(pixelFormat);
            if (pixelsOf(size) > kMaxPicturePixels || pixelsOf(size) * perPixel > kMaxPictureBytes)
                return refuse(tooLargePictureReason(size, perPixel));
            if ((out.format == "jpeg" && device.jpegScanBytes() < leastJpegBytes(size))
                || device.shorterThanItsHeader())
                return refuse(cutShortPictureReason());
            const bool oneBit = pixelFormat == QImage::Format_Mono || pixelFormat == QImage::Format_MonoLSB;
            reduced = how.keepOneBit && oneBit ? size : reducedSize(size, how.atLeast);
            pixelBytes = imageBytes(reduced, pixelFormat);
            // The JPEG decoder gives it directly; the reader would scale any
            // other picture in its own format, dithering one of one bit or
            // of a colour table: such a picture is decoded whole and reduced
            // below (smoothlyScaled), a line at a time, into a copy of 32
            // bits a pixel, whatever its own format.
            if (reduced != size && out.format == "jpeg") {
                reader.setScaledSize(reduced);
                reducedInDecoder = true;
            } else if (reduced != size) {
                pixelBytes = imageBytes(size, pixelFormat) + imageBytes(reduced, QImage::Format_ARGB32);
            }
        }
    }
    if (how.budget) {
        qint64 bytes = how.budget->total();
        if (pixelBytes >= 0) {
            // A picture turned upright is held twice for a moment. A JPEG
            // whose segments were not read as far as its first scan is taken
            // to hold the coefficients of three components at full size.
            const QImageIOHandler::Transformations turn = reader.transformation();
            const bool turned = how.upright && turn != QImageIOHandler::TransformationNone;
            bytes = pixelBytes * (turned ? 2 : 1);
            if (out.format == "jpeg") {
                const qint64 coefficients = device.jpegCoefficientBytes();
                bytes += coefficients >= 0 ? coefficients : pixelsOf(size) * 6;
            }
            if (how.heldBeside) {
                const QSize shown = turned && (turn & QImageIOHandler::TransformationRotate90) ? reduced.transposed()
                                                                                              : reduced;
                bytes = std::max(bytes, imageBytes(shown, pixelFormat) + how.heldBeside(shown, pixelFormat));
            }
        }
        out.share = how.budget->take(bytes);
    }

    const bool read = reader.read(&out.image);
    if (!device.readError().isEmpty())
        return refuse(device.readError());
    // (No reader knows a file that is no picture: the readers' looks at its
    // first bytes are no reads past the end of a picture.)
    if (device.chunkPastEnd()
        || (!out.format.isEmpty() && device.askedPastEnd() && (!read || ways.goesOnPastEnd)))
        return refuse(cutShortPictureReason());
    if (!read)
        return refuse(reader.errorString());
    if (pixelsOf(out.image.size()) > kMaxPicturePixels)
        return refuse(tooLargePictureReason(out.image.size(), bytesPerPixel(out.image.format())));
    if (!reducedInDecoder && !(how.keepOneBit && out.image.depth() == 1)) {
        const QSize scaled = reducedSize(out.image.size(), how.atLeast);
        if (scaled != out.image.size())
            out.image = smoothlyScaled(out.image, scaled);
    }
    return out;
}

DecodedPicture readPictureFile(const QString& path, const PictureReading& how)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DecodedPicture out;
        out.reason = file.errorString();
        return out;
    }
    return decodeWholePicture(&file, how);
}

} // namespace lumadex
