#pragma once
// Photo-like pictures made in the tests: noise, so that they compress as a
// photo does and a cut falls inside the picture's data; the places where a
// JPEG's parts begin; GIFs (Qt writes none); a large photo; pictures whose
// headers claim more than their files hold; and the shapes that take
// memory their pixels do not need (an icon holding a PNG, PNGs of
// compressed texts, a 1-bit PNG with a transparent colour, a JPEG cut short
// and padded) or time their pixels do not need (a JPEG of thousands of
// scans, a PNG whose image data run on past its rows); an interlaced PNG;
// a PNG stored row by row, as an encoder that flushes at every row writes
// it; the first bytes of pictures of kinds the program does not read.

#include <QBuffer>
#include <QList>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSize>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace lumadex::test {

// A picture of noise encoded as `format` ("jpeg", "png", "bmp", any format
// Qt writes); a JPEG is written progressive when asked for.
inline QByteArray noisyPictureBytes(const char* format, QSize size = QSize(300, 400), bool progressive = false)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator noise(size.width() * 7919 + size.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, noise.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(img))
        return QByteArray();
    return bytes;
}

// Where the entropy-coded data of a JPEG's first scan begins: the first byte
// after its start-of-scan header; -1 without one.
inline int jpegScanDataStart(const QByteArray& jpeg)
{
    int at = 2; // after the start-of-image marker
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker == 0xda)
            return at + 2 + length;
        at += 2 + length;
    }
    return -1;
}

// The JPEG with a comment segment after its start-of-image marker that makes
// it exactly `length` bytes long (at least 4 more than it was).
inline QByteArray jpegPaddedTo(const QByteArray& jpeg, int length)
{
    const int padding = length - jpeg.size() - 4;
    QByteArray comment("\xff\xfe", 2);
    comment.append(char((padding + 2) >> 8));
    comment.append(char((padding + 2) & 0xff));
    comment.append(QByteArray(padding, 'c'));
    return jpeg.left(2) + comment + jpeg.mid(2);
}

// A solid PNG of a colour table, as image editors write a picture of one
// colour: `format` Format_Mono gives a table of two colours (`colour` and
// one a shade off it) at one bit a pixel, as ImageMagick writes it;
// Format_Indexed8 the same table at 8 bits a pixel.
inline QByteArray palettePngBytes(const QColor& colour, QSize size = QSize(300, 400),
                                  QImage::Format format = QImage::Format_Mono)
{
    QImage picture(size, format);
    picture.setColorTable({colour.rgb(), colour.darker(110).rgb()});
    picture.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    return bytes;
}

// The bit depth a PNG's header gives (1, 2, 4, 8 or 16).
inline int pngBitDepth(const QByteArray& png)
{
    return png.size() > 24 ? quint8(png[24]) : 0;
}

// A GIF of noise, 256 colours: `frames` frames of `size` (an animation of
// them when more than one, each frame its own noise) on a logical screen of
// `screen` (the frame's size when not given). Its coded data start afresh
// every 250 pixels, so every code is 9 bits long.
inline QByteArray gifBytes(QSize size = QSize(300, 400), int frames = 1, QSize screen = QSize())
{
    if (!screen.isValid())
        screen = size;
    QByteArray gif("GIF89a");
    const auto le16 = [&](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    le16(screen.width());
    le16(screen.height());
    gif.append("\xf7\0\0", 3); // a global colour table of 256, background 0, no aspect
    for (int i = 0; i < 256; ++i) {
        gif.append(char(i));
        gif.append(char(255 - i));
        gif.append(char((i * 7) & 0xff));
    }
    if (frames > 1)
        gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    QRandomGenerator noise(size.width() * 31 + size.height());
    for (int frame = 0; frame < frames; ++frame) {
        if (frames > 1)
            gif.append("\x21\xf9\x04\x04\x0a\x00\x00\x00", 8); // 0.1 s, kept
        gif.append(',');
        le16(0);
        le16(0);
        le16(size.width());
        le16(size.height());
        gif.append('\0');
        gif.append(char(8)); // 8-bit pixels: clear 256, end 257
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        const auto code = [&](int c) {
            bits |= quint32(c) << count;
            for (count += 9; count >= 8; count -= 8, bits >>= 8)
                data.append(char(bits & 0xff));
        };
        code(256);
        const qint64 pixels = qint64(size.width()) * size.height();
        for (qint64 i = 0; i < pixels; ++i) {
            if (i % 250 == 0 && i > 0)
                code(256);
            code(int(noise.bounded(256)));
        }
        code(257);
        if (count > 0)
            data.append(char(bits & 0xff));
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const qsizetype n = std::min<qsizetype>(255, data.size() - i);
            gif.append(char(n));
            gif.append(data.mid(i, n));
        }
        gif.append('\0');
    }
    gif.append(';');
    return gif;
}

