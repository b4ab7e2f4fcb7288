#pragma once
// Photo-like pictures made in the tests: noise, so that they compress as a
// photo does and a cut falls inside the picture's data, and the places where
// a JPEG's parts begin.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSize>

namespace lumadex::test {

// A picture of noise encoded as `format` ("jpeg", "png"); a JPEG is written
// progressive when asked for.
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

} // namespace lumadex::test
