#pragma once
// Tiny photo fixtures made in the tests: solid-colour JPEG and PNG pictures,
// a file of a given length that is still a picture, and colour checks.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <cstdlib>

namespace lumadex::test {

// A solid picture encoded as `format` ("JPG", "PNG", "BMP").
inline QByteArray pictureBytes(const QColor& colour, const char* format, QSize size = QSize(30, 40))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, 95);
    return bytes;
}

// A JPEG padded after its end to exactly `length` bytes: still a picture.
inline QByteArray jpegOfLength(const QColor& colour, qint64 length)
{
    QByteArray bytes = pictureBytes(colour, "JPG");
    bytes.append(QByteArray(int(length - bytes.size()), '\0'));
    return bytes;
}

inline bool nearColour(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QColor centreColour(const QImage& img)
{
    return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
}

} // namespace lumadex::test