// A photo as a full-frame camera writes it: a smooth gradient with a few
// shapes (so that it compresses to little), as a baseline JPEG.
inline QByteArray largePhotoBytes(QSize size = QSize(8256, 5504))
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb(x * 255 / img.width(), y * 255 / img.height(), 160);
    }
    QPainter painter(&img);
    painter.fillRect(QRect(size.width() / 3, size.height() / 4, size.width() / 3, size.height() / 2), Qt::red);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(img) ? bytes : QByteArray();
}

// The JPEG with an EXIF segment after its start-of-image marker whose
// orientation tag is `orientation` (6: to be turned a quarter clockwise).
inline QByteArray jpegWithOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray exif("\xff\xe1\x00\x22"
                    "Exif\0\0"
                    "II\x2a\x00\x08\x00\x00\x00" // little-endian TIFF, its directory at 8
                    "\x01\x00"                       // one entry:
                    "\x12\x01\x03\x00\x01\x00\x00\x00", // orientation, one short,
                    4 + 6 + 8 + 2 + 8);
    exif.append(char(orientation));
    exif.append(QByteArray(3, '\0'));
    exif.append(QByteArray(4, '\0')); // no further directory
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// A portrait as a phone stores it: the picture `upright` (`top` above,
// `bottom` below) turned onto its side in landscape pixels, with the EXIF
// orientation that turns it back (6: a quarter clockwise; 8: a quarter
// anticlockwise; 1: stored upright).
inline QByteArray phonePortraitJpeg(QSize upright, const QColor& top, const QColor& bottom, int orientation)
{
    QImage picture(upright, QImage::Format_RGB32);
    picture.fill(bottom);
    for (int y = 0; y < upright.height() / 2; ++y)
        for (int x = 0; x < upright.width(); ++x)
            picture.setPixelColor(x, y, top);
    if (orientation == 6)
        picture = picture.transformed(QTransform().rotate(-90));
    else if (orientation == 8)
        picture = picture.transformed(QTransform().rotate(90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(picture))
        return QByteArray();
    return orientation == 1 ? bytes : jpegWithOrientation(bytes, orientation);
}

// The JPEG with the size in its frame header replaced by `claimed`.
inline QByteArray jpegClaiming(QByteArray jpeg, QSize claimed)
{
    int at = 2;
    while (at + 9 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker >= 0xc0 && marker <= 0xc2) {
            qToBigEndian<quint16>(quint16(claimed.height()), jpeg.data() + at + 5);
            qToBigEndian<quint16>(quint16(claimed.width()), jpeg.data() + at + 7);
            return jpeg;
        }
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return QByteArray();
}

// The BMP with the size in its header replaced by `claimed`.
inline QByteArray bmpClaiming(QByteArray bmp, QSize claimed)
{
    qToLittleEndian<qint32>(claimed.width(), bmp.data() + 18);
    qToLittleEndian<qint32>(claimed.height(), bmp.data() + 22);
    return bmp;
}

// A PNG chunk: its length (the data's own unless `claimed` says another),
// type, data and check value.
inline QByteArray pngChunk(const char* type, const QByteArray& data, qint64 claimed = -1)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xffffffffu;
    for (const char c : typed) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(claimed < 0 ? data.size() : claimed), chunk.data());
    chunk += typed;
    chunk.append(4, '\0');
    qToBigEndian<quint32>(~crc, chunk.data() + chunk.size() - 4);
    return chunk;
}

// The PNG with an eXIf chunk after its header chunk whose orientation tag is
// `orientation`, in a little- or big-endian TIFF; after its image data
// instead with `afterData`.
inline QByteArray pngWithOrientation(const QByteArray& png, int orientation, bool bigEndian = false,
                                     bool afterData = false)
{
    QByteArray exif = bigEndian ? QByteArray("MM\x00\x2a\x00\x00\x00\x08" "\x00\x01" "\x01\x12\x00\x03\x00\x00\x00\x01",
                                             8 + 2 + 8)
                                : QByteArray("II\x2a\x00\x08\x00\x00\x00" "\x01\x00" "\x12\x01\x03\x00\x01\x00\x00\x00",
                                             8 + 2 + 8);
    const char value[2] = {char(bigEndian ? 0 : orientation), char(bigEndian ? orientation : 0)};
    exif.append(value, 2);
    exif.append(QByteArray(2 + 4, '\0')); // the rest of the entry, no further directory
    const QByteArray chunk = pngChunk("eXIf", exif);
    const qsizetype at = afterData ? png.size() - 12 : 8 + 25; // before IEND, or after IHDR
    return png.left(at) + chunk + png.mid(at);
}

