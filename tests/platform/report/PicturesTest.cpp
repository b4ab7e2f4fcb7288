// Reading pictures for printing.
#include "platform/report/Pictures.h"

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + std::to_string(c.atLeast.width()));
        const QImage img = readPicture(c.file, c.atLeast);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), c.expect);
        EXPECT_NEAR(qRed(img.pixel(img.width() / 2, img.height() / 2)), 10, 4);
    }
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
}
