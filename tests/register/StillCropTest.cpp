#include "tests/support/FakeCamera.h"
#include "register/camera/StillCrop.h"

#include <gtest/gtest.h>

using namespace lumadex;

TEST(StillCrop, TheSelectionCentresOnThePointerAndStaysInsideTheStill)
{
    const QSize still(455, 341);
    struct Case {
        QPoint pointer;
        QSize selection;
        QRect placed;
    };
    const Case cases[] = {
        {{300, 200}, {200, 250}, {200, 75, 200, 250}},
        {{5, 3}, {200, 250}, {0, 0, 200, 250}},           // near the top left corner
        {{450, 340}, {200, 250}, {255, 91, 200, 250}},    // ends at the right and bottom edges
        {{100, 100}, {125, 150}, {38, 25, 125, 150}},     // odd width: halved to 62
        {{-20, 500}, {455, 341}, {0, 0, 455, 341}},       // as large as the still
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeSelection(c.pointer, c.selection, still), c.placed) << c.pointer.x() << "," << c.pointer.y();

    // The outline: corners (199, 74) and (402, 327) with the right and bottom
    // just outside, so its last column is 401 and its last row 326.
    const QRect outline = selectionOutline(QRect(200, 75, 200, 250));
    EXPECT_EQ(outline.topLeft(), QPoint(199, 74));
    EXPECT_EQ(outline.bottomRight(), QPoint(401, 326));
}

TEST(StillCrop, TheBoxesGiveAWholeNumberFromOneToTheStillsSize)
{
    const QSize still(455, 341);
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"200", 200}, {" 120 ", 120}, {"120 px", 120}, {"+7", 7}, {"0", 1},   {"-5", 1},
        {"9999", 455}, {"99999999999999999999", 455}, {"", 125}, {"abc", 125}, {"1", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectionSize(QString::fromLatin1(c.text), QStringLiteral("250"), still).width(), c.width) << c.text;
    EXPECT_EQ(selectionSize(QStringLiteral("200"), QString(), still).height(), 150);
    EXPECT_EQ(selectionSize(QStringLiteral("200"), QStringLiteral("400"), still).height(), 341);
    EXPECT_EQ(selectionSize(QString(), QString(), QSize(100, 80)), QSize(100, 80));
}

TEST(StillCrop, MovesTurnTheOutlineBlackAndWhiteAndAClickCutsThePixelsUnderTheSelection)
{
    const QImage still = cameraTestPattern(QSize(455, 341));
    StillCrop crop;
    EXPECT_FALSE(crop.moveTo({10, 10}, {50, 50})); // no capture yet
    EXPECT_FALSE(crop.cutAt({10, 10}, {50, 50}));
    EXPECT_TRUE(crop.crop().isNull());

    crop.capture(still);
    EXPECT_TRUE(crop.selecting());
    EXPECT_EQ(crop.crop(), still); // the whole still until a cut
    const QColor colours[] = {Qt::black, Qt::white, Qt::black};
    for (const QColor& expected : colours) {
        ASSERT_TRUE(crop.moveTo({300, 200}, {200, 250}));
        EXPECT_EQ(crop.outlineColour(), expected);
    }

    ASSERT_TRUE(crop.cutAt({300, 200}, {200, 250}));
    EXPECT_FALSE(crop.selecting());
    ASSERT_EQ(crop.crop().size(), QSize(200, 250));
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(crop.crop().pixel(x, y), still.pixel(200 + x, 75 + y)) << x << "," << y;
    EXPECT_FALSE(crop.cutAt({10, 10}, {50, 50})); // once cut, clicks do nothing until the next capture

    // A new capture starts again with white, so the first outline is black.
    crop.capture(still);
    crop.moveTo({1, 1}, {10, 10});
    EXPECT_EQ(crop.outlineColour(), QColor(Qt::black));
}

TEST(StillCrop, TheStillIsTheFrameAtThePreviewsWidthAndAspect)
{
    EXPECT_EQ(stillSize(455, 0.75), QSize(455, 341));
    EXPECT_EQ(stillSize(455, 9.0 / 16), QSize(455, 256));
    const QImage frame = cameraTestPattern(QSize(640, 480));
    EXPECT_EQ(stillOfFrame(frame, QSize(455, 341)).size(), QSize(455, 341));
    EXPECT_EQ(stillOfFrame(frame, QSize(640, 480)), frame); // same size: the very pixels
}

// A frame of a colour table (1 bit or 8) shrunk to less than half keeps its
// colours in the still.
TEST(StillCrop, TheStillOfAFrameOfAColourTableKeepsItsColours)
{
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8}) {
        QImage frame(640, 480, format);
        frame.setColorTable({qRgb(0, 160, 40), qRgb(0, 150, 40)});
        frame.fill(0);
        const QImage still = stillOfFrame(frame, QSize(160, 120));
        EXPECT_EQ(still.format(), QImage::Format_RGB32) << format;
        EXPECT_EQ(still.pixelColor(80, 60), QColor(0, 160, 40)) << format;
    }
}
