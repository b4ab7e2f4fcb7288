// The picture reader (decodeWholePicture: Qt's decoders reading through the
// device that tells a picture cut short and watches a PNG's chunks) over
// arbitrary bytes.
//
// Built with -DLUMADEX_FUZZ=ON (clang): a libFuzzer target under
// AddressSanitizer and UndefinedBehaviorSanitizer.
//
// Built without it: a plain driver over files and folders,
//   picture_fuzz PATH...           each file's outcome
//   picture_fuzz --make-seeds DIR  pictures of noise of every kind the
//                                  installed readers read (a baseline and a
//                                  progressive JPEG, PNG, BMP, GIF and an
//                                  animated one; PPM, XBM, XPM, ICO, which
//                                  are refused by their kind), the JPEGs,
//                                  PNG, BMP and GIFs cut short (cut-*),
//                                  files whose headers claim more than they
//                                  hold (claims-*, and text-claims-1.7gb.png,
//                                  the short PNG whose text chunk claims
//                                  1.7 GB), and the shapes that would take
//                                  memory their pixels do not need: the
//                                  74-byte icon holding such a PNG, PNGs of
//                                  compressed texts (the 270 KB one of 35
//                                  zTXt chunks of 7.9 MB, and small ones),
//                                  1-bit palette PNGs with a transparent
//                                  colour (one of 14,142 x 14,142) and
//                                  progressive JPEGs cut 40 bytes into their
//                                  first scan, padded with comments before
//                                  the scan or after the cut; the shapes
//                                  that would take time their pixels do not
//                                  need: JPEGs of many scans (scans-*: of
//                                  one byte, up to and past the most
//                                  passes over their blocks or the most
//                                  scans), PNGs whose image data run on
//                                  past their rows (data-past-rows-*); an
//                                  interlaced PNG of 16 bits a colour; PNGs
//                                  stored with a flush after every row
//                                  (stored-flushed-rows-*); and
//                                  the first bytes of the kinds told by
//                                  their content and not read (kind-*, a
//                                  TGA named .jpg)

#include "platform/PictureFile.h"
#include "tests/support/PictureFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <utility>

using namespace lumadex;

namespace {

// As the photo import reads a picture: upright, within a budget of decoded
// pixels.
DecodedPicture decode(const QByteArray& bytes)
{
    static PixelBudget budget(qint64(768) * 1024 * 1024);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    PictureReading reading;
    reading.upright = true;
    reading.budget = &budget;
    return decodeWholePicture(&buffer, reading);
}

} // namespace

#ifdef LUMADEX_LIBFUZZER

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv); // the image format plugins
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

#else

