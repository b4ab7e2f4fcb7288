#pragma once
// Pictures read from files: the pictures the operator chooses (a student's
// photo, a card picture, the photo import, the wallpaper) and the program's
// own stored pictures (photos, card pictures, the wallpaper) alike. A
// picture is decoded whole or not at all, up to the largest the program
// reads, and decoding takes no more memory than its pixels need plus a
// small bounded amount. What the operator is told about a picture that was
// not read: a sentence in the program's own words that names the file, then
// the reader's own text (the image reader's, the file system's refusal, or
// that the picture is cut short or too large).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

class QIODevice;

namespace lumadex {

// The largest picture the program reads, in pixels: 200 megapixels, the
// largest that cameras and phones write (16,320 x 12,240).
inline constexpr qint64 kMaxPicturePixels = 200'000'000;
// The most memory one decoded picture takes: kMaxPicturePixels at 4 bytes a
// pixel, as Qt decodes a colour picture. A picture decoded at 8 bytes a
// pixel (a PNG of 16 bits a colour) is read up to half as many pixels.
inline constexpr qint64 kMaxPictureBytes = 4 * kMaxPicturePixels;

// Sets Qt's limit on the memory of one decoded picture (128 MB unless told)
// to kMaxPictureBytes, for the whole process, once. Every reader here does
// it before it decodes; main() does it before any thread starts.
void allowLargestPictures();

QString unreadablePictureText(const QString& path, const QString& readerText);

// The reason given for a picture whose data end before it is whole.
QString cutShortPictureReason();
// The kind of picture the first bytes of a file (at most kKindHeadBytes)
// tell, by the program's own table of signatures, as Qt's readers name it
// ("jpeg", "png", "tiff", "ico", "cur", ...; "jp2" JPEG 2000, "jxl" JPEG
// XL); empty for a kind not known. A TGA, which has no signature, is told
// by its header's fields being within their ranges.
QByteArray pictureKindOf(const QByteArray& head);
inline constexpr int kKindHeadBytes = 512;
// The kind as the operator is told it: "JPEG 2000", "WebP", "TGA", ...
QString pictureKindName(const QByteArray& format);
// The reason given for a picture of a kind the program does not read
// (`format` as pictureKindOf names it): only the kinds a school's pictures
// come in are read (kPictureKindsRead).
QString pictureKindNotReadReason(const QByteArray& format);
// The reason given for a file whose kind is not known.
QString unknownPictureKindReason();
// The kinds of picture the program reads, told by their content.
inline constexpr const char* kPictureKindsRead[] = {"jpeg", "png", "gif", "bmp"};
// The most scans a JPEG is read in: encoders write about ten (a progressive
// JPEG of libjpeg's, ImageMagick's, a camera's), and the decoder takes a
// pass over the blocks of the components of every scan, however few bytes
// it holds.
inline constexpr int kMostJpegScans = 256;
// The most times a JPEG's scans together go over its 8 x 8 blocks (each
// scan over the blocks of its components, the blocks of all components
// once): libjpeg's progressive scans go over them 4.7 to 6 times, a picture
// in one scan once.
inline constexpr qint64 kMostJpegScanPasses = 32;
// The reasons given for a JPEG of more scans than kMostJpegScans or
// kMostJpegScanPasses allow, and for a PNG whose compressed image data are
// longer than its rows could need.
QString tooManyJpegScansReason();
QString tooMuchPngDataReason();
// The reason given for a picture of `size` pixels, decoded at
// `bytesPerPixel`, that is larger than the program reads.
QString tooLargePictureReason(QSize size, int bytesPerPixel = 4);

// Memory for the pixels of pictures decoded at the same time on several
// threads (the photo import). A picture takes its share before it is
// decoded and keeps it until its share is dropped; a share larger than the
// whole budget takes the whole budget, so such a picture waits until it can
// be decoded alone. When a share of kHeapGiveBackAfter bytes or more is
// dropped, what the heap holds free goes back to the system (see Heap.h).
class PixelBudget {
public:
    explicit PixelBudget(qint64 bytes);
    PixelBudget(const PixelBudget&) = delete;
    PixelBudget& operator=(const PixelBudget&) = delete;

    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        ~Share();
        qint64 bytes() const { return bytes_; }

    private:
        friend class PixelBudget;
        Share(PixelBudget* budget, qint64 bytes);
        void drop();
        PixelBudget* budget_ = nullptr;
        qint64 bytes_ = 0;
    };

    // Waits until `bytes` (at most the whole budget) are free and takes them.
    Share take(qint64 bytes);
    qint64 total() const { return total_; }
    // What the shares hold now, and the most they held at once so far.
    qint64 taken() const;
    qint64 peak() const;

private:
    void give(qint64 bytes);

