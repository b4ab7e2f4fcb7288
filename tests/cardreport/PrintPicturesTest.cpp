// Photo names and the picture files of a print.

#include "cardreport/PrintPictures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace lumadex::test {

TEST(PrintPictures, OnlySlashesAreReplacedInAPhotoName)
{
    EXPECT_EQ(PrintPictures::photoName(QStringLiteral("12/A/2024")), QStringLiteral("12-A-2024"));
    EXPECT_EQ(PrintPictures::photoName(QStringLiteral("a\\b:c")), QStringLiteral("a\\b:c"));
    EXPECT_EQ(PrintPictures::photoName(QStringLiteral("../x")), QStringLiteral("..-x"));
}

TEST(PrintPictures, EachFileIsReadOncePerPrint)
{
    TempProgramFolder folder;
    QImage img(900, 1200, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray jpg;
    QBuffer buf(&jpg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    folder.write(QStringLiteral("images/logo.gif"), jpg);
    folder.write(QStringLiteral("images/temp.jpg"), jpg);
    folder.write(QStringLiteral("photos/1-A.jpg"), jpg);

    PrintPictures p;
    const QSizeF box(600, 600);
    const QImage logo = p.cardPicture(QStringLiteral("logo.gif"), box);
    EXPECT_EQ(p.cardPicture(QStringLiteral("logo.gif"), box).cacheKey(), logo.cacheKey());
    EXPECT_TRUE(p.cardPicture(QStringLiteral("lain.gif"), box).isNull());
    EXPECT_TRUE(p.cardPicture(QStringLiteral("lain.gif"), box).isNull());
    EXPECT_EQ(p.decodeCount(), 2);

    // A photo is read at a reduced size that still covers its printed size.
    const QImage photo = p.photo(QStringLiteral("1/A"), QSizeF(900, 1080)); // 188 x 225 at 300 dpi
    EXPECT_GE(photo.width(), 188);
    EXPECT_GE(photo.height(), 225);
    EXPECT_LT(photo.width(), 900);
    // The placeholder once for its size, whatever the students.
    const QImage a = p.photo(std::nullopt, QSizeF(900, 1080));
    const QImage b = p.photo(QStringLiteral("nobody"), QSizeF(900, 1080));
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(p.decodeCount(), 4);
    p.clear();
    EXPECT_EQ(p.decodeCount(), 0);
}

namespace {

// A picture of `size` in `format` ("JPG", "PNG"), progressive when asked; a
// one-bit picture for Format_Mono.
QByteArray pictureBytes(QSize size, const char* format, bool progressive = false,
                        QImage::Format pixels = QImage::Format_RGB32)
{
    QImage img(size, pixels);
    img.fill(pixels == QImage::Format_Mono ? 1 : 0);
    if (pixels != QImage::Format_Mono)
        img.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(img)) << writer.errorString().toStdString();
    return bytes;
}

} // namespace

// A print keeps each card picture and the placeholder no larger than its
// printed box at 300 dpi, as the PDF holds them: large ones are decoded
// reduced and scaled to the box; a one-bit picture, which prints sharp at
// any size, and a picture smaller than its box as they are.
TEST(PrintPictures, CardPicturesAreHeldAtTheirPrintedSize)
{
    TempProgramFolder folder;
    struct Case {
        const char* file;
        QByteArray bytes;
        QSizeF twips;
        QSize held;
        int depth;
    };
    const Case cases[] = {
        {"logo.gif", pictureBytes(QSize(2400, 1600), "JPG"), QSizeF(600, 600), QSize(125, 125), 32},
        {"front.jpg", pictureBytes(QSize(4000, 2560), "JPG"), QSizeF(4990, 3199), QSize(1040, 667), 32},
        {"back.jpg", pictureBytes(QSize(3000, 2000), "JPG", true), QSizeF(4990, 3199), QSize(1040, 667), 32},
        {"stempel.gif", pictureBytes(QSize(2000, 2000), "PNG"), QSizeF(600, 600), QSize(125, 125), 32},
        {"ttd.gif", pictureBytes(QSize(1200, 800), "PNG", false, QImage::Format_Mono), QSizeF(600, 400),
         QSize(1200, 800), 1},
        {"lain.gif", pictureBytes(QSize(60, 40), "PNG"), QSizeF(800, 800), QSize(60, 40), 32},
    };
    for (const Case& c : cases)
        folder.write(QStringLiteral("images/") + QLatin1String(c.file), c.bytes);
    folder.write(QStringLiteral("images/temp.jpg"), pictureBytes(QSize(1800, 2160), "JPG"));

    PrintPictures p;
    for (const Case& c : cases) {
        const QImage held = p.cardPicture(QLatin1String(c.file), c.twips);
        EXPECT_EQ(held.size(), c.held) << c.file;
        EXPECT_EQ(held.depth(), c.depth) << c.file;
        // The same box again: the same picture, not read again.
        EXPECT_EQ(p.cardPicture(QLatin1String(c.file), c.twips).cacheKey(), held.cacheKey()) << c.file;
    }
    EXPECT_EQ(p.decodeCount(), int(std::size(cases)));
    // Another box: read for it.
    EXPECT_EQ(p.cardPicture(QStringLiteral("logo.gif"), QSizeF(1200, 1200)).size(), QSize(250, 250));

    // The placeholder, for a student without a photo.
    const QImage placeholder = p.photo(QStringLiteral("nobody"), QSizeF(900, 1080));
    EXPECT_EQ(placeholder.size(), QSize(188, 225));
    EXPECT_EQ(report::printBudget().taken(), 0) << "every decoding gave its share back";
}

} // namespace lumadex::test
