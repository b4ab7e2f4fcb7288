#include "platform/PictureFile.h"

#include "platform/Heap.h"
#include "platform/ScaledPicture.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

// ---- Kinds of picture --------------------------------------------------------------------

namespace {

bool hasAt(const QByteArray& head, int at, QByteArrayView bytes)
{
    return head.size() >= at + bytes.size() && QByteArrayView(head).sliced(at, bytes.size()) == bytes;
}

quint32 littleAt(const QByteArray& head, int at, int count)
{
    quint32 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | uchar(head[at + i]);
    return v;
}

quint32 bigAt(const QByteArray& head, int at, int count)
{
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = v << 8 | uchar(head[at + i]);
    return v;
}

bool isOneOf(quint32 value, std::initializer_list<quint32> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Where the text of `head` begins: after a byte-order mark and white space.
int textStart(const QByteArray& head)
{
    int at = hasAt(head, 0, "\xef\xbb\xbf") ? 3 : 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    return at;
}

// PBM, PGM, PPM, PAM: "P" and the form's digit, then white space.
bool isNetpbm(const QByteArray& head, const char* digits)
{
    return head.size() >= 3 && head[0] == 'P' && head[1] != '\0' && std::strchr(digits, head[1])
        && (head[2] == ' ' || head[2] == '\t' || head[2] == '\r' || head[2] == '\n');
}

// An ICO (type 1) or CUR (type 2): a reserved 0, the type, a count of
// pictures, and a first entry whose picture has bytes and lies after the
// directory (of an icon, of one plane or none and a bit depth there is).
bool isIconOfType(const QByteArray& head, quint32 type)
{
    if (head.size() < 22 || littleAt(head, 0, 2) != 0 || littleAt(head, 2, 2) != type)
        return false;
    const quint32 count = littleAt(head, 4, 2);
    if (count == 0 || littleAt(head, 14, 4) == 0 || littleAt(head, 18, 4) < 6 + 16 * count)
        return false;
    return type == 2 || (littleAt(head, 10, 2) <= 1 && isOneOf(littleAt(head, 12, 2), {0, 1, 2, 4, 8, 16, 24, 32}));
}

// Of an ISO base media file (HEIF, AVIF), whether its file type box names
// one of `brands` as its own or as compatible.
bool hasBrand(const QByteArray& head, std::initializer_list<const char*> brands)
{
    if (!hasAt(head, 4, "ftyp"))
        return false;
    const int end = int(std::min<qint64>(bigAt(head, 0, 4), head.size()));
    for (int at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) // the brand, its version, the compatible brands
        for (const char* brand : brands)
            if (hasAt(head, at, QByteArrayView(brand, 4)))
                return true;
    return false;
}

// A TGA has no signature: its header's fields within their ranges (a
// colour map's fields zero without one, a picture of colours in a map only
// with one), its sides not zero.
bool isTga(const QByteArray& head)
{
    if (head.size() < 18)
        return false;
    const quint32 map = uchar(head[1]);
    const quint32 type = uchar(head[2]);
    if (map > 1 || !isOneOf(type, {1, 2, 3, 9, 10, 11, 32, 33}) || !isOneOf(uchar(head[16]), {8, 15, 16, 24, 32}))
        return false;
    if (map == 0 ? !hasAt(head, 3, QByteArrayView("\0\0\0\0\0", 5)) || isOneOf(type, {1, 9, 32, 33})
                 : !isOneOf(uchar(head[7]), {15, 16, 24, 32}))
        return false;
    return littleAt(head, 12, 2) != 0 && littleAt(head, 14, 2) != 0 && (uchar(head[17]) & 0xc0) == 0;
}

struct PictureKind {
    const char* format; // as Qt's readers name it, where one does
    const char* name;   // as the operator is told it
    bool (*told)(const QByteArray& head);
};

// Tried in this order: the kinds read, those with a signature, the icons,
// then TGA, which has none.
const PictureKind kPictureKinds[] = {
    {"jpeg", "JPEG", [](const QByteArray& h) { return hasAt(h, 0, "\xff\xd8"); }},
    {"png", "PNG", [](const QByteArray& h) { return hasAt(h, 0, "\x89PNG\r\n\x1a\n"); }},
    {"gif", "GIF", [](const QByteArray& h) { return hasAt(h, 0, "GIF87a") || hasAt(h, 0, "GIF89a"); }},
    {"bmp", "BMP", [](const QByteArray& h) { return hasAt(h, 0, "BM"); }},
    {"tiff", "TIFF",
     [](const QByteArray& h) {
         return hasAt(h, 0, QByteArrayView("II*\0", 4)) || hasAt(h, 0, QByteArrayView("MM\0*", 4))
             || hasAt(h, 0, QByteArrayView("II+\0", 4)) || hasAt(h, 0, QByteArrayView("MM\0+", 4));
     }},
    {"webp", "WebP", [](const QByteArray& h) { return hasAt(h, 0, "RIFF") && hasAt(h, 8, "WEBP"); }},
    {"psd", "PSD", [](const QByteArray& h) { return hasAt(h, 0, "8BPS") && h.size() >= 6 && isOneOf(bigAt(h, 4, 2), {1, 2}); }},
    {"icns", "ICNS", [](const QByteArray& h) { return hasAt(h, 0, "icns") && h.size() >= 8 && bigAt(h, 4, 4) >= 8; }},
    {"jp2", "JPEG 2000",
     [](const QByteArray& h) {
         return hasAt(h, 0, QByteArrayView("\0\0\0\x0cjP  \r\n\x87\n", 12)) || hasAt(h, 0, "\xff\x4f\xff\x51");
     }},
    {"jxl", "JPEG XL",
     [](const QByteArray& h) {
         return hasAt(h, 0, "\xff\x0a") || hasAt(h, 0, QByteArrayView("\0\0\0\x0cJXL \r\n\x87\n", 12));
     }},
    {"avif", "AVIF", [](const QByteArray& h) { return hasBrand(h, {"avif", "avis"}); }},
    {"heic", "HEIC", [](const QByteArray& h) { return hasBrand(h, {"heic", "heix", "hevc", "hevx", "heim", "heis"}); }},
    {"heif", "HEIF", [](const QByteArray& h) { return hasBrand(h, {"mif1", "msf1"}); }},
    {"dds", "DDS", [](const QByteArray& h) { return hasAt(h, 0, "DDS ") && h.size() >= 8 && littleAt(h, 4, 4) == 124; }},
    {"exr", "OpenEXR", [](const QByteArray& h) { return hasAt(h, 0, "\x76\x2f\x31\x01"); }},
    {"qoi", "QOI", [](const QByteArray& h) { return hasAt(h, 0, "qoif"); }},
    {"xcf", "XCF", [](const QByteArray& h) { return hasAt(h, 0, "gimp xcf "); }},
    {"pbm", "PBM", [](const QByteArray& h) { return isNetpbm(h, "14"); }},
    {"pgm", "PGM", [](const QByteArray& h) { return isNetpbm(h, "25"); }},
    {"ppm", "PPM", [](const QByteArray& h) { return isNetpbm(h, "36"); }},
    {"pam", "PAM", [](const QByteArray& h) { return isNetpbm(h, "7"); }},
    {"xpm", "XPM", [](const QByteArray& h) { return hasAt(h, textStart(h), "/* XPM */"); }},
    {"xbm", "XBM",
     [](const QByteArray& h) {
         const int at = textStart(h);
         const qsizetype line = h.indexOf('\n', at);
         const qsizetype width = h.indexOf("_width", at);
         return hasAt(h, at, "#define ") && width > at && (line < 0 || width < line);
     }},
    {"svg", "SVG",
     [](const QByteArray& h) {
         const int at = textStart(h);
         const qsizetype root = h.indexOf("<svg", at);
         return hasAt(h, at, "<") && root >= 0
             && (root + 4 == h.size() || (h[root + 4] != '\0' && std::strchr(" \t\r\n>", h[root + 4])));
     }},
    {"pcx", "PCX",
     [](const QByteArray& h) {
         return h.size() >= 12 && h[0] == '\x0a' && isOneOf(uchar(h[1]), {0, 2, 3, 4, 5}) && uchar(h[2]) <= 1
             && isOneOf(uchar(h[3]), {1, 2, 4, 8}) && littleAt(h, 4, 2) <= littleAt(h, 8, 2)
             && littleAt(h, 6, 2) <= littleAt(h, 10, 2);
     }},
    {"ico", "ICO", [](const QByteArray& h) { return isIconOfType(h, 1); }},
    {"cur", "CUR", [](const QByteArray& h) { return isIconOfType(h, 2); }},
    {"tga", "TGA", isTga},
};

} // namespace

QByteArray pictureKindOf(const QByteArray& head)
{
    for (const PictureKind& kind : kPictureKinds)
        if (kind.told(head))
            return kind.format;
    return QByteArray();
}

QString pictureKindName(const QByteArray& format)
{
    for (const PictureKind& kind : kPictureKinds)
        if (format == kind.format)
            return QString::fromLatin1(kind.name);
    return QString::fromLatin1(format.toUpper());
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
        .arg(pictureKindName(format));
}

QString unknownPictureKindReason()
{
    return QStringLiteral("Jenis gambar ini tidak dikenal; yang dapat dibaca hanya JPEG, PNG, GIF dan BMP.");
}

QString tooManyJpegScansReason()
{
    return QStringLiteral("Gambar rusak: JPEG ini terdiri atas terlalu banyak pindaian untuk ukurannya.");
}

QString tooMuchPngDataReason()
{
    return QStringLiteral("Gambar rusak: data gambar PNG ini jauh lebih panjang daripada yang diperlukan ukurannya.");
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
    // A large picture's buffers, freed by now, go back to the system before
    // the next picture can take their place.
    if (bytes >= kHeapGiveBackAfter)
        giveBackFreeHeap();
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

// The fewest bytes of coded scan data a JPEG of `size` pixels coded by
// Huffman codes holds: they give every 8 x 8 block of the component at full
// resolution at least one bit (the shortest code of a block's first
// coefficient). Arithmetic coding has no such least: its codes for what is
// most likely take a small fraction of a bit, and a picture of one colour
// of 4000 x 3000 takes 211 bytes.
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

// The bits a pixel of a PNG of its header takes, at the file's own depth.
qint64 pngBitsPerPixel(const FileHead& head)
{
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const int type = int(head.big(25, 1));
    return head.big(24, 1) * (type < 7 ? std::max(1, channels[type]) : 1);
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
    if (width > kLargestSide || height > kLargestSide)
        return -1;
    return height * (1 + (width * pngBitsPerPixel(head) + 7) / 8) / 1032;
}

// The most bytes of compressed data a PNG of its header can need: its rows
// (of the seven passes of an interlaced one), each a filter byte and its
// pixels, as deflate stores them at the worst (5 bytes a block of 65,535,
// and the zlib stream's 2-byte header and 4-byte check value), with room
// for the encoders that code every byte by deflate's fixed codes (up to 9
// bits a byte) and for those that flush the stream at every row (12 bytes a
// row: a row stored as it is, as zlib does at level 0, takes a block's 5
// bytes, and the flush an empty block of 5 more and the bits before it).
// Past these the decoder would inflate data no row takes (libpng inflates
// them to their end and only warns). -1 when the header was not seen or
// names no colour type.
qint64 mostPngDataBytes(const FileHead& head)
{
    if (!head.has(29))
        return -1;
    const qint64 width = head.big(16, 4);
    const qint64 height = head.big(20, 4);
    const quint32 type = head.big(25, 1);
    if (width > kLargestSide || height > kLargestSide || type > 6 || type == 1 || type == 5)
        return -1;
    const qint64 bits = pngBitsPerPixel(head);
    qint64 raw = 0;
    qint64 rows = 0;
    const auto pass = [&](qint64 across, qint64 down) {
        if (across > 0 && down > 0) {
            raw += down * (1 + (across * bits + 7) / 8);
            rows += down;
        }
    };
    if (head.big(28, 1) == 1) {
        // Adam7: each pass's first column and row, and its steps across and down
        static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes)
            pass((width - p[0] + p[2] - 1) / p[2], (height - p[1] + p[3] - 1) / p[3]);
    } else {
        pass(width, height);
    }
    return raw + raw / 8 + 12 * rows + 5 * (raw / 65'535 + 1) + 6 + 1024;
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

// Of a JPEG, its markers as their bytes pass: the frame's components and
// how it is coded, whether the picture comes in more than one scan
// (progressive, or a component a scan), for which the decoder holds every
// 8 x 8 block's coefficients (128 bytes) until the last scan, beside the
// decoded pixels; how many scans it holds, up to its end-of-image marker,
// and the blocks they go over together. A segment's data are passed over,
// never looked at (but for the frame's and each scan's header); a scan's
// coded data are looked at byte by byte for the marker that ends them
// (0xff 0x00 is a 0xff of the data, a restart marker is part of them, 0xff
// before 0xff a fill byte).
class JpegFrameWatch {
public:
    // The bytes `data` of the file from `at` on, in the order the decoder
    // reads them.
    void pass(const char* data, qint64 at, qint64 n)
    {
        while (step_ != Step::Done) {
            if (step_ == Step::Markers) {
                if (!findMarker(data, at, n))
                    return;
                continue;
            }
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
    // The frame is coded arithmetically (its decoder's codes take as
    // little as a small fraction of a bit for a block).
    bool arithmeticCoded() const { return arithmetic_; }
    // More scans have begun than kMostJpegScans, or the scans begun go over
    // more than kMostJpegScanPasses times the picture's blocks.
    bool tooManyScans() const
    {
        return scans_ > kMostJpegScans || scanBlocks_ > kMostJpegScanPasses * frameBlocks_;
    }

private:
    enum class Step { Markers, Length, Frame, Components, Scan, ScanComponents, Done };

    void want(Step step, qint64 at, int count)
    {
        step_ = step;
        wantAt_ = at;
        want_ = count;
        have_ = 0;
    }

    // From `at` on, the bytes are looked at one by one up to a marker.
    void findFrom(qint64 at)
    {
        step_ = Step::Markers;
        findAt_ = at;
        afterFf_ = false;
    }

    // Looks for the next marker with a segment in `data`; false when it is
    // not in them.
    bool findMarker(const char* data, qint64 at, qint64 n)
    {
        if (findAt_ < at) {
            step_ = Step::Done;
            return false;
        }
        for (qint64 i = findAt_ - at; i < n; ++i) {
            if (!afterFf_) {
                // Coded data hold a 0xff in a few hundred bytes: the bytes
                // up to the next one are passed over at once.
                const void* ff = std::memchr(data + i, 0xff, size_t(n - i));
                if (!ff)
                    break;
                i = static_cast<const char*>(ff) - data;
                afterFf_ = true;
                continue;
            }
            const int c = uchar(data[i]);
            if (c == 0xff)
                continue;
            afterFf_ = false;
            if (c == 0x00 || c == 0x01 || c == 0xd8 || (c >= 0xd0 && c <= 0xd7))
                continue; // no segment
            if (c == 0xd9) {
                step_ = Step::Done; // the end of the picture
                return false;
            }
            segment_ = at + i - 1;
            want(Step::Length, segment_, 4);
            got_[0] = char(0xff);
            got_[1] = char(c);
            have_ = 2;
            return true;
        }
        findAt_ = at + n;
        return false;
    }

    void took()
    {
        const auto byte = [&](int i) { return int(uchar(got_[i])); };
        switch (step_) {
        case Step::Length: {
            // 0xff, the marker, the segment's length (counting itself)
            const int marker = byte(1);
            segmentEnd_ = segment_ + 2 + std::max(2, byte(2) << 8 | byte(3));
            const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (marker == 0xda) {
                ++scans_;
                want(Step::Scan, segment_ + 4, 1);
            } else if (frame && !frameSeen_) {
                frameSeen_ = true;
                progressive_ = (marker & 3) == 2;
                arithmetic_ = (marker & 8) != 0; // SOF9-11, SOF13-15
                want(Step::Frame, segment_ + 4, 6);
            } else {
                findFrom(segmentEnd_);
            }
            return;
        }
        case Step::Frame:
            // precision, height, width, components
            height_ = byte(1) << 8 | byte(2);
            width_ = byte(3) << 8 | byte(4);
            components_ = byte(5);
            if (components_ < 1 || components_ > 4) {
                components_ = 0;
                findFrom(segmentEnd_);
            } else {
                want(Step::Components, segment_ + 10, 3 * components_);
            }
            return;
        case Step::Components:
            // each: its id, its sampling (horizontal, vertical), its table
            for (int c = 0; c < components_; ++c) {
                ids_[c] = byte(3 * c);
                sampling_[c][0] = std::max(1, byte(3 * c + 1) >> 4);
                sampling_[c][1] = std::max(1, byte(3 * c + 1) & 0xf);
            }
            countBlocks();
            findFrom(segmentEnd_);
            return;
        case Step::Scan: {
            // the number of its components, then each one's id and tables
            const int count = byte(0);
            if (count >= 1 && count <= 4 && segmentEnd_ - (segment_ + 5) >= 2 * count) {
                want(Step::ScanComponents, segment_ + 5, 2 * count);
            } else {
                // (a header its decoder refuses)
                scanBlocks_ += frameBlocks_;
                scanSeen(count);
            }
            return;
        }
        case Step::ScanComponents: {
            const int count = want_ / 2;
            for (int s = 0; s < count; ++s)
                scanBlocks_ += blocksOfComponent(byte(2 * s));
            scanSeen(count);
            return;
        }
        case Step::Markers:
        case Step::Done:
            return;
        }
    }

    // A scan of `count` components has begun; its coded data follow its
    // header.
    void scanSeen(int count)
    {
        if (scans_ == 1) {
            scanDataStart_ = segmentEnd_;
            coefficientBytes_ = progressive_ || count < components_ || components_ == 0 ? coefficientsOfFrame() : 0;
        }
        findFrom(segmentEnd_);
    }

    // Each component's blocks as the decoder holds them (to whole blocks,
    // then to its sampling, so every scan of several components covers
    // them whole), and the picture's in all.
    void countBlocks()
    {
        int most[2] = {1, 1};
        for (int c = 0; c < components_; ++c)
            for (int d = 0; d < 2; ++d)
                most[d] = std::max(most[d], sampling_[c][d]);
        frameBlocks_ = 0;
        for (int c = 0; c < components_; ++c) {
            qint64 across[2];
            const qint64 sides[2] = {width_, height_};
            for (int d = 0; d < 2; ++d) {
                const qint64 inBlocks = (sides[d] * sampling_[c][d] + most[d] * 8 - 1) / (most[d] * 8);
                across[d] = (inBlocks + sampling_[c][d] - 1) / sampling_[c][d] * sampling_[c][d];
            }
            blocks_[c] = across[0] * across[1];
            frameBlocks_ += blocks_[c];
        }
    }

    // The blocks a scan goes over of the component of `id`: the whole
    // picture's for an id the frame has not (a scan its decoder refuses).
    qint64 blocksOfComponent(int id) const
    {
        for (int c = 0; c < components_; ++c)
            if (ids_[c] == id)
                return blocks_[c];
        return frameBlocks_;
    }

    // 128 bytes for every block of every component.
    qint64 coefficientsOfFrame() const { return components_ < 1 ? -1 : frameBlocks_ * 128; }

    Step step_ = Step::Markers;
    qint64 findAt_ = 2; // after the start-of-image marker
    bool afterFf_ = false;
    qint64 wantAt_ = 0;
    int want_ = 0;
    int have_ = 0;
    char got_[12] = {};
    qint64 segment_ = 0;
    qint64 segmentEnd_ = 0;
    int scans_ = 0;
    bool frameSeen_ = false;
    bool progressive_ = false;
    bool arithmetic_ = false;
    int width_ = 0;
    int height_ = 0;
    int components_ = 0;
    int ids_[4] = {};
    int sampling_[4][2] = {};
    qint64 blocks_[4] = {};
    qint64 frameBlocks_ = 0;
    // The blocks the scans begun so far go over, in all.
    qint64 scanBlocks_ = 0;
    qint64 coefficientBytes_ = -1;
    qint64 scanDataStart_ = -1;
};

// How a picture whose EXIF data hold `orientation` (1 to 8) is turned to
// stand as it was taken, as Qt turns a JPEG of that tag; none for another.
QImageIOHandler::Transformations exifTurn(int orientation)
{
    switch (orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

// The orientation tag of EXIF data as a PNG's eXIf chunk holds them (a TIFF
// header, little- or big-endian, and its first directory; some writers put
// JPEG's "Exif" and two zeros before it): 1 to 8, or 0 where the data hold
// none or are not whole.
int exifOrientation(const char* data, qint64 size)
{
    if (size >= 6 && std::equal(data, data + 6, "Exif\0\0"))
        data += 6, size -= 6;
    if (size < 8)
        return 0;
    const bool little = data[0] == 'I' && data[1] == 'I';
    if (!little && !(data[0] == 'M' && data[1] == 'M'))
        return 0;
    const auto u16 = [&](qint64 at) {
        return little ? qFromLittleEndian<quint16>(data + at) : qFromBigEndian<quint16>(data + at);
    };
    const auto u32 = [&](qint64 at) {
        return little ? qFromLittleEndian<quint32>(data + at) : qFromBigEndian<quint32>(data + at);
    };
    if (u16(2) != 42)
        return 0;
    const qint64 directory = u32(4);
    if (directory < 8 || directory > size - 2)
        return 0;
    const qint64 entries = u16(directory);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + i * 12;
        if (entry > size - 12)
            return 0;
        // The orientation: one short, kept in the entry itself.
        if (u16(entry) == 0x0112) {
            const int value = u16(entry + 2) == 3 && u32(entry + 4) == 1 ? u16(entry + 8) : 0;
            return value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

// The EXIF data of a PNG read for their orientation: as much as a JPEG's
// EXIF segment holds at the most; the tag stands in the first directory,
// near their start.
constexpr qint64 kMostPngExifBytes = 64 * 1024;

// Turns a picture as `turn` says, as Qt's readers turn one of an
// orientation tag: mirrored or flipped first, then a quarter clockwise.
QImage turned(const QImage& picture, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return picture;
    QImage out = picture.mirrored(turn & QImageIOHandler::TransformationMirror,
                                  turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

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
    static const char kept[][5] = {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "pHYs", "bKGD"};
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
// The IDAT chunks' lengths are summed: the chunk that takes them past what
// the picture's rows can need (mostPngDataBytes) ends the data before its
// header.
//
// Of a JPEG it reads ahead of the decoder and watches its markers as they
// are read (readJpeg, JpegFrameWatch).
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
        if (watchFrame_ && pos >= aheadAt_ && pos <= aheadAt_ + ahead_.size()) {
            if (!QIODevice::seek(pos))
                return false;
            jpegAt_ = pos;
            return true;
        }
        // (Past the end only after the JPEG decoder was handed the marker
        // that ends it.)
        at = std::min(at, sourceSize_);
        if (!QIODevice::seek(pos) || !source_->seek(at))
            return false;
        filePos_ = at;
        ahead_.clear();
        aheadAt_ = jpegAt_ = at;
        sourceEnded_ = false;
        return true;
    }

    // The source's first bytes (at most `count`), for its kind to be told
    // by them before the decoder reads them, as Qt's own detection of a
    // kind peeks at them; the source is then back at its start.
    QByteArray head(int count)
    {
        const qint64 start = source_->pos();
        QByteArray bytes(count, Qt::Uninitialized);
        qint64 got = 0;
        while (got < count) {
            const qint64 n = source_->read(bytes.data() + got, count - got);
            if (n < 0) {
                readFailed();
                return QByteArray();
            }
            if (n == 0)
                break;
            got += n;
        }
        bytes.truncate(got);
        if (!source_->seek(start))
            readFailed();
        return bytes;
    }

    // From now on, note the reads past the end (the format's detection peeks
    // at a short file's end before), as the reader of `format` reads.
    void startWatching(const QByteArray& format, const ReaderWays& ways)
    {
        exactReads_ = ways.exactReads;
        filePos_ = source_->pos();
        pngChunks_ = format == "png" && filePos_ <= nextChunk_;
        watchFrame_ = format == "jpeg";
        ahead_.clear();
        aheadAt_ = jpegAt_ = filePos_;
        sourceEnded_ = false;
        watchHead_ = format == "bmp";
        askedPastEnd_ = false;
        readError_.clear();
    }

    bool askedPastEnd() const { return askedPastEnd_; }
    // A PNG chunk claimed more than the file holds.
    bool chunkPastEnd() const { return chunkPastEnd_; }
    // The PNG's image data run on past what its rows can need
    // (mostPngDataBytes): the chunk that does is not handed over.
    bool pngDataPastRows() const { return dataPastRows_; }
    // The JPEG holds more scans than kMostJpegScans, or its scans go over
    // more than kMostJpegScanPasses times its blocks: the decoder was
    // handed nothing from then on.
    bool tooManyJpegScans() const { return watchFrame_ && frame_.tooManyScans(); }
    // Of a JPEG: its frame is coded arithmetically.
    bool jpegArithmeticCoded() const { return watchFrame_ && frame_.arithmeticCoded(); }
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
    // Of a PNG read as far as its image data: how its EXIF orientation, in
    // an eXIf chunk before them, turns it (Qt's PNG reader leaves it be).
    QImageIOHandler::Transformations pngTurn() const { return exifTurn_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 n = 0;
        if (watchFrame_)
            return readJpeg(data, maxSize);
        if (pngChunks_) {
            n = readPng(data, maxSize);
        } else {
            const qint64 at = source_->pos();
            n = source_->read(data, maxSize);
            if (n < 0)
                return readFailed();
            if (watchHead_)
                head_.pass(data, at, n);
        }
        if (n < 0)
            return n;
        if (n < maxSize && (n == 0 || exactReads_))
            askedPastEnd_ = true;
        return n;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Hands the JPEG decoder a second start-of-image marker, an error that
    // ends it at once.
    static qint64 endJpeg(char* data, qint64 maxSize)
    {
        if (maxSize < 2)
            return 0;
        data[0] = char(0xff);
        data[1] = char(0xd8);
        return 2;
    }

    // Fills `data` with the JPEG's bytes from jpegAt_ on. They are read
    // ahead of the decoder by kJpegReadAhead and their markers watched as
    // they are read, so a picture of more scans than are read is told
    // before the decoder gets the scans past the most (a scan may be a
    // dozen bytes, and each takes the decoder a pass over the blocks of its
    // components): from then on the decoder gets none of the bytes read
    // ahead, so it stops within its own buffer of where it was; then, and
    // when the data run out, it is handed the marker that ends it (Qt's
    // JPEG reader would end the data with an end-of-image marker and have
    // the decoder fill in the whole missing picture, a picture in several
    // scans at the cost of all of them).
    qint64 readJpeg(char* data, qint64 maxSize)
    {
        while (!frame_.tooManyScans() && !sourceEnded_
               && aheadAt_ + ahead_.size() < jpegAt_ + maxSize + kJpegReadAhead) {
            const qint64 handed = jpegAt_ - aheadAt_;
            if (handed > kJpegReadAhead) {
                // (the decoder's seek at its end goes back within its own
                // buffer of 4 KB)
                ahead_.remove(0, handed - kJpegKeptBehind);
                aheadAt_ += handed - kJpegKeptBehind;
            }
            const qsizetype had = ahead_.size();
            ahead_.resize(had + kJpegReadAhead);
            const qint64 n = source_->read(ahead_.data() + had, kJpegReadAhead);
            ahead_.resize(had + std::max<qint64>(n, 0));
            if (n < 0)
                return readFailed();
            sourceEnded_ = n == 0;
            frame_.pass(ahead_.constData() + had, aheadAt_ + had, n);
        }
        if (frame_.tooManyScans())
            return endJpeg(data, maxSize);
        const qint64 n = std::clamp<qint64>(aheadAt_ + ahead_.size() - jpegAt_, 0, maxSize);
        if (n == 0) {
            askedPastEnd_ = true;
            return endJpeg(data, maxSize);
        }
        std::copy_n(ahead_.constData() + (jpegAt_ - aheadAt_), n, data);
        jpegAt_ += n;
        return n;
    }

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
        // The decoder's first bytes, the header's among them, before the
        // chunks after them are read.
        const auto handed = [&](qint64 n) {
            if (filePos_ < FileHead::kBytes && dropped_ == 0)
                head_.pass(data + filled, filePos_, n);
            filled += n;
            filePos_ += n;
        };
        while (filled < maxSize && !chunkPastEnd_ && !dataPastRows_) {
            if (heldGiven_ < held_) {
                const qint64 take = std::min<qint64>(held_ - heldGiven_, maxSize - filled);
                std::copy_n(header_ + heldGiven_, take, data + filled);
                heldGiven_ += int(take);
                handed(take);
                continue;
            }
            if (filePos_ < nextChunk_) {
                const qint64 n = source_->read(data + filled, std::min(maxSize - filled, nextChunk_ - filePos_));
                if (n < 0)
                    return readFailed();
                if (n == 0)
                    break;
                handed(n);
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
                if (std::equal(header_ + 4, header_ + 8, "IDAT")) {
                    if (firstData_ < 0) {
                        firstData_ = nextChunk_ + 8;
                        mostData_ = mostPngDataBytes(head_);
                    }
                    dataBytes_ += dataEnd - (nextChunk_ + 8);
                    if (mostData_ >= 0 && dataBytes_ > mostData_) {
                        dataPastRows_ = true;
                        held_ = 0;
                        break;
                    }
                }
                nextChunk_ = dataEnd + 4;
                continue;
            }
            // The EXIF data before the image data are read for their
            // orientation on their way past; libpng would only keep them.
            if (std::equal(header_ + 4, header_ + 8, "eXIf") && firstData_ < 0 && !exifSeen_) {
                exifSeen_ = true;
                QByteArray exif(std::min(dataEnd - (nextChunk_ + 8), kMostPngExifBytes), Qt::Uninitialized);
                qint64 got = 0;
                while (got < exif.size()) {
                    const qint64 n = source_->read(exif.data() + got, exif.size() - got);
                    if (n < 0)
                        return readFailed();
                    if (n == 0)
                        break;
                    got += n;
                }
                exifTurn_ = exifTurn(exifOrientation(exif.constData(), got));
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
    // The IDAT chunks' data so far, and the most the picture's rows can need.
    qint64 dataBytes_ = 0;
    qint64 mostData_ = -1;
    bool dataPastRows_ = false;
    bool exifSeen_ = false;
    QImageIOHandler::Transformations exifTurn_ = QImageIOHandler::TransformationNone;
    bool watchFrame_ = false;
    JpegFrameWatch frame_;
    // Of a JPEG: the bytes read ahead of the decoder (from the file's offset
    // aheadAt_ on, some of those handed over kept), the offset of the next
    // byte the decoder gets, and whether the source has no more.
    static constexpr qint64 kJpegReadAhead = 64 * 1024;
    static constexpr qint64 kJpegKeptBehind = 8 * 1024;
    QByteArray ahead_;
    qint64 aheadAt_ = 0;
    qint64 jpegAt_ = 0;
    bool sourceEnded_ = false;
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
    // The kind is told by the program's own table, never by Qt's readers,
    // and only the reader of that kind reads it.
    out.format = pictureKindOf(device.head(kKindHeadBytes));
    if (!device.readError().isEmpty())
        return refuse(device.readError());
    if (out.format.isEmpty())
        return refuse(unknownPictureKindReason());
    const std::optional<ReaderWays> kindRead = readerWays(out.format);
    if (!kindRead)
        return refuse(pictureKindNotReadReason(out.format));
    const ReaderWays ways = *kindRead;
    QImageReader reader(&device, out.format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(how.upright);
    device.startWatching(out.format, ways);

    QSize size;
    QImage::Format pixelFormat = QImage::Format_Invalid;
    qint64 pixelBytes = -1; // unknown before decoding
    QSize reduced;
    bool reducedInDecoder = false;
    QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone;
    if (ways.sizeFromHeader) {
        size = reader.size();
        if (device.pngDataPastRows())
            return refuse(tooMuchPngDataReason());
        if (device.tooManyJpegScans())
            return refuse(tooManyJpegScansReason());
        if (size.isValid()) {
            pixelFormat = reader.imageFormat();
            const int perPixel = bytesPerPixel(pixelFormat);
            if (pixelsOf(size) > kMaxPicturePixels || pixelsOf(size) * perPixel > kMaxPictureBytes)
                return refuse(tooLargePictureReason(size, perPixel));
            const bool huffmanCoded = out.format == "jpeg" && !device.jpegArithmeticCoded();
            if ((huffmanCoded && device.jpegScanBytes() < leastJpegBytes(size)) || device.shorterThanItsHeader())
                return refuse(cutShortPictureReason());
            const bool oneBit = pixelFormat == QImage::Format_Mono || pixelFormat == QImage::Format_MonoLSB;
            // The size to cover is the picture's as it stands upright; the
            // decoder reduces it as it is stored, before it is turned.
            if (how.upright)
                turn = out.format == "png" ? device.pngTurn() : reader.transformation();
            const QSize atLeastStored =
                (turn & QImageIOHandler::TransformationRotate90) ? how.atLeast.transposed() : how.atLeast;
            reduced = how.keepOneBit && oneBit ? size : reducedSize(size, atLeastStored);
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
            const bool turned = turn != QImageIOHandler::TransformationNone;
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
    if (device.tooManyJpegScans())
        return refuse(tooManyJpegScansReason());
    if (device.pngDataPastRows())
        return refuse(tooMuchPngDataReason());
    if (device.chunkPastEnd() || (device.askedPastEnd() && (!read || ways.goesOnPastEnd)))
        return refuse(cutShortPictureReason());
    if (!read)
        return refuse(reader.errorString());
    if (pixelsOf(out.image.size()) > kMaxPicturePixels)
        return refuse(tooLargePictureReason(out.image.size(), bytesPerPixel(out.image.format())));
    // Qt turns a JPEG as it reads it; a PNG is turned here, once reduced.
    const QImageIOHandler::Transformations turnHere =
        out.format == "png" ? turn : QImageIOHandler::TransformationNone;
    if (!reducedInDecoder && !(how.keepOneBit && out.image.depth() == 1)) {
        const QSize atLeast = (turnHere & QImageIOHandler::TransformationRotate90) && how.atLeast.isValid()
            ? how.atLeast.transposed()
            : how.atLeast;
        const QSize scaled = reducedSize(out.image.size(), atLeast);
        if (scaled != out.image.size())
            out.image = smoothlyScaled(out.image, scaled);
    }
    out.image = turned(out.image, turnHere);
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
