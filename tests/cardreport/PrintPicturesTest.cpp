// Photo names and the picture files of a print.

#include "cardreport/PrintPictures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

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
    const QImage logo = p.cardPicture(QStringLiteral("logo.gif"));
    EXPECT_EQ(p.cardPicture(QStringLiteral("logo.gif")).cacheKey(), logo.cacheKey());
    EXPECT_TRUE(p.cardPicture(QStringLiteral("lain.gif")).isNull());
    EXPECT_TRUE(p.cardPicture(QStringLiteral("lain.gif")).isNull());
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

} // namespace lumadex::test