// The shape the picture reader's fuzzing found: a whole small PNG of noise
// whose text chunk after the image data claims `claimed` bytes (1.7 GB) and
// ends the file, 334 bytes long.
inline QByteArray pngClaimingLongText(quint32 claimed = 0x6a000000u)
{
    const QByteArray png = noisyPictureBytes("png", QSize(6, 6));
    QByteArray bytes = png.left(png.size() - 12); // without its end chunk
    QByteArray text("Comment\0", 8);
    text.append(QByteArray(334 - 8 - bytes.size() - text.size(), 'x'));
    bytes += pngChunk("tEXt", text, claimed);
    return bytes.left(bytes.size() - 4); // no check value: the file ends inside the chunk
}

// A PNG of `size` whose header claims `bitsPerColour` (8 or 16) RGB and
// whose image data hold a row or two: a header that claims more than its
// file holds.
inline QByteArray pngClaiming(QSize size, int bitsPerColour = 8)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = char(bitsPerColour);
    header[9] = 2; // RGB
    // A zlib stream of two stored blocks' worth of zeros.
    const QByteArray rows = QByteArray("\x78\x01\x01\x00\x01\xff\xfe", 7) + QByteArray(256, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows)
        + pngChunk("IEND", QByteArray());
}

// A zlib stream of `data`.
inline QByteArray zlibStream(const QByteArray& data)
{
    return qCompress(data, 9).mid(4); // without Qt's length before it
}

// A PNG of `size` and colour `type` (2: RGB, 3: palette) of `bits` a
// sample, its chunks `before` between its header and its image data and
// `after` between its image data and its end, its rows all `row` (after
// each row's filter byte).
inline QByteArray pngOf(QSize size, int bits, int type, const QByteArray& row, const QByteArray& before = QByteArray(),
                        const QByteArray& after = QByteArray())
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = char(bits);
    header[9] = char(type);
    QByteArray rows;
    rows.reserve(qsizetype(size.height()) * (row.size() + 1));
    for (int y = 0; y < size.height(); ++y)
        rows += '\0' + row;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + before
        + pngChunk("IDAT", zlibStream(rows)) + after + pngChunk("IEND", QByteArray());
}

// A text chunk ("zTXt" or "iTXt", compressed; "tEXt") whose text is
// `length` letters.
inline QByteArray pngTextChunk(const char* type, int length)
{
    const QByteArray text(length, 'x');
    const QByteArray kind(type, 4);
    if (kind == "tEXt")
        return pngChunk(type, QByteArray("Comment\0", 8) + text);
    if (kind == "zTXt")
        return pngChunk(type, QByteArray("Comment\0\0", 9) + zlibStream(text));
    // keyword, compressed, by deflate, no language, no translated keyword
    return pngChunk(type, QByteArray("Comment\0\1\0\0\0", 12) + zlibStream(text));
}

// A red 1 x 1 PNG holding `count` compressed text chunks of `type` before
// its image data, each inflating to `inflated` bytes: 35 zTXt chunks of
// 7.9 MB make a file of 270 KB that libpng would inflate to 276 MB, and Qt
// would keep as the picture's texts and write back.
inline QByteArray pngWithCompressedTexts(const char* type = "zTXt", int count = 35, int inflated = 7'900'000)
{
    const QByteArray chunk = pngTextChunk(type, inflated);
    QByteArray texts;
    for (int i = 0; i < count; ++i)
        texts += chunk;
    return pngOf(QSize(1, 1), 8, 2, QByteArray("\xff\0\0", 3), texts);
}

