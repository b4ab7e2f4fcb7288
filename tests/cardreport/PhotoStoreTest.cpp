// Photos kept for a print outlive the store that holds them.

#include "cardreport/PhotoStore.h"
#include "cardreport/PrintPictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>
#include <vector>

namespace lumadex::test {

TEST(PhotoStore, KeptPicturesAreExactCopiesThatOutliveTheStore)
{
    std::vector<QImage> kept;
    std::vector<QImage> originals;
    {
        PhotoStore store;
        // 300 pictures in three widths and two formats, each with a black top-left and a white
        // bottom-right pixel, so exact copies can be checked.
        for (int i = 0; i < 300; ++i) { // several blocks' worth
            QImage img(261 + i % 3, 329, i % 2 ? QImage::Format_RGB32 : QImage::Format_RGB888);
            img.fill(QColor::fromHsv(i % 360, 200, 200));
            img.setPixelColor(0, 0, Qt::black);
            img.setPixelColor(img.width() - 1, img.height() - 1, Qt::white);
            originals.push_back(img);
            kept.push_back(store.keep(img));
        }
    }
    // The store is gone at this point, yet every kept picture must still hold its pixels.
    for (size_t i = 0; i < kept.size(); ++i) {
        // keep turns both RGB32 and RGB888 input into RGB888.
        ASSERT_EQ(kept[i].format(), QImage::Format_RGB888) << i;
        ASSERT_EQ(kept[i].size(), originals[i].size()) << i;
        EXPECT_EQ(kept[i].pixelColor(5, 5), originals[i].pixelColor(5, 5)) << i;
        EXPECT_EQ(kept[i].pixelColor(0, 0), QColor(Qt::black)) << i;
        EXPECT_EQ(kept[i].pixelColor(kept[i].width() - 1, kept[i].height() - 1), QColor(Qt::white)) << i;
    }
    // Copies share the memory; the last one gone gives it back.
    QImage copy = kept.front();
    // The copy still shares the pixels after every other holder is cleared.
    kept.clear();
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::black));
}

TEST(PhotoStore, PicturesWithTransparencyStayAsTheyAre)
{
    PhotoStore store;
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QImage kept = store.keep(img);
    // A picture with an alpha channel keeps its format, and a null picture stays null.
    EXPECT_EQ(kept.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(store.keep(QImage()).isNull());
}

TEST(PrintPictures, PrintedPixelsAreThreeHundredDotsAnInch)
{
    // Pixels are twips at 300 dpi: 900 × 300 / 1440 = 187.5 becomes 188, 1080 becomes 225, and
    // 1440 becomes 300. A zero or negative side still gives 1.
    EXPECT_EQ(PrintPictures::printedPixels(QSizeF(900, 1080)), QSize(188, 225));
    EXPECT_EQ(PrintPictures::printedPixels(QSizeF(1440, 1440)), QSize(300, 300));
    EXPECT_EQ(PrintPictures::printedPixels(QSizeF(0, -5)), QSize(1, 1));
    // Only slashes are replaced; a backslash or colon is left in the name.
    EXPECT_EQ(PrintPictures::photoName(QStringLiteral("12/A/2024")), QStringLiteral("12-A-2024"));
    EXPECT_EQ(PrintPictures::photoName(QStringLiteral("a\\b:c")), QStringLiteral("a\\b:c"));
}

} // namespace lumadex::test