namespace {

bool makeSeeds(const QString& folder)
{
    using namespace lumadex::test;
    QDir().mkpath(folder);
    const QSize size(120, 160);
    const QByteArray jpeg = noisyPictureBytes("jpeg", size);
    const QByteArray progressive = noisyPictureBytes("jpeg", size, true);
    const QByteArray png = noisyPictureBytes("png", size);
    const QByteArray bmp = noisyPictureBytes("bmp", size);
    const QByteArray gif = gifBytes(size);
    const QByteArray animated = gifBytes(QSize(40, 30), 3);
    const QByteArray smallProgressive = noisyPictureBytes("jpeg", QSize(64, 64), true);
    const std::pair<const char*, QByteArray> seeds[] = {
        {"baseline.jpg", jpeg},
        {"progressive.jpg", progressive},
        {"noise.png", png},
        {"noise.bmp", bmp},
        {"noise.gif", gif},
        {"animated.gif", animated},
        {"noise.ppm", noisyPictureBytes("ppm", QSize(40, 30))},
        {"noise.xbm", noisyPictureBytes("xbm", QSize(40, 30))},
        {"noise.xpm", noisyPictureBytes("xpm", QSize(12, 10))},
        {"noise.ico", noisyPictureBytes("ico", QSize(16, 16))},
        {"cut-baseline.jpg", jpeg.left(3000)},
        {"cut-progressive.jpg", progressive.left(3000)},
        {"cut-noise.png", png.left(3000)},
        {"exif-orientation-6.png", pngWithOrientation(png, 6)},
        {"exif-orientation-8-big-endian.png", pngWithOrientation(png, 8, true)},
        {"cut-noise.bmp", bmp.left(3000)},
        {"cut-noise.gif", gif.left(3000)},
        {"cut-animated.gif", animated.left(1500)},
        {"text-claims-1.7gb.png", pngClaimingLongText()},
        {"claims-14000.jpg", jpegClaiming(noisyPictureBytes("jpeg", QSize(32, 32)), QSize(14000, 14000))},
        {"claims-14000.bmp", bmpClaiming(noisyPictureBytes("bmp", QSize(32, 32)), QSize(14000, 14000))},
        {"claims-14000.png", pngClaiming(QSize(14000, 14000))},
        {"icon-png-text-claims-1.7gb.png", icoHoldingPngClaimingLongText()},
        {"ztxt-35x7.9mb.png", pngWithCompressedTexts("zTXt", 35, 7'900'000)},
        {"ztxt-4x1mb.png", pngWithCompressedTexts("zTXt", 4, 1'000'000)},
        {"itxt-4x1mb.png", pngWithCompressedTexts("iTXt", 4, 1'000'000)},
        {"texts-time-own-chunks.png",
         pngOf(QSize(6, 4), 8, 2, QByteArray(18, '\x40'), pngTextChunk("tEXt", 40) + pngChunk("tIME", QByteArray(7, '\1')),
               pngTextChunk("zTXt", 2000) + pngChunk("prVt", QByteArray(30, 'p')))},
        {"palette-1bit-transparent-14142.png", palettePngWithTransparency(QSize(14142, 14142))},
        {"palette-1bit-transparent-300.png", palettePngWithTransparency(QSize(300, 400))},
        {"palette-8bit-transparent-300.png", palettePngWithTransparency(QSize(300, 400), 8)},
        {"cut-padded-before-progressive-14142.jpg", jpegCutAndPadded(smallProgressive, QSize(14142, 14142), 40, 400'000)},
        {"cut-padded-after-progressive-14142.jpg", jpegCutAndPadded(smallProgressive, QSize(14142, 14142), 40, 0, 400'000)},
        {"cut-padded-progressive-2000.jpg", jpegCutAndPadded(smallProgressive, QSize(2000, 2000), 40, 3000, 8000)},
        {"scans-10-64.jpg", jpegOfManyScans(QSize(64, 64), 10)},
        {"scans-257-64.jpg", jpegOfManyScans(QSize(64, 64), kMostJpegScans + 1)},
        {"scans-2000-256.jpg", jpegOfManyScans(QSize(256, 256), 2000)},
        {"scans-33-grey-64.jpg", jpegOfManyScans(QSize(64, 64), int(kMostJpegScanPasses) + 1)},
        {"scans-187-colour-64.jpg", jpegOfManyScans(QSize(64, 48), 187, {QSize(2, 2), QSize(1, 1), QSize(1, 1)}, 1)},
        {"scans-256-colour-4x2-64.jpg",
         jpegOfManyScans(QSize(64, 48), kMostJpegScans, {QSize(4, 2), QSize(1, 1), QSize(1, 1)}, 2)},
        {"scans-40-long-128.jpg", jpegOfManyScans(QSize(128, 128), 40, {}, 0, 600)},
        {"data-past-rows-4mb.png", pngWithDataPastRows(QSize(64, 64), 4 << 20)},
        {"data-past-rows-4mb-chunks.png", pngWithDataPastRows(QSize(64, 64), 4 << 20, 4096)},
        {"data-to-rows-chunks.png", pngWithDataPastRows(QSize(40, 30), 0, 1024)},
        {"interlaced-16bit.png", interlacedPng16(QSize(37, 21))},
        {"stored-flushed-rows-4x300.png", pngStoredFlushingEveryRow(QSize(4, 300), 8, 0, QByteArray(4, '\x80'))},
        {"stored-flushed-rows-1bit-8x2000.png", pngStoredFlushingEveryRow(QSize(8, 2000), 1, 0, QByteArray(1, '\x5a'))},
        {"tga-named.jpg", tgaBytes(QSize(16, 8))},
    };
    QDir dir(folder);
    for (const auto& [name, bytes] : seeds) {
        QFile file(dir.filePath(QLatin1String(name)));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    // The first bytes of the kinds not read, each named by its kind.
    int n = 0;
    for (const PictureKindSample& k : pictureKindSamples()) {
        QFile file(dir.filePath(QStringLiteral("kind-%1-%2.bin").arg(++n).arg(QLatin1String(k.format))));
        if (!file.open(QIODevice::WriteOnly) || file.write(k.bytes) != k.bytes.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--make-seeds"))
        return makeSeeds(args[1]) ? 0 : 1;
    QStringList files;
    for (const QString& path : args) {
        if (QFileInfo(path).isDir()) {
            for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        } else {
            files << path;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: picture_fuzz PATH... | --make-seeds DIR\n");
        return 2;
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("%s: not read\n", qPrintable(path));
            continue;
        }
        const DecodedPicture p = decode(file.readAll());
        std::printf("%s: %s %s\n", qPrintable(path), p.format.isEmpty() ? "?" : p.format.constData(),
                    p.image.isNull() ? qPrintable(QStringLiteral("refused: ") + p.reason)
                                     : qPrintable(QStringLiteral("%1 x %2").arg(p.image.width()).arg(p.image.height())));
    }
    return 0;
}

#endif