// A palette PNG of `size` at `bits` (1 or 8) a pixel whose first colour is
// transparent (its tRNS chunk), the left half of every row of it and the
// right half red: Qt decodes it as 1 or 8 bits a pixel with a colour table.
// At 14,142 x 14,142 and 1 bit it is a file of 24 KB.
inline QByteArray palettePngWithTransparency(QSize size, int bits = 1)
{
    const int half = size.width() / 2;
    QByteArray row;
    if (bits == 1) {
        row = QByteArray((size.width() + 7) / 8, '\0');
        for (int x = half; x < size.width(); ++x)
            row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
    } else {
        row = QByteArray(half, '\0') + QByteArray(size.width() - half, '\1');
    }
    const QByteArray palette("\0\0\0\xff\0\0", 6);
    return pngOf(size, bits, 3, row, pngChunk("PLTE", palette) + pngChunk("tRNS", QByteArray(1, '\0')));
}

// Comment segments of `length` bytes in all (at least 4).
inline QByteArray jpegComments(int length)
{
    QByteArray comments;
    while (length >= 4) {
        int data = std::min(length - 4, 65'533);
        if (length - 4 - data > 0 && length - 4 - data < 4)
            data -= 4; // no remainder too short for a segment
        comments += QByteArray("\xff\xfe", 2);
        comments += char((data + 2) >> 8);
        comments += char((data + 2) & 0xff);
        comments += QByteArray(data, 'c');
        length -= data + 4;
    }
    return comments;
}

// The JPEG with its frame claiming `claimed`, cut `cutInScan` bytes into
// its first scan's coded data, with `before` bytes of comment segments
// after its start-of-image marker and `after` bytes of them after the cut.
inline QByteArray jpegCutAndPadded(const QByteArray& jpeg, QSize claimed, int cutInScan, int before, int after = 0)
{
    const QByteArray claiming = jpegClaiming(jpeg, claimed);
    const QByteArray cut = claiming.left(jpegScanDataStart(claiming) + cutInScan);
    return cut.left(2) + (before > 0 ? jpegComments(before) : QByteArray()) + cut.mid(2)
        + (after > 0 ? jpegComments(after) : QByteArray());
}

// An icon (ICO) whose one entry, of `side` pixels, is the PNG `png`.
inline QByteArray icoHolding(const QByteArray& png, int side = 16)
{
    QByteArray ico("\0\0\1\0\1\0", 6);
    QByteArray entry(16, '\0');
    entry[0] = char(side & 0xff);
    entry[1] = char(side & 0xff);
    qToLittleEndian<quint16>(1, entry.data() + 4);  // planes
    qToLittleEndian<quint16>(32, entry.data() + 6); // bits a pixel
    qToLittleEndian<quint32>(quint32(png.size()), entry.data() + 8);
    qToLittleEndian<quint32>(22, entry.data() + 12);
    return ico + entry + png;
}

// The 74-byte icon whose one entry is a PNG whose text chunk claims
// 1,700,000,000 bytes: Qt's icon reader hands the PNG to a reader of its
// own, which makes room for what the chunk claims.
inline QByteArray icoHoldingPngClaimingLongText()
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(16, header.data());
    qToBigEndian<quint32>(16, header.data() + 4);
    header[8] = 8;
    header[9] = 6; // RGBA
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("tEXt", QByteArray("Comment\0xyz", 11), 1'700'000'000).left(8 + 11);
    return icoHolding(png);
}

// A progressive JPEG of `size` in `scans` scans, as the picture reader's
// traps are made: its first scan whole (every block's first coefficient,
// one bit each, of all its components), then the same scan of the other
// coefficients of one component (`scanned`, counted from 0) again and
// again, each of `scanBytes` bytes of coded data. Its components are
// sampled as `sampling` gives (horizontally, vertically; one grey
// component when empty, at most 4 and 10 blocks to a group of them). Each
// scan takes the decoder a pass over every block of its component: 10,000
// grey scans of 4000 x 4000 are a file of 141 KB.
inline QByteArray jpegOfManyScans(QSize size, int scans, const QList<QSize>& sampling = {}, int scanned = 0,
                                  int scanBytes = 1)
{
    const auto segment = [](int marker, const QByteArray& body) {
        QByteArray bytes(4, '\0');
        bytes[0] = char(0xff);
        bytes[1] = char(marker);
        qToBigEndian<quint16>(quint16(body.size() + 2), bytes.data() + 2);
        return bytes + body;
    };
    const QList<QSize> components = sampling.isEmpty() ? QList<QSize>{QSize(1, 1)} : sampling;
    QSize most(1, 1);
    int blocksInGroup = 0;
    for (const QSize& s : components) {
        most = most.expandedTo(s);
        blocksInGroup += s.width() * s.height();
    }
    QByteArray frame(6, '\0');
    frame[0] = 8;
    qToBigEndian<quint16>(quint16(size.height()), frame.data() + 1);
    qToBigEndian<quint16>(quint16(size.width()), frame.data() + 3);
    frame[5] = char(components.size());
    // Each component: its id (from 1), its sampling, quantization table 0.
    QByteArray first(1, char(components.size()));
    for (int c = 0; c < components.size(); ++c) {
        frame += char(c + 1);
        frame += char(components[c].width() << 4 | components[c].height());
        frame += '\0';
        first += char(c + 1);
        first += '\0'; // Huffman tables 0
    }
    first += QByteArray("\x00\x00\x00", 3); // the first coefficient, whole
    // Tables of one code each, one bit long: a difference of 0, the end of a block.
    const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    jpeg += segment(0xc2, frame);
    jpeg += segment(0xc4, QByteArray(1, '\x00') + oneCode);
    jpeg += segment(0xc4, QByteArray(1, '\x10') + oneCode);
    const qint64 groups = qint64(size.width() + 8 * most.width() - 1) / (8 * most.width())
        * ((size.height() + 8 * most.height() - 1) / (8 * most.height()));
    jpeg += segment(0xda, first) + QByteArray(qsizetype((groups * blocksInGroup + 7) / 8), '\0');
    QByteArray header("\x01\x00\x00\x01\x3f\x00", 6);
    header[1] = char(scanned + 1);
    const QByteArray rest = segment(0xda, header) + QByteArray(scanBytes, '\0');
    for (int i = 1; i < scans; ++i)
        jpeg += rest;
    return jpeg + QByteArray("\xff\xd9", 2);
}

// A PNG of `size`, RGB of 8 bits a colour, of noise, whose zlib stream of
// image data goes on past its rows with `zeros` bytes of zeros (compressed
// a thousandfold), in IDAT chunks of at most `chunk` bytes.
inline QByteArray pngWithDataPastRows(QSize size, qsizetype zeros, qsizetype chunk = 1 << 20)
{
    QRandomGenerator noise(size.width() * 13 + size.height());
    QByteArray rows;
    for (int y = 0; y < size.height(); ++y) {
        rows += '\0';
        for (int x = 0; x < size.width() * 3; ++x)
            rows += char(noise.bounded(256));
    }
    const QByteArray data = zlibStream(rows + QByteArray(zeros, '\0'));
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8;
    header[9] = 2;
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    for (qsizetype at = 0; at < data.size(); at += chunk)
        png += pngChunk("IDAT", data.mid(at, chunk));
    return png + pngChunk("IEND", QByteArray());
}

// A PNG of `size`, colour `type` (0: grey) of `bits` a sample, its rows all
// `row` (after each row's filter byte), compressed as libpng writes them
// at compression level 0 told to flush after every row (png_set_flush(1)):
// each row stored as it is, then an empty stored block of the flush.
inline QByteArray pngStoredFlushingEveryRow(QSize size, int bits, int type, const QByteArray& row)
{
    z_stream z{};
    if (deflateInit(&z, 0) != Z_OK)
        return QByteArray();
    QByteArray data;
    QByteArray out(qsizetype(row.size()) + 1024, '\0');
    const QByteArray line = '\0' + row;
    const auto put = [&](int flush) {
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR)
                return false;
            data.append(out.constData(), out.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
        return true;
    };
    bool written = true;
    for (int y = 0; y < size.height() && written; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(line.constData()));
        z.avail_in = uInt(line.size());
        written = put(Z_SYNC_FLUSH);
    }
    written = written && put(Z_FINISH);
    deflateEnd(&z);
    if (!written)
        return QByteArray();
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = char(bits);
    header[9] = char(type);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    for (qsizetype at = 0; at < data.size(); at += 8192) // as libpng's chunks
        png += pngChunk("IDAT", data.mid(at, 8192));
    return png + pngChunk("IEND", QByteArray());
}

