// Reading pictures for printing.
#include "platform/report/Pictures.h"

#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumadex::report;

TEST(PicturesTest, PrintPixelsAt300Dpi)
{
    EXPECT_EQ(printPixels(QSizeF(1440, 720)), QSize(300, 150));
    EXPECT_EQ(printPixels(QSizeF(900, 1080)), QSize(188, 225));
    EXPECT_EQ(printPixels(QSizeF(0, -5)), QSize(1, 1));
}

TEST(PicturesTest, LargePicturesAreReadReducedButStillCoverTheBox)
{
    QTemporaryDir dir;
    QImage big(1200, 1600, QImage::Format_RGB32);
    big.fill(QColor(10, 120, 200));
    const QString jpg = dir.filePath(QStringLiteral("a.jpg"));
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(big.save(jpg, "JPEG", 90));
    ASSERT_TRUE(big.save(png, "PNG"));
    const QString gif = dir.filePath(QStringLiteral("a.gif")); // decoded whole, then reduced
    QFile gifFile(gif);
    ASSERT_TRUE(gifFile.open(QIODevice::WriteOnly));
    gifFile.write(lumadex::test::gifBytes(QSize(400, 600)));
    gifFile.close();

    struct Case {
        QString file;
        QSize atLeast;
        QSize expect;
    } cases[] = {
        {jpg, QSize(), QSize(1200, 1600)},
        {jpg, QSize(188, 225), QSize(300, 400)},   // a quarter; an eighth would not cover
        {jpg, QSize(100, 100), QSize(150, 200)},   // an eighth at most
        {jpg, QSize(700, 700), QSize(1200, 1600)}, // half would not cover the width
        {png, QSize(188, 225), QSize(300, 400)},
        {gif, QSize(90, 140), QSize(100, 150)},
        {gif, QSize(), QSize(400, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + std::to_string(c.atLeast.width()));
        const QImage img = readPicture(c.file, c.atLeast);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), c.expect);
        if (c.file != gif) { // the GIF is noise
            EXPECT_NEAR(qRed(img.pixel(img.width() / 2, img.height() / 2)), 10, 4);
        }
    }
}

// A photographer's 45-megapixel photo, stored by the photo import as it
// came, prints: read whole, or reduced to what its box needs.
TEST(PicturesTest, ALargePhotoIsReadWholeOrReduced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("B45.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lumadex::test::largePhotoBytes());
    f.close();
    EXPECT_EQ(readPicture(path).size(), QSize(8256, 5504));
    EXPECT_EQ(readPicture(path, QSize(600, 800)).size(), QSize(2064, 1376)); // a quarter
}

TEST(PicturesTest, MissingOrBrokenFilesGiveNoPicture)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xD8\xFF not really a jpeg");
    f.close();
    EXPECT_TRUE(readPicture(dir.filePath(QStringLiteral("none.jpg"))).isNull());
    EXPECT_TRUE(readPicture(broken, QSize(10, 10)).isNull());
    EXPECT_TRUE(readPicture(QString()).isNull());
    EXPECT_TRUE(readPicture(dir.path()).isNull());

    // Stored pictures are read whole or not at all, and a short file never
    // takes the memory it claims.
    const QByteArray jpeg = lumadex::test::noisyPictureBytes("jpeg");
    const QByteArray gif = lumadex::test::gifBytes();
    const std::pair<const char*, QByteArray> damaged[] = {
        {"terpotong.jpg", jpeg.left(jpeg.size() / 2)},
        {"terpotong.gif", gif.left(gif.size() / 2)},
        {"teks.png", lumadex::test::pngClaimingLongText()},
    };
    for (const auto& [name, bytes] : damaged) {
        QFile d(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(bytes);
        d.close();
        EXPECT_TRUE(readPicture(d.fileName()).isNull()) << name;
        EXPECT_TRUE(readPicture(d.fileName(), QSize(10, 10)).isNull()) << name;
    }
}