    const qint64 total_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    qint64 taken_ = 0;
    qint64 peak_ = 0;
};

// How a picture is read.
struct PictureReading {
    // Turned as its orientation tag asks (a phone's portrait is stored as
    // landscape pixels with a tag that turns it), as every viewer shows it.
    // Only a check of the pixels as they are stored reads it otherwise.
    bool upright = true;
    // When valid: a picture much larger is decoded at a reduced size that
    // still covers it, both as the picture stands once read (a JPEG by 2, 4
    // or 8, directly, several times faster than whole; other kinds scaled
    // after decoding).
    QSize atLeast;
    // A one-bit picture is not reduced (it prints sharp at its own size).
    bool keepOneBit = false;
    // When given: the decoded pixels' share of it is taken before decoding
    // and kept with the picture: their bytes (twice for a picture turned
    // upright), and of a JPEG in several scans (progressive) the
    // coefficients its decoder holds beside them (128 bytes for every 8 x 8
    // block of every component at the picture's own size, however much it
    // is reduced: up to 1.2 GB for the largest picture in full colour, 1.6
    // GB in four components); of a picture of another kind reduced, its
    // whole pixels and the reduced copy; the whole budget for a picture
    // whose size its reader tells only by decoding it.
    PixelBudget* budget = nullptr;
    // With a budget: what the caller holds of the picture beside its
    // decoded pixels before it lets them go (a converted copy it writes),
    // from the picture's size as decoded (turned upright) and its pixel
    // format. The share then covers the larger of the pixels with that and
    // what decoding holds.
    std::function<qint64(QSize size, QImage::Format format)> heldBeside;
};

// A picture decoded from a file's bytes.
struct DecodedPicture {
    QImage image;      // null when the picture was refused
    QByteArray format; // told by the content: "jpeg", "png", "gif", ... (lower case)
    QString reason;    // why it was refused, in the reader's or the program's words
    PixelBudget::Share share; // the pixels' share of the budget, while they are held
};

// Decodes the picture of `source` (open for reading, at its start), its
// kind told by its first bytes (pictureKindOf). Only JPEG, PNG, GIF and BMP
// are decoded, each by Qt's reader of that kind alone: a picture of another
// kind is refused before it is read (pictureKindNotReadReason), a file of a
// kind not known too (unknownPictureKindReason). The decoder reads through
// a device of ours over `source`, which reads each byte once, as the
// decoder asks for it (a JPEG's a little ahead). A picture is refused when:
// - its data end before the picture is whole (cutShortPictureReason): the
//   device notes when the decoder asks for bytes past their end (the JPEG,
//   GIF and BMP readers would otherwise fill in what is missing and go on;
//   the JPEG decoder is handed a second start-of-image marker there, which
//   ends it at once). A PNG chunk that claims more data than the file
//   holds, or a JPEG frame coded by Huffman codes that claims more pixels
//   than the coded data of its scans can hold, is refused as cut short
//   before it is decoded, so a short file never takes the memory it claims
//   (an arithmetically coded frame has no least: it is found cut short as
//   it is decoded);
// - it is larger than kMaxPicturePixels, or its decoded pixels would take
//   more than kMaxPictureBytes (tooLargePictureReason): told by the header
//   before decoding where the reader reads its size with it (all but GIF),
//   else by the decoded picture or Qt's refusal to make room for it;
// - a JPEG holds more than kMostJpegScans scans, or its scans go over its
//   blocks more than kMostJpegScanPasses times (tooManyJpegScansReason):
//   its scans and the blocks of their components are counted as its bytes
//   are read, ahead of the decoder, which from then on is handed nothing
//   more (not even the bytes it was read ahead by) but the marker that
//   ends it;
// - a PNG's compressed image data run on past what its rows can need
//   (tooMuchPngDataReason): the IDAT chunk that runs past them is not
//   handed to the decoder, which would inflate them to their end;
// - `source` fails to read, or the reader refuses it (the reader's text).
// Of a PNG the decoder never sees the chunks the program does not use: the
// device reads each chunk's length and type as it passes and leaves out
// whole the texts (tEXt, zTXt, iTXt, which libpng would inflate and Qt
// would keep as the picture's texts), the time, the suggested palettes,
// the histogram and every other ancillary chunk but those that change the
// picture (tRNS, gAMA, cHRM, sRGB, iCCP, sBIT, pHYs, bKGD); the first eXIf
// before the image data the device reads itself for its orientation, which
// turns the picture as a JPEG's EXIF orientation does.
// Safe on any thread.
DecodedPicture decodeWholePicture(QIODevice* source, const PictureReading& how = {});

// The picture of a file, as decodeWholePicture reads it; a file that cannot
// be opened gives the file system's reason.
DecodedPicture readPictureFile(const QString& path, const PictureReading& how = {});

} // namespace lumadex