// An interlaced (Adam7) PNG of `size`, RGB of 16 bits a colour, of noise,
// its rows stored as they are (the most bytes deflate gives them).
inline QByteArray interlacedPng16(QSize size)
{
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QRandomGenerator noise(size.width() * 17 + size.height());
    QByteArray rows;
    for (const auto& p : passes) {
        const int across = (size.width() - p[0] + p[2] - 1) / p[2];
        const int down = (size.height() - p[1] + p[3] - 1) / p[3];
        if (across <= 0)
            continue;
        for (int y = 0; y < down; ++y) {
            rows += '\0';
            for (int x = 0; x < across * 6; ++x)
                rows += char(noise.bounded(256));
        }
    }
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 16;
    header[9] = 2;
    header[12] = 1; // Adam7
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(rows, 0).mid(4)) + pngChunk("IEND", QByteArray());
}

// An uncompressed TGA of `size`, 24 bits a pixel, its first line on top,
// with the footer of the format's second version when asked for.
inline QByteArray tgaBytes(QSize size = QSize(4, 3), bool footer = false)
{
    QByteArray tga(18, '\0');
    tga[2] = 2; // true colour
    qToLittleEndian<quint16>(quint16(size.width()), tga.data() + 12);
    qToLittleEndian<quint16>(quint16(size.height()), tga.data() + 14);
    tga[16] = 24;
    tga[17] = 0x20;
    for (int i = 0; i < size.width() * size.height(); ++i)
        tga += QByteArray("\x20\x40\xc0", 3);
    if (footer)
        tga += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18);
    return tga;
}

