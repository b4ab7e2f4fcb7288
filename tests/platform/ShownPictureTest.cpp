// Pictures held for the screen: no larger than they are shown, decoded
// reduced where the reader can, never enlarged, in their own colours.

#include "platform/ShownPicture.h"

#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

using namespace lumadex;
using namespace lumadex::test;

namespace {

QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return img.save(&buffer, format) ? bytes : QByteArray();
}

// A picture of a colour table: its left half red, its right half blue (a
// 1-bit palette, as ImageMagick writes a picture of two colours, or 8-bit).
QImage twoColours(QSize size, QImage::Format format)
{
    QImage img(size, format);
    img.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    img.fill(0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            img.setPixel(x, y, 1);
    return img;
}

DecodedPicture shown(const QByteArray& bytes, QSize atMost)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeShownPicture(&buffer, atMost);
}

} // namespace

TEST(ShownPicture, HeldNoLargerThanShownAndNeverEnlarged)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize atMost;
        QSize held;
    };
    const QSize card(674, 418);
    const Case cases[] = {
        {"large JPEG", noisyPictureBytes("jpeg", QSize(4000, 3000)), card, card},
        {"large progressive JPEG", noisyPictureBytes("jpeg", QSize(4000, 3000), true), card, card},
        {"large PNG", noisyPictureBytes("png", QSize(2000, 1500)), card, card},
        {"large GIF", gifBytes(QSize(1500, 1000)), card, card},
        {"tall picture: only its height is shrunk", noisyPictureBytes("jpeg", QSize(300, 1000)), card,
         QSize(300, 418)},
        {"small picture as it is", noisyPictureBytes("png", QSize(64, 48)), card, QSize(64, 48)},
        {"exactly the size shown", noisyPictureBytes("jpeg", card), card, card},
        {"no size given: whole", noisyPictureBytes("jpeg", QSize(1200, 900)), QSize(), QSize(1200, 900)},
        {"screen size", largePhotoBytes(), QSize(1366, 768), QSize(1366, 768)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const DecodedPicture d = shown(c.bytes, c.atMost);
        ASSERT_FALSE(d.image.isNull()) << c.name << ": " << d.reason.toStdString();
        EXPECT_EQ(d.image.size(), c.held) << c.name;
    }
}

TEST(ShownPicture, AFileIsReadAsItsBytesAre)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.gif")); // a JPEG: its name tells nothing
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(noisyPictureBytes("jpeg", QSize(4000, 3000)));
    f.close();
    const DecodedPicture d = readShownPicture(path, QSize(500, 300));
    EXPECT_EQ(d.format, QByteArray("jpeg"));
    EXPECT_EQ(d.image.size(), QSize(500, 300));

    const DecodedPicture missing = readShownPicture(dir.filePath(QStringLiteral("none.jpg")), QSize(500, 300));
    EXPECT_TRUE(missing.image.isNull());
    EXPECT_FALSE(missing.reason.isEmpty());
    // A picture that is refused whole is refused here alike.
    const DecodedPicture cut = shown(noisyPictureBytes("jpeg", QSize(800, 600)).left(3000), QSize(100, 100));
    EXPECT_TRUE(cut.image.isNull());
    EXPECT_EQ(cut.reason, cutShortPictureReason());
}

// A 1-bit or 8-bit palette picture shrunk keeps its colours: no black and
// white noise.
TEST(ShownPicture, PalettePicturesKeepTheirColours)
{
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8}) {
        const QImage big = twoColours(QSize(3000, 2000), format);
        for (const QImage& held : {shrunkToFit(big, QSize(300, 200)), shown(encode(big, "png"), QSize(300, 200)).image}) {
            ASSERT_EQ(held.size(), QSize(300, 200)) << format;
            for (const QPoint at : {QPoint(20, 20), QPoint(100, 150), QPoint(140, 10)})
                EXPECT_EQ(QColor(held.pixel(at)), QColor(Qt::red)) << format << " at " << at.x() << "," << at.y();
            for (const QPoint at : {QPoint(160, 20), QPoint(200, 150), QPoint(290, 190)})
                EXPECT_EQ(QColor(held.pixel(at)), QColor(Qt::blue)) << format << " at " << at.x() << "," << at.y();
        }
    }
}
