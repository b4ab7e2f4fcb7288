// Pictures decoded whole: a picture of a kind the program reads (JPEG, PNG,
// GIF, BMP) whose data end before it is whole is refused, a whole one (with
// bytes after its end, too) is taken, one of any other kind is refused by
// its kind; a header or chunk that claims more than the file holds is
// refused before decoding; a picture past the largest the program reads is
// refused with its size; a PNG's chunks the program does not use are never
// decoded; the budget of decoded pixels.

#include "platform/PictureFile.h"
#include "platform/ShownPicture.h"

#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace lumadex;
using namespace lumadex::test;

namespace {

enum class Outcome { Taken, CutShort, TooLarge, Refused };

struct PictureCase {
    PictureCase(const char* name, QByteArray bytes, Outcome outcome, QByteArray format, QString reason = QString(),
                QSize size = QSize())
        : name(name)
        , bytes(std::move(bytes))
        , outcome(outcome)
        , format(std::move(format))
        , reason(std::move(reason))
        , size(size)
    {
    }
    const char* name;
    QByteArray bytes;
    Outcome outcome;
    QByteArray format;
    QString reason; // TooLarge, Refused: the reason given
    QSize size;     // Taken: the picture's size, when it matters
};

const QString kUnreadable = QStringLiteral("Unable to read image data");

// A picture of tests/data/pictures: the JPEGs coded arithmetically, which
// Qt's writer does not write, made with libjpeg-turbo's cjpeg -arithmetic
// (-progressive, -grayscale) from pictures of one colour (white) and of a
// soft gradient (red and green from 180 to 220 across, blue from 200 to 230
// down).
QByteArray dataPicture(const char* name)
{
    QFile file(QStringLiteral(LUMADEX_TEST_DATA "/pictures/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The arithmetically coded JPEGs of tests/data/pictures, and their sizes.
struct ArithmeticJpeg {
    const char* name;
    QSize size;
};
const ArithmeticJpeg kArithmeticJpegs[] = {
    {"white-4000x3000-arithmetic.jpg", QSize(4000, 3000)},      // 211 bytes
    {"white-grey-4000x3000-arithmetic.jpg", QSize(4000, 3000)}, // 127 bytes
    {"soft-gradient-4000x3000-arithmetic.jpg", QSize(4000, 3000)},
    {"soft-gradient-300x200-arithmetic-progressive.jpg", QSize(300, 200)},
};

// A BMP whose header names `compression` (4: JPEG, 5: PNG) for its pixels,
// which are `picture`.
QByteArray bmpHolding(const QByteArray& picture, int compression)
{
    QByteArray bmp = noisyPictureBytes("bmp", QSize(16, 16));
    const quint32 offset = qFromLittleEndian<quint32>(bmp.constData() + 10);
    bmp = bmp.left(int(offset)) + picture;
    qToLittleEndian<quint32>(quint32(bmp.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(quint32(compression), bmp.data() + 30);
    qToLittleEndian<quint32>(quint32(picture.size()), bmp.data() + 34);
    return bmp;
}

std::vector<PictureCase> makePictureCases()
{
    const QByteArray jpeg = noisyPictureBytes("jpeg");
    const QByteArray progressive = noisyPictureBytes("jpeg", QSize(300, 400), true);
    const QByteArray png = noisyPictureBytes("png");
    const QByteArray gif = gifBytes();
    const QByteArray animated = gifBytes(QSize(300, 400), 3);
    const QByteArray bmp = noisyPictureBytes("bmp");
    const QByteArray ppm = noisyPictureBytes("ppm");
    const QByteArray pgm = noisyPictureBytes("pgm");
    const QByteArray pbm = noisyPictureBytes("pbm");
    const QByteArray xbm = noisyPictureBytes("xbm");
    const QByteArray xpm = noisyPictureBytes("xpm", QSize(60, 80));
    const QByteArray ico = noisyPictureBytes("ico", QSize(64, 64));
    const QByteArray cur = noisyPictureBytes("cur", QSize(64, 64));
    QByteArray cursor = icoHolding(noisyPictureBytes("png", QSize(16, 16)));
    cursor[2] = 2; // a cursor
    const QByteArray smallJpeg = noisyPictureBytes("jpeg", QSize(64, 64));
    const QByteArray smallProgressive = noisyPictureBytes("jpeg", QSize(64, 64), true);
    const QByteArray pngWithChunksNotUsed = pngOf(
        QSize(5, 4), 8, 2, QByteArray(15, '\x40'),
        pngTextChunk("tEXt", 100) + pngChunk("tIME", QByteArray(7, '\1')) + pngTextChunk("zTXt", 100'000)
            + pngChunk("prVt", QByteArray(3000, 'p')),
        pngTextChunk("iTXt", 100'000) + pngChunk("tIME", QByteArray(7, '\1')));
    const int scan = jpegScanDataStart(jpeg);
    const int progressiveScan = jpegScanDataStart(progressive);
    const QSize overLimit(20000, 10001); // 200.02 megapixels
    const QByteArray arithmetic = dataPicture("soft-gradient-4000x3000-arithmetic.jpg");
    const QByteArray arithmeticProgressive = dataPicture("soft-gradient-300x200-arithmetic-progressive.jpg");
    std::vector<PictureCase> cases{
        {"whole JPEG", jpeg, Outcome::Taken, "jpeg"},
        {"whole progressive JPEG", progressive, Outcome::Taken, "jpeg"},
        {"JPEG with bytes after its end", jpeg + QByteArray(5000, '\0'), Outcome::Taken, "jpeg"},
        {"progressive JPEG with bytes after its end", progressive + QByteArray("camera trailer"), Outcome::Taken,
         "jpeg"},
        {"JPEG of exactly 16,384 bytes", jpegPaddedTo(noisyPictureBytes("jpeg", QSize(60, 50)), 16384),
         Outcome::Taken, "jpeg"},
        {"small JPEG", noisyPictureBytes("jpeg", QSize(4, 4)), Outcome::Taken, "jpeg"},
        {"whole PNG", png, Outcome::Taken, "png"},
        {"PNG with bytes after its end", png + QByteArray(100, 'x'), Outcome::Taken, "png"},
        {"PNG without its end chunk's check value", png.left(png.size() - 4), Outcome::Taken, "png"},
        {"whole GIF", gif, Outcome::Taken, "gif", QString(), QSize(300, 400)},
        {"GIF with bytes after its end", gif + QByteArray(300, '\0'), Outcome::Taken, "gif"},
        {"GIF without its closing byte", gif.left(gif.size() - 1), Outcome::Taken, "gif"},
        {"whole animated GIF", animated, Outcome::Taken, "gif", QString(), QSize(300, 400)},
        {"animated GIF cut in its last frame: the first frame is whole", animated.left(animated.size() - 100),
         Outcome::Taken, "gif"},
        {"GIF of a frame on a larger screen", gifBytes(QSize(16, 16), 1, QSize(320, 200)), Outcome::Taken, "gif",
         QString(), QSize(320, 200)},
        {"whole BMP", bmp, Outcome::Taken, "bmp", QString(), QSize(300, 400)},
        {"BMP with bytes after its end", bmp + QByteArray(64, '\0'), Outcome::Taken, "bmp"},
        {"whole PNG holding texts, the time and chunks of its own", pngWithChunksNotUsed, Outcome::Taken, "png",
         QString(), QSize(5, 4)},
        {"PNG holding texts without its end chunk's check value", pngWithChunksNotUsed.left(pngWithChunksNotUsed.size() - 4),
         Outcome::Taken, "png", QString(), QSize(5, 4)},
        {"1 x 1 PNG of zTXt chunks", pngWithCompressedTexts("zTXt", 4, 1'000'000), Outcome::Taken, "png", QString(),
         QSize(1, 1)},
        {"1-bit palette PNG with a transparent colour", palettePngWithTransparency(QSize(300, 400)), Outcome::Taken,
         "png", QString(), QSize(300, 400)},
        {"whole JPEG with comments before its frame", jpegPaddedTo(jpeg, jpeg.size() + 200'000), Outcome::Taken,
         "jpeg"},
        {"whole JPEG with comment segments after its end", jpeg + jpegComments(70'000), Outcome::Taken, "jpeg"},
        // Coded arithmetically: a picture of one colour takes a few bytes,
        // far less than a bit a block.
        {"arithmetically coded JPEG cut in half", arithmetic.left(arithmetic.size() / 2), Outcome::CutShort, "jpeg"},
        {"arithmetically coded JPEG cut just after its scan starts",
         arithmetic.left(jpegScanDataStart(arithmetic) + 10), Outcome::CutShort, "jpeg"},
        {"arithmetically coded progressive JPEG cut in half",
         arithmeticProgressive.left(arithmeticProgressive.size() / 2), Outcome::CutShort, "jpeg"},
        // Kinds of picture the program does not read, whole or not.
        {"whole PPM", ppm, Outcome::Refused, "ppm", pictureKindNotReadReason("ppm")},
        {"whole PGM", pgm, Outcome::Refused, "pgm", pictureKindNotReadReason("pgm")},
        {"whole PBM", pbm, Outcome::Refused, "pbm", pictureKindNotReadReason("pbm")},
        {"whole XBM", xbm, Outcome::Refused, "xbm", pictureKindNotReadReason("xbm")},
        {"whole XPM", xpm, Outcome::Refused, "xpm", pictureKindNotReadReason("xpm")},
        {"whole ICO", ico, Outcome::Refused, "ico", pictureKindNotReadReason("ico")},
        // (Qt's writer of cursors writes an icon.)
        {"whole CUR as Qt writes it", cur, Outcome::Refused, "ico", pictureKindNotReadReason("ico")},
        {"whole CUR", cursor, Outcome::Refused, "cur", pictureKindNotReadReason("cur")},
        {"ICO holding a whole PNG", icoHolding(noisyPictureBytes("png", QSize(16, 16))), Outcome::Refused, "ico",
         pictureKindNotReadReason("ico")},
        {"74-byte ICO holding a PNG whose text chunk claims 1.7 GB", icoHoldingPngClaimingLongText(), Outcome::Refused,
         "ico", pictureKindNotReadReason("ico")},
        {"PPM cut in half", ppm.left(ppm.size() / 2), Outcome::Refused, "ppm", pictureKindNotReadReason("ppm")},
        {"XBM cut in half", xbm.left(xbm.size() / 2), Outcome::Refused, "xbm", pictureKindNotReadReason("xbm")},
        {"ICO cut in half", ico.left(ico.size() / 2), Outcome::Refused, "ico", pictureKindNotReadReason("ico")},
        // The BMP reader reads no PNG or JPEG held in a BMP.
        {"BMP holding a PNG", bmpHolding(noisyPictureBytes("png", QSize(16, 16)), 5), Outcome::Refused, "bmp",
         kUnreadable},
        {"BMP holding a JPEG", bmpHolding(noisyPictureBytes("jpeg", QSize(16, 16)), 4), Outcome::Refused, "bmp",
         kUnreadable},
        {"JPEG cut inside its headers", jpeg.left(20), Outcome::CutShort, "jpeg"},
        {"JPEG cut before its scan", jpeg.left(scan - 1), Outcome::CutShort, "jpeg"},
        {"JPEG cut just after its scan starts", jpeg.left(scan + 10), Outcome::CutShort, "jpeg"},
        {"JPEG cut to 3,000 bytes", jpeg.left(3000), Outcome::CutShort, "jpeg"},
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2), Outcome::CutShort, "jpeg"},
        {"JPEG one byte short of its end", jpeg.left(jpeg.size() - 1), Outcome::CutShort, "jpeg"},
        {"progressive JPEG cut just after its first scan starts", progressive.left(progressiveScan + 10),
         Outcome::CutShort, "jpeg"},
        {"progressive JPEG cut in half", progressive.left(progressive.size() / 2), Outcome::CutShort, "jpeg"},
        {"progressive JPEG one byte short of its end", progressive.left(progressive.size() - 1), Outcome::CutShort,
         "jpeg"},
        {"PNG cut inside its header", png.left(20), Outcome::CutShort, "png"},
        {"PNG cut to 3,000 bytes", png.left(3000), Outcome::CutShort, "png"},
        {"PNG cut in half", png.left(png.size() / 2), Outcome::CutShort, "png"},
        {"PNG without its end chunk", png.left(png.size() - 12), Outcome::CutShort, "png"},
        {"GIF cut inside its header", gif.left(20), Outcome::CutShort, "gif"},
        {"GIF cut after its colour table", gif.left(800), Outcome::CutShort, "gif"},
        {"GIF cut to 3,000 bytes", gif.left(3000), Outcome::CutShort, "gif"},
        {"GIF cut in half", gif.left(gif.size() / 2), Outcome::CutShort, "gif"},
        {"GIF one byte short of its frame's end", gif.left(gif.size() - 2), Outcome::CutShort, "gif"},
        {"animated GIF cut in its first frame", animated.left(3000), Outcome::CutShort, "gif"},
        {"animated GIF cut in half of its first frame", animated.left(gif.size() / 2), Outcome::CutShort, "gif"},
        {"BMP cut inside its header", bmp.left(30), Outcome::CutShort, "bmp"},
        {"BMP cut in half", bmp.left(bmp.size() / 2), Outcome::CutShort, "bmp"},
        {"BMP one byte short of its end", bmp.left(bmp.size() - 1), Outcome::CutShort, "bmp"},
        {"short PNG whose text chunk claims 1.7 GB", pngClaimingLongText(), Outcome::CutShort, "png"},
        {"PNG ending in a text chunk without its check value",
         png.left(png.size() - 12) + pngTextChunk("zTXt", 1000).chopped(4), Outcome::CutShort, "png"},
        {"PNG of texts cut in its image data", pngWithChunksNotUsed.left(pngWithChunksNotUsed.indexOf("IDAT") + 10),
         Outcome::CutShort, "png"},
        // A frame that claims more than the coded data after it can hold,
        // however many comments come before them or after the cut.
        {"progressive JPEG claiming 4000 x 4000 cut into its first scan, 40 KB of comments before it",
         jpegCutAndPadded(smallProgressive, QSize(4000, 4000), 40, 40'000), Outcome::CutShort, "jpeg"},
        {"progressive JPEG claiming 4000 x 4000 cut into its first scan, 40 KB of comments after the cut",
         jpegCutAndPadded(smallProgressive, QSize(4000, 4000), 40, 0, 40'000), Outcome::CutShort, "jpeg"},
        {"JPEG claiming 4000 x 4000 cut into its first scan, 40 KB of comments after the cut",
         jpegCutAndPadded(smallJpeg, QSize(4000, 4000), 40, 0, 40'000), Outcome::CutShort, "jpeg"},
        {"progressive JPEG cut in half, 20 KB of comments after the cut",
         progressive.left(progressive.size() / 2) + jpegComments(20'000), Outcome::CutShort, "jpeg"},
        {"JPEG whose frame claims 14000 x 14000", jpegClaiming(smallJpeg, QSize(14000, 14000)), Outcome::CutShort,
         "jpeg"},
        {"progressive JPEG whose frame claims 14000 x 14000",
         jpegClaiming(noisyPictureBytes("jpeg", QSize(64, 64), true), QSize(14000, 14000)), Outcome::CutShort,
         "jpeg"},
        {"JPEG whose frame claims 16320 x 12240, the largest", jpegClaiming(smallJpeg, QSize(16320, 12240)),
         Outcome::CutShort, "jpeg"},
        {"BMP whose header claims 14000 x 14000", bmpClaiming(bmp, QSize(14000, 14000)), Outcome::CutShort, "bmp"},
        {"PNG whose header claims 14000 x 14000", pngClaiming(QSize(14000, 14000)), Outcome::CutShort, "png"},
        {"JPEG whose frame claims 200.02 megapixels", jpegClaiming(smallJpeg, overLimit), Outcome::TooLarge, "jpeg",
         tooLargePictureReason(overLimit)},
        {"BMP whose header claims 200.02 megapixels", bmpClaiming(bmp, overLimit), Outcome::TooLarge, "bmp",
         tooLargePictureReason(overLimit)},
        {"PNG whose header claims 200.02 megapixels", pngClaiming(overLimit), Outcome::TooLarge, "png",
         tooLargePictureReason(overLimit)},
        {"PNG of 16 bits a colour whose header claims 100.01 megapixels", pngClaiming(QSize(10001, 10000), 16),
         Outcome::TooLarge, "png", tooLargePictureReason(QSize(10001, 10000), 8)},
        {"text", QByteArray("NIS;Nama\n1;Ani\n"), Outcome::Refused, "", unknownPictureKindReason()},
        {"empty", QByteArray(), Outcome::Refused, "", unknownPictureKindReason()},
        {"JPEG of 300 scans", jpegOfManyScans(QSize(64, 64), 300), Outcome::Refused, "jpeg", tooManyJpegScansReason()},
        {"PNG whose image data run on past its rows", pngWithDataPastRows(QSize(64, 64), 16 << 20), Outcome::Refused,
         "png", tooMuchPngDataReason()},
        {"interlaced PNG of 16 bits a colour", interlacedPng16(QSize(61, 37)), Outcome::Taken, "png", QString(),
         QSize(61, 37)},
    };
    for (PictureKindSample& k : pictureKindSamples())
        cases.emplace_back(k.name, std::move(k.bytes), Outcome::Refused, k.format, pictureKindNotReadReason(k.format));
    for (const ArithmeticJpeg& a : kArithmeticJpegs)
        cases.emplace_back(a.name, dataPicture(a.name), Outcome::Taken, "jpeg", QString(), a.size);
    return cases;
}

const std::vector<PictureCase>& pictureCases()
{
    static const std::vector<PictureCase> cases = makePictureCases();
    return cases;
}

void expectOutcome(const PictureCase& c, const DecodedPicture& decoded)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoded.format, c.format);
    switch (c.outcome) {
    case Outcome::Taken:
        EXPECT_FALSE(decoded.image.isNull());
        EXPECT_TRUE(decoded.reason.isEmpty()) << decoded.reason.toStdString();
        if (c.size.isValid()) {
            EXPECT_EQ(decoded.image.size(), c.size);
        }
        return;
    case Outcome::CutShort:
        EXPECT_EQ(decoded.reason.toStdString(), cutShortPictureReason().toStdString());
        break;
    case Outcome::TooLarge:
    case Outcome::Refused:
        EXPECT_EQ(decoded.reason.toStdString(), c.reason.toStdString());
        break;
    }
    EXPECT_TRUE(decoded.image.isNull());
}

DecodedPicture decodeBytes(const QByteArray& bytes, const PictureReading& how = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeWholePicture(&buffer, how);
}

} // namespace

TEST(PictureFile, PicturesInMemoryAreTakenOnlyWhole)
{
    for (const PictureCase& c : pictureCases())
        expectOutcome(c, decodeBytes(c.bytes));
}

TEST(PictureFile, PictureFilesAreTakenOnlyWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PictureReading upright;
    upright.upright = true;
    for (const PictureCase& c : pictureCases()) {
        const QString path = dir.filePath(QStringLiteral("picture"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();
        expectOutcome(c, readPictureFile(path, upright));
    }
}

// Every kind of picture the program reads has a whole case and one cut
// short above; every other kind the installed image readers read is
// refused by its kind above: a reader added to the machine is checked here
// before it could be trusted.
TEST(PictureFile, EveryInstalledReaderIsCheckedOrRefusedByItsKind)
{
    std::set<QByteArray> taken, cutShort, refusedByKind;
    for (const PictureCase& c : pictureCases()) {
        if (c.outcome == Outcome::Taken)
            taken.insert(c.format);
        else if (c.outcome == Outcome::CutShort)
            cutShort.insert(c.format);
        else if (c.reason == pictureKindNotReadReason(c.format))
            refusedByKind.insert(c.format);
    }
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    for (const char* kind : kPictureKindsRead) {
        EXPECT_TRUE(installed.contains(kind)) << kind;
        EXPECT_TRUE(taken.count(kind)) << "no whole " << kind << " is read above";
        EXPECT_TRUE(cutShort.count(kind)) << "no " << kind << " cut short is read above";
    }
    for (QByteArray format : installed) {
        if (format == "jpg")
            format = "jpeg";
        if (format == "tif")
            format = "tiff";
        if (format == "svgz")
            format = "svg";
        if (std::find(std::begin(kPictureKindsRead), std::end(kPictureKindsRead), format) != std::end(kPictureKindsRead))
            continue;
        EXPECT_TRUE(refusedByKind.count(format)) << format.constData() << " is not refused by its kind above";
        EXPECT_FALSE(taken.count(format)) << format.constData();
    }
}

// Of a PNG the decoder gets no chunk the program does not use: no texts
// (tEXt, zTXt, iTXt, before or after the image data) come with the
// picture, and the chunks that change it (tRNS here) still do.
TEST(PictureFile, APngsTextsAndOtherChunksNotUsedAreNeverDecoded)
{
    const QByteArray red("\xff\0\0", 3);
    const struct {
        const char* name;
        QByteArray bytes;
        QRgb pixel; // at (0, 0)
    } cases[] = {
        {"zTXt", pngWithCompressedTexts("zTXt", 3, 2'000'000), qRgb(255, 0, 0)},
        {"iTXt", pngWithCompressedTexts("iTXt", 3, 2'000'000), qRgb(255, 0, 0)},
        {"tEXt before and after the image data",
         pngOf(QSize(1, 1), 8, 2, red, pngTextChunk("tEXt", 5000), pngTextChunk("tEXt", 70)), qRgb(255, 0, 0)},
        {"texts after the image data, no check value of the end chunk",
         pngOf(QSize(1, 1), 8, 2, red, QByteArray(), pngTextChunk("zTXt", 5000) + pngTextChunk("iTXt", 50)).chopped(4),
         qRgb(255, 0, 0)},
        {"1-bit palette with a transparent colour, texts", palettePngWithTransparency(QSize(8, 2)).insert(33, pngTextChunk("tEXt", 10)),
         qRgba(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture decoded = decodeBytes(c.bytes);
        ASSERT_FALSE(decoded.image.isNull()) << decoded.reason.toStdString();
        EXPECT_TRUE(decoded.image.textKeys().isEmpty()) << decoded.image.textKeys().join(u',').toStdString();
        EXPECT_EQ(decoded.image.pixel(0, 0), c.pixel);
        // Qt's own reader takes the texts: the fixture holds them.
        EXPECT_FALSE(QImage::fromData(c.bytes).textKeys().isEmpty());
    }
}

// A JPEG whose frame claims more pixels than the coded data after its first
// scan's header can hold is refused before it is decoded, however many
// bytes of comments come before them: it takes no share of the budget.
TEST(PictureFile, AJpegCutShortIsRefusedBeforeDecodingWhateverPaddingComesBeforeItsScan)
{
    const QByteArray progressive = noisyPictureBytes("jpeg", QSize(64, 64), true);
    for (const int padding : {0, 40'000, 400'000}) {
        SCOPED_TRACE(padding);
        PixelBudget budget(qint64(512) * 1024 * 1024);
        PictureReading reading;
        reading.budget = &budget;
        const DecodedPicture decoded = decodeBytes(jpegCutAndPadded(progressive, QSize(4000, 4000), 40, padding), reading);
        EXPECT_EQ(decoded.reason, cutShortPictureReason());
        EXPECT_EQ(budget.peak(), 0);
    }
}

// A BMP or PNG whose header claims more pixels than its file can hold is
// refused as cut short before its picture is made room for (no share of the
// budget is taken); a whole one, also one that deflate packs as tightly as
// it can, is read.
TEST(PictureFile, ABmpOrPngClaimingMoreThanItsFileHoldsIsRefusedBeforeDecoding)
{
    QImage white(4000, 3000, QImage::Format_Mono);
    white.fill(1);
    QByteArray whitePng;
    QBuffer buffer(&whitePng);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(white.save(&buffer, "PNG", 0));
    const struct {
        const char* name;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"BMP claiming 14,000 x 14,000", bmpClaiming(noisyPictureBytes("bmp", QSize(32, 32)), QSize(14000, 14000)), false},
        {"BMP claiming 4,000 x 3,000", bmpClaiming(noisyPictureBytes("bmp", QSize(32, 32)), QSize(4000, 3000)), false},
        {"whole BMP", noisyPictureBytes("bmp", QSize(333, 77)), true},
        {"PNG claiming 14,000 x 14,000", pngClaiming(QSize(14000, 14000)), false},
        {"PNG of 16 bits claiming 5,000 x 5,000", pngClaiming(QSize(5000, 5000), 16), false},
        {"whole PNG", noisyPictureBytes("png", QSize(333, 77)), true},
        {"whole PNG of one colour, packed tightly", whitePng, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBudget budget(qint64(512) * 1024 * 1024);
        PictureReading reading;
        reading.budget = &budget;
        const DecodedPicture decoded = decodeBytes(c.bytes, reading);
        if (c.whole) {
            EXPECT_FALSE(decoded.image.isNull()) << qPrintable(decoded.reason);
        } else {
            EXPECT_EQ(decoded.reason, cutShortPictureReason());
            EXPECT_EQ(budget.peak(), 0);
        }
    }
}

// The fixture has the shape the fuzzing found.
TEST(PictureFile, TheFuzzFindingIsA334BytePngWhoseTextChunkClaims17Gb)
{
    const QByteArray png = pngClaimingLongText();
    EXPECT_EQ(png.size(), 334);
    const qsizetype text = png.indexOf("tEXt");
    ASSERT_GT(text, png.indexOf("IDAT"));
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + text - 4), 0x6a000000u);
    EXPECT_TRUE(QImage::fromData(png.left(text - 4) + pngChunk("IEND", QByteArray())).size() == QSize(6, 6));
}

TEST(PictureFile, ALargePhotoIsDecodedWhole)
{
    const QByteArray jpeg = largePhotoBytes();
    ASSERT_FALSE(jpeg.isEmpty());
    PixelBudget budget(qint64(512) * 1024 * 1024);
    PictureReading reading;
    reading.upright = true;
    reading.budget = &budget;
    DecodedPicture decoded = decodeBytes(jpeg, reading);
    ASSERT_FALSE(decoded.image.isNull()) << decoded.reason.toStdString();
    EXPECT_EQ(decoded.image.size(), QSize(8256, 5504));
    const QRgb centre = decoded.image.pixel(8256 / 2, 5504 / 2);
    EXPECT_GT(qRed(centre), 240);
    EXPECT_LT(qGreen(centre), 16);
    // The decoded pixels hold their share of the budget while they are held.
    EXPECT_EQ(decoded.share.bytes(), qint64(8256) * 5504 * 4);
    EXPECT_EQ(budget.taken(), decoded.share.bytes());
    decoded = DecodedPicture();
    EXPECT_EQ(budget.taken(), 0);
}

// A phone's portrait, stored on its side with the tag that turns it, is read
// as it stands, unless told otherwise; read reduced, it still covers the
// size asked for as it stands (the decoder reduces it before it is turned).
TEST(PictureFile, APhonePortraitIsReadUprightAndReducedAsItStands)
{
    const QColor top(220, 20, 20), bottom(20, 20, 220);
    const struct {
        const char* name;
        int orientation;
        bool upright;
        QSize atLeast;
        QSize size;
    } cases[] = {
        {"turned a quarter clockwise", 6, true, QSize(), QSize(400, 1600)},
        {"turned a quarter anticlockwise", 8, true, QSize(), QSize(400, 1600)},
        {"stored upright", 1, true, QSize(), QSize(400, 1600)},
        // Covering 400 x 50 as it stands asks for the whole width: not
        // reduced at all, where 100 x 400 would be a quarter of it.
        {"reduced, clockwise", 6, true, QSize(400, 50), QSize(400, 1600)},
        {"reduced, anticlockwise", 8, true, QSize(400, 50), QSize(400, 1600)},
        {"reduced by four", 6, true, QSize(50, 400), QSize(100, 400)},
        {"as it is stored", 6, false, QSize(), QSize(1600, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = phonePortraitJpeg(QSize(400, 1600), top, bottom, c.orientation);
        ASSERT_FALSE(jpeg.isEmpty());
        PictureReading reading;
        reading.upright = c.upright;
        reading.atLeast = c.atLeast;
        // A reading as every print, window and designer asks for it.
        const DecodedPicture decoded =
            c.upright && !c.atLeast.isValid() ? decodeBytes(jpeg) : decodeBytes(jpeg, reading);
        ASSERT_FALSE(decoded.image.isNull()) << decoded.reason.toStdString();
        EXPECT_EQ(decoded.image.size(), c.size);
        if (!c.upright)
            continue;
        const QImage& image = decoded.image;
        EXPECT_LT(std::abs(image.pixelColor(image.width() / 2, image.height() / 4).red() - top.red()), 40);
        EXPECT_LT(std::abs(image.pixelColor(image.width() / 2, image.height() * 3 / 4).blue() - bottom.blue()), 40);
        EXPECT_LT(image.pixelColor(image.width() / 2, image.height() * 3 / 4).red(), 60);
    }
}

// A PNG whose EXIF data (its eXIf chunk, before the image data) hold an
// orientation is turned as a JPEG of that tag is: for every orientation the
// PNG stands as Qt's JPEG reader stands the same pixels, read whole and
// reduced. Data the program cannot use turn nothing.
TEST(PictureFile, APngIsTurnedAsItsExifOrientationSays)
{
    // Blocks of flat colour, none of them where a turn or a mirror puts
    // another, so the JPEG's blurring changes no sample.
    QImage stored(480, 240, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::black, Qt::white};
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixelColor(x, y, colours[(y / 120) * 4 + x / 120]);
    const auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(95);
        EXPECT_TRUE(writer.write(stored));
        return bytes;
    };
    const QByteArray png = encoded("png");
    const QByteArray jpeg = encoded("jpeg");
    const auto sameColour = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48
            && std::abs(a.blue() - b.blue()) < 48;
    };
    for (const bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            for (const QSize atLeast : {QSize(), QSize(60, 120)}) {
                SCOPED_TRACE(testing::Message() << "orientation " << orientation << (bigEndian ? ", big" : ", little")
                                                << "-endian, at least " << atLeast.width() << " x "
                                                << atLeast.height());
                PictureReading reading;
                reading.atLeast = atLeast;
                const DecodedPicture fromJpeg = decodeBytes(jpegWithOrientation(jpeg, orientation), reading);
                const DecodedPicture fromPng = decodeBytes(pngWithOrientation(png, orientation, bigEndian), reading);
                ASSERT_FALSE(fromPng.image.isNull()) << fromPng.reason.toStdString();
                ASSERT_EQ(fromPng.image.size(), fromJpeg.image.size());
                const QImage& a = fromPng.image;
                const QImage& b = fromJpeg.image;
                for (int y = a.height() / 8; y < a.height(); y += a.height() / 4)
                    for (int x = a.width() / 8; x < a.width(); x += a.width() / 4)
                        EXPECT_TRUE(sameColour(a.pixelColor(x, y), b.pixelColor(x, y))) << x << ", " << y;
            }
        }
    }
    const struct {
        const char* name;
        QByteArray bytes;
        bool upright;
        QSize size;
    } cases[] = {
        {"read as it is stored", pngWithOrientation(png, 6), false, QSize(480, 240)},
        {"EXIF data after the image data", pngWithOrientation(png, 6, false, true), true, QSize(480, 240)},
        {"no orientation 9", pngWithOrientation(png, 9), true, QSize(480, 240)},
        {"EXIF data cut short", [&] {
             QByteArray bytes = pngWithOrientation(png, 6);
             qToBigEndian<quint32>(12, bytes.data() + 33); // the length: the entry cut off
             // (a chunk passed over has its check value not read)
             return bytes.left(33 + 8 + 12) + QByteArray(4, '\0') + bytes.mid(33 + 8 + 26 + 4);
         }(),
         true, QSize(480, 240)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureReading reading;
        reading.upright = c.upright;
        const DecodedPicture decoded = decodeBytes(c.bytes, reading);
        ASSERT_FALSE(decoded.image.isNull()) << decoded.reason.toStdString();
        EXPECT_EQ(decoded.image.size(), c.size);
        EXPECT_EQ(decoded.image.pixelColor(10, 10), QColor(Qt::red));
    }
}

TEST(PictureFile, ThePictureMessagesNameTheFileTheReasonAndTheSize)
{
    EXPECT_EQ(unreadablePictureText(QStringLiteral("/tmp/foto/1.jpg"), cutShortPictureReason()),
              QStringLiteral("File \"/tmp/foto/1.jpg\" bukan gambar yang dapat dibuka.\n")
                  + cutShortPictureReason());
    const struct {
        QSize size;
        int bytesPerPixel;
        const char* text;
    } cases[] = {
        {QSize(20000, 15000), 4,
         "Gambar terlalu besar: 20000 x 15000 piksel (300 megapiksel); yang dapat dibaca paling besar 200 megapiksel."},
        {QSize(20000, 10001), 4,
         "Gambar terlalu besar: 20000 x 10001 piksel (200,02 megapiksel); yang dapat dibaca paling besar 200 "
         "megapiksel."},
        {QSize(200000001, 1), 4,
         "Gambar terlalu besar: 200000001 x 1 piksel (200,01 megapiksel); yang dapat dibaca paling besar 200 "
         "megapiksel."},
        {QSize(16384, 16384), 4,
         "Gambar terlalu besar: 16384 x 16384 piksel (268,44 megapiksel); yang dapat dibaca paling besar 200 "
         "megapiksel."},
        {QSize(10001, 10000), 8,
         "Gambar terlalu besar: 10001 x 10000 piksel (100,01 megapiksel); yang dapat dibaca paling besar 100 "
         "megapiksel untuk gambar 16 bit per warna."},
        {QSize(12000, 9000), 8,
         "Gambar terlalu besar: 12000 x 9000 piksel (108 megapiksel); yang dapat dibaca paling besar 100 megapiksel "
         "untuk gambar 16 bit per warna."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tooLargePictureReason(c.size, c.bytesPerPixel), QString::fromLatin1(c.text));
}

TEST(PictureFile, AFileThatCannotBeOpenedGivesTheFileSystemsReason)
{
    QTemporaryDir dir;
    const DecodedPicture decoded = readPictureFile(dir.filePath(QStringLiteral("tidak-ada.jpg")));
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_EQ(decoded.reason, QStringLiteral("No such file or directory"));
}

// A picture decoded within a budget takes what decoding holds of it: its
// pixels, twice when it is turned upright, and of a JPEG in several scans
// the coefficients its decoder keeps (128 bytes an 8 x 8 block of each
// component, the colour components at half size in each direction here); a
// picture whose size its reader tells only by decoding it takes the whole
// budget.
TEST(PictureFile, ADecodedPictureTakesWhatDecodingItHoldsOfTheBudget)
{
    const QByteArray jpeg = noisyPictureBytes("jpeg");
    const qint64 pixels = 300 * 400 * 4;
    const qint64 coefficients = (38 * 50 + 2 * 19 * 25) * 128;
    const struct {
        const char* name;
        QByteArray bytes;
        bool upright;
        qint64 share;
        QSize size;
    } cases[] = {
        {"JPEG", jpeg, true, pixels, QSize(300, 400)},
        {"progressive JPEG", noisyPictureBytes("jpeg", QSize(300, 400), true), true, pixels + coefficients,
         QSize(300, 400)},
        {"JPEG to be turned, turned", jpegWithOrientation(jpeg, 6), true, 2 * pixels, QSize(400, 300)},
        {"JPEG to be turned, as it is", jpegWithOrientation(jpeg, 6), false, pixels, QSize(300, 400)},
        {"PNG", noisyPictureBytes("png"), true, pixels, QSize(300, 400)},
        {"PNG to be turned, turned", pngWithOrientation(noisyPictureBytes("png"), 8), true, 2 * pixels,
         QSize(400, 300)},
        {"1-bit palette PNG: 40 bytes a line", palettePngWithTransparency(QSize(300, 400)), true, 40 * 400,
         QSize(300, 400)},
        {"8-bit palette PNG: 300 bytes a line", palettePngWithTransparency(QSize(300, 400), 8), true, 300 * 400,
         QSize(300, 400)},
        {"GIF", gifBytes(), true, 100'000'000, QSize(300, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBudget budget(100'000'000);
        PictureReading reading;
        reading.upright = c.upright;
        reading.budget = &budget;
        DecodedPicture decoded = decodeBytes(c.bytes, reading);
        EXPECT_EQ(decoded.image.size(), c.size);
        EXPECT_EQ(decoded.share.bytes(), c.share);
        EXPECT_EQ(budget.taken(), c.share);
        decoded = DecodedPicture();
        EXPECT_EQ(budget.taken(), 0);
    }
}

// A picture read reduced: a JPEG is decoded at the reduced size directly and
// takes that (a progressive one also its coefficients at its own size); a
// picture of another kind is decoded whole and then scaled,
// and takes both. A one-bit picture is reduced only when not told to keep it.
TEST(PictureFile, AReducedPictureTakesWhatDecodingItHoldsOfTheBudget)
{
    QImage oneBit(300, 400, QImage::Format_Mono);
    oneBit.fill(1);
    QByteArray oneBitPng;
    QBuffer buf(&oneBitPng);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(oneBit.save(&buf, "PNG"));
    // 16 bits a colour with transparency, decoded at 8 bytes a pixel.
    QImage deep(300, 400, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(65535, 20000, 0, 40000));
    QByteArray deepPng;
    QBuffer deepBuf(&deepPng);
    deepBuf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(deep.save(&deepBuf, "PNG"));
    ASSERT_EQ(pngBitDepth(deepPng), 16);
    const qint64 whole = 300 * 400 * 4;
    const qint64 reduced = 150 * 200 * 4;
    const struct {
        const char* name;
        QByteArray bytes;
        bool keepOneBit;
        qint64 share;
        QSize size;
        int depth;
    } cases[] = {
        {"JPEG", noisyPictureBytes("jpeg"), false, reduced, QSize(150, 200), 32},
        {"PNG", noisyPictureBytes("png"), false, whole + reduced, QSize(150, 200), 32},
        // one bit a pixel, each line rounded up to 32 bits; the reduced copy at 32 bits
        {"one-bit PNG", oneBitPng, false, 40 * 400 + reduced, QSize(150, 200), 32},
        {"one-bit PNG, kept", oneBitPng, true, 40 * 400, QSize(300, 400), 1},
        // reduced a line at a time: the whole at 64 bits and the reduced copy at 32
        {"16-bit PNG", deepPng, false, 2 * whole + reduced, QSize(150, 200), 32},
        {"JPEG, one-bit kept", noisyPictureBytes("jpeg"), true, reduced, QSize(150, 200), 32},
        // its decoder holds the coefficients of the picture at its own size
        {"progressive JPEG", noisyPictureBytes("jpeg", QSize(300, 400), true), false,
         reduced + (38 * 50 + 2 * 19 * 25) * 128, QSize(150, 200), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBudget budget(100'000'000);
        PictureReading reading;
        reading.atLeast = QSize(100, 100);
        reading.keepOneBit = c.keepOneBit;
        reading.budget = &budget;
        DecodedPicture decoded = decodeBytes(c.bytes, reading);
        EXPECT_EQ(decoded.image.size(), c.size);
        EXPECT_EQ(decoded.image.depth(), c.depth);
        EXPECT_EQ(decoded.share.bytes(), c.share);
        // What it holds in the end is within its share.
        EXPECT_LE(decoded.image.sizeInBytes(), decoded.share.bytes());
    }
}

// A JPEG coded arithmetically, however few bytes its picture takes, is read
// wherever a picture is read: as a photo (upright, within the photo
// import's budget) and as a picture shown (the wallpaper, a card picture),
// reduced.
TEST(PictureFile, AnArithmeticallyCodedJpegIsReadAsAnyPicture)
{
    for (const ArithmeticJpeg& a : kArithmeticJpegs) {
        SCOPED_TRACE(a.name);
        const QByteArray bytes = dataPicture(a.name);
        ASSERT_FALSE(bytes.isEmpty());
        PixelBudget budget(qint64(768) * 1024 * 1024);
        PictureReading photo;
        photo.upright = true;
        photo.budget = &budget;
        const DecodedPicture decoded = decodeBytes(bytes, photo);
        ASSERT_EQ(decoded.image.size(), a.size) << decoded.reason.toStdString();
        // Every picture is pale: no grey filled in for data that ran out.
        EXPECT_GE(qGray(decoded.image.pixel(a.size.width() / 2, a.size.height() / 2)), 170);
        EXPECT_GE(decoded.share.bytes(), decoded.image.sizeInBytes());
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const DecodedPicture shown = decodeShownPicture(&buffer, QSize(400, 300));
        ASSERT_FALSE(shown.image.isNull()) << shown.reason.toStdString();
        EXPECT_LE(shown.image.width(), 400);
        EXPECT_LE(shown.image.height(), 300);
        EXPECT_GE(qGray(shown.image.pixel(shown.image.width() / 2, shown.image.height() / 2)), 170);
    }
}

// The kind of a picture is told by its content, by the program's own table,
// never by Qt's readers; a kind not read is refused by its own name
// whatever the file is called (a TGA named .jpg, which Qt's icon reader
// takes for a cursor, is a TGA), and a kind not known is said to be not
// known, never named as another.
TEST(PictureFile, AKindNotReadIsRefusedByItsOwnName)
{
    const QString notRead =
        QStringLiteral("Jenis gambar %1 tidak dapat dibaca; yang dapat dibaca hanya JPEG, PNG, GIF dan BMP.");
    const QString unknown =
        QStringLiteral("Jenis gambar ini tidak dikenal; yang dapat dibaca hanya JPEG, PNG, GIF dan BMP.");
    const auto ftyp = [](const QByteArray& brands) {
        QByteArray box(4, '\0');
        qToBigEndian<quint32>(quint32(brands.size() + 8), box.data());
        return box + "ftyp" + brands;
    };
    QByteArray noise(600, '\0');
    QRandomGenerator random(7);
    for (char& c : noise)
        c = char(random.bounded(256));
    noise[1] = '\x7f';
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    std::vector<Case> cases = {
        {"PPM", noisyPictureBytes("ppm", QSize(8, 8)), notRead.arg(QStringLiteral("PPM"))},
        {"PGM", noisyPictureBytes("pgm", QSize(8, 8)), notRead.arg(QStringLiteral("PGM"))},
        {"PBM", noisyPictureBytes("pbm", QSize(8, 8)), notRead.arg(QStringLiteral("PBM"))},
        {"XBM", noisyPictureBytes("xbm", QSize(8, 8)), notRead.arg(QStringLiteral("XBM"))},
        {"XPM", noisyPictureBytes("xpm", QSize(8, 8)), notRead.arg(QStringLiteral("XPM"))},
        {"ICO", noisyPictureBytes("ico", QSize(16, 16)), notRead.arg(QStringLiteral("ICO"))},
        {"CUR", icoHolding(noisyPictureBytes("png", QSize(16, 16))).replace(2, 1, "\x02"), notRead.arg(QStringLiteral("CUR"))},
        {"text", QByteArray("NIS;Nama\n1;Ani\n"), unknown},
        {"empty", QByteArray(), unknown},
        {"noise", noise, unknown},
        {"MP4 video", ftyp(QByteArray("isom\0\0\2\0isomiso2mp41", 20)) + QByteArray(40, '\0'), unknown},
        {"gzip", QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + QByteArray(20, '\x55'), unknown},
        {"XML that is no SVG", QByteArray("<?xml version=\"1.0\"?>\n<workbook><sheet/></workbook>\n"), unknown},
        {"icon header of no pictures", QByteArray("\0\0\1\0\0\0", 6) + QByteArray(16, '\0'), unknown},
        {"TGA header of a colour map type 2", tgaBytes().replace(1, 1, "\x02"), unknown},
        {"the first two bytes of a PNG", QByteArray("\x89P"), unknown},
    };
    for (PictureKindSample& k : pictureKindSamples())
        cases.push_back({k.name, std::move(k.bytes), notRead.arg(QString::fromLatin1(k.name))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture decoded = decodeBytes(c.bytes);
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(decoded.reason.toStdString(), c.reason.toStdString());
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("foto.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(tgaBytes()), tgaBytes().size());
    file.close();
    const DecodedPicture tga = readPictureFile(path);
    EXPECT_EQ(tga.format, "tga");
    EXPECT_EQ(tga.reason.toStdString(), notRead.arg(QStringLiteral("TGA")).toStdString());
    // Qt's own detection takes the fixture for an icon.
    QImageReader qtReader(path);
    qtReader.setDecideFormatFromContent(true);
    EXPECT_EQ(qtReader.format(), "ico");
}

// A picture that would take time its pixels do not need, or a whole one
// of the same shape: refused with `reason`, before decoding begins when
// `beforeDecoding` (no share of the budget is taken), its source read to
// fewer than `readBelow` bytes when that is given; or taken at `size`.
namespace {

struct TimeTrapCase {
    const char* name;
    QByteArray bytes;
    bool taken;
    QSize size = QSize();
    bool beforeDecoding = false;
    qint64 readBelow = -1;
};

void expectTimeTrapOutcome(const TimeTrapCase& c, const QString& reason)
{
    SCOPED_TRACE(c.name);
    PixelBudget budget(qint64(512) * 1024 * 1024);
    PictureReading reading;
    reading.budget = &budget;
    QBuffer buffer;
    buffer.setData(c.bytes);
    buffer.open(QIODevice::ReadOnly);
    const DecodedPicture decoded = decodeWholePicture(&buffer, reading);
    if (c.taken) {
        EXPECT_EQ(decoded.image.size(), c.size);
        EXPECT_TRUE(decoded.reason.isEmpty()) << decoded.reason.toStdString();
        return;
    }
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_EQ(decoded.reason.toStdString(), reason.toStdString());
    if (c.beforeDecoding) {
        EXPECT_EQ(budget.peak(), 0);
    }
    if (c.readBelow >= 0) {
        EXPECT_LT(buffer.pos(), c.readBelow);
    }
}

} // namespace

// A JPEG of more scans than encoders write is refused: its scans, and the
// blocks of the components each goes over, are counted as they are read
// ahead of the decoder, which is handed nothing more once they pass
// kMostJpegScans scans or kMostJpegScanPasses times the picture's blocks
// (of all its components), so a short one is refused before decoding
// begins and a long one is not read to its end. Progressive JPEGs as
// encoders write them (Qt's writer, libjpeg's ten scans) and ones of as
// many scans and passes as are read are read.
TEST(PictureFile, AJpegOfMoreScansThanEncodersWriteIsRefused)
{
    const QByteArray progressive = noisyPictureBytes("jpeg", QSize(300, 400), true);
    EXPECT_GE(progressive.count(QByteArrayView("\xff\xda")), 6);
    const QByteArray trap = jpegOfManyScans(QSize(512, 512), 10'000);
    const int passes = int(kMostJpegScanPasses);
    // Colour at half size each way: 6 blocks to a group of the three
    // components, the first scan over all of them, then scans of one
    // colour's block a group each (6 to a pass), or of light's 4.
    const QList<QSize> halfColour{QSize(2, 2), QSize(1, 1), QSize(1, 1)};
    // Light at 4 x 2 to each colour's 1 x 1: 10 blocks a group, so 256
    // scans of one colour stay within the passes.
    const QList<QSize> quarterColour{QSize(4, 2), QSize(1, 1), QSize(1, 1)};
    // Scans of 8 KB of coded data, longer than the bytes read ahead of the
    // decoder: the passes are reached as it decodes.
    const QByteArray longScans = jpegOfManyScans(QSize(512, 512), 100, {}, 0, 8192);
    const TimeTrapCase cases[] = {
        {"Qt's progressive JPEG", progressive, true, QSize(300, 400)},
        {"10 scans", jpegOfManyScans(QSize(64, 48), 10), true, QSize(64, 48)},
        {"grey, as many scans as passes are read", jpegOfManyScans(QSize(64, 48), passes), true, QSize(64, 48)},
        {"grey, one scan more", jpegOfManyScans(QSize(64, 48), passes + 1), false, QSize(), true},
        {"grey 8 x 8, one scan more", jpegOfManyScans(QSize(8, 8), passes + 1), false, QSize(), true},
        {"colour at half size, scans of a colour up to the passes",
         jpegOfManyScans(QSize(64, 48), 1 + 6 * (passes - 1), halfColour, 1), true, QSize(64, 48)},
        {"colour at half size, one scan of a colour more",
         jpegOfManyScans(QSize(64, 48), 2 + 6 * (passes - 1), halfColour, 1), false, QSize(), true},
        {"colour at half size, scans of light up to the passes",
         jpegOfManyScans(QSize(64, 48), 1 + 6 * (passes - 1) / 4, halfColour, 0), true, QSize(64, 48)},
        {"colour at half size, one scan of light more",
         jpegOfManyScans(QSize(64, 48), 2 + 6 * (passes - 1) / 4, halfColour, 0), false, QSize(), true},
        {"as many scans as are read", jpegOfManyScans(QSize(64, 48), kMostJpegScans, quarterColour, 2), true,
         QSize(64, 48)},
        {"one scan more", jpegOfManyScans(QSize(64, 48), kMostJpegScans + 1, quarterColour, 2), false, QSize(), true},
        {"100 grey scans of 8 KB", longScans, false, QSize(), false, longScans.size() / 2},
        {"10,000 scans of 512 x 512", trap, false, QSize(), true, trap.size()},
    };
    for (const TimeTrapCase& c : cases)
        expectTimeTrapOutcome(c, tooManyJpegScansReason());
}

// A PNG whose compressed image data run on past what its rows can need is
// refused before the decoder inflates the data past them: the chunk that
// runs past them is not handed over (the file is not read to its end), and
// one image data chunk that does is refused before decoding begins. A PNG
// of rows stored as they are, deflate's worst, is read: interlaced, of 16
// bits a colour, too, and one stored with a flush after every row.
TEST(PictureFile, APngWhoseImageDataRunOnPastItsRowsIsRefused)
{
    const QByteArray oneChunk = pngWithDataPastRows(QSize(64, 64), 16 << 20);
    const QByteArray chunks = pngWithDataPastRows(QSize(64, 64), 16 << 20, 8192);
    const TimeTrapCase cases[] = {
        {"16 MB of zeros past the rows, one chunk", oneChunk, false, QSize(), true, oneChunk.size() / 2},
        {"16 MB of zeros past the rows, chunks of 8 KB", chunks, false, QSize(), false, chunks.size() / 2},
        {"nothing past the rows, chunks of 8 KB", pngWithDataPastRows(QSize(64, 64), 0, 8192), true, QSize(64, 64)},
        {"interlaced, 16 bits, 1 x 1", interlacedPng16(QSize(1, 1)), true, QSize(1, 1)},
        {"interlaced, 16 bits, 7 x 13", interlacedPng16(QSize(7, 13)), true, QSize(7, 13)},
        {"interlaced, 16 bits, 300 x 200", interlacedPng16(QSize(300, 200)), true, QSize(300, 200)},
        // Stored, a flush after every row: 10 bytes a row beside the row.
        {"grey 4 x 3000, stored, flushed every row",
         pngStoredFlushingEveryRow(QSize(4, 3000), 8, 0, QByteArray(4, '\x80')), true, QSize(4, 3000)},
        {"1-bit 8 x 200000, stored, flushed every row",
         pngStoredFlushingEveryRow(QSize(8, 200'000), 1, 0, QByteArray(1, '\x5a')), true, QSize(8, 200'000)},
    };
    for (const TimeTrapCase& c : cases)
        expectTimeTrapOutcome(c, tooMuchPngDataReason());
}

// Shares never hold more than the budget at once; a share larger than the
// whole budget takes all of it, so it is held alone.
TEST(PixelBudget, SharesStayWithinTheBudget)
{
    PixelBudget budget(1000);
    std::atomic<qint64> held{0};
    std::atomic<qint64> mostHeld{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const qint64 wanted = (t == 0 && i % 10 == 0) ? 5000 : 300;
                PixelBudget::Share share = budget.take(wanted);
                const qint64 now = held += share.bytes();
                qint64 most = mostHeld;
                while (now > most && !mostHeld.compare_exchange_weak(most, now)) {
                }
                std::this_thread::yield();
                held -= share.bytes();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_LE(mostHeld.load(), 1000);
    EXPECT_EQ(budget.peak(), 1000);
    EXPECT_EQ(budget.taken(), 0);

    PixelBudget::Share whole = budget.take(5000);
    EXPECT_EQ(whole.bytes(), 1000);
    PixelBudget::Share moved = std::move(whole);
    EXPECT_EQ(whole.bytes(), 0);
    EXPECT_EQ(budget.taken(), 1000);
    moved = PixelBudget::Share();
    EXPECT_EQ(budget.taken(), 0);
}