// The first bytes of pictures of kinds the program does not read, as their
// writers begin them, each with the name the kind is told by.
struct PictureKindSample {
    const char* format; // as the picture reader tells it
    const char* name;
    QByteArray bytes;
};

inline std::vector<PictureKindSample> pictureKindSamples()
{
    const auto box = [](const char* type, const QByteArray& body) {
        QByteArray bytes(4, '\0');
        qToBigEndian<quint32>(quint32(body.size() + 8), bytes.data());
        return bytes + QByteArray(type, 4) + body;
    };
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0a;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    qToLittleEndian<quint16>(3, pcx.data() + 8);
    qToLittleEndian<quint16>(2, pcx.data() + 10);
    QByteArray dds("DDS ");
    dds += QByteArray("\x7c\0\0\0", 4) + QByteArray(120, '\0');
    return {
        {"tga", "TGA", tgaBytes()},
        {"tga", "TGA", tgaBytes(QSize(300, 200), true)},
        {"tiff", "TIFF", QByteArray("II*\0\x08\0\0\0\0\0", 10)},
        {"tiff", "TIFF", QByteArray("MM\0*\0\0\0\x08\0\0", 10)},
        {"webp", "WebP", QByteArray("RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0", 20) + QByteArray(24, '\0')},
        {"svg", "SVG", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- logo -->\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>\n")},
        {"svg", "SVG", QByteArray("\xef\xbb\xbf<svg width=\"4\" height=\"4\"></svg>")},
        {"psd", "PSD", QByteArray("8BPS\0\x01\0\0\0\0\0\0\0\x03", 14) + QByteArray(12, '\0')},
        {"heic", "HEIC", box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16)) + box("meta", QByteArray(4, '\0'))},
        {"avif", "AVIF", box("ftyp", QByteArray("avif\0\0\0\0avifmif1miaf", 20)) + box("meta", QByteArray(4, '\0'))},
        {"heif", "HEIF", box("ftyp", QByteArray("mif1\0\0\0\0mif1", 12))},
        {"jp2", "JPEG 2000", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12) + box("ftyp", QByteArray("jp2 \0\0\0\0jp2 ", 12))},
        {"jp2", "JPEG 2000", QByteArray("\xff\x4f\xff\x51\0\x29\0\0", 8) + QByteArray(32, '\0')},
        {"jxl", "JPEG XL", QByteArray("\xff\x0a\xfa\x7f", 4) + QByteArray(16, '\0')},
        {"jxl", "JPEG XL", QByteArray("\0\0\0\x0cJXL \r\n\x87\n", 12) + box("ftyp", QByteArray("jxl \0\0\0\0jxl ", 12))},
        {"pcx", "PCX", pcx},
        {"icns", "ICNS", QByteArray("icns\0\0\0\x10is32\0\0\0\x08", 16)},
        {"dds", "DDS", dds},
        {"exr", "OpenEXR", QByteArray("\x76\x2f\x31\x01\x02\0\0\0", 8) + QByteArray(16, '\0')},
        {"qoi", "QOI", QByteArray("qoif\0\0\0\x04\0\0\0\x04\x03\0", 14) + QByteArray(8, '\0')},
        {"xcf", "XCF", QByteArray("gimp xcf v011\0", 14) + QByteArray(16, '\0')},
        {"pam", "PAM", QByteArray("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n\x10\x20\x30")},
    };
}

} // namespace lumadex::test
