// Pictures scaled smoothly: of every format, the right size and colours in
// 32 bits; a picture of more than 32 bits a pixel reduced by averaging the
// pixels each new pixel covers.

#include "platform/ScaledPicture.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>

using namespace lumadex;

namespace {

// A picture of `format` and `size`: its left half `left`, its right half
// `right` (a picture of a colour table made by QImage's conversion of one
// of 32 bits, which gives it a table of the two colours).
QImage halves(QImage::Format format, QSize size, const QColor& left, const QColor& right)
{
    const bool table = format == QImage::Format_Indexed8 || format == QImage::Format_Mono;
    QImage img(size, table ? QImage::Format_RGB32 : format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixelColor(x, y, x < size.width() / 2 ? left : right);
    return table ? img.convertToFormat(format) : img;
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
        && std::abs(a.blue() - b.blue()) <= 1 && std::abs(a.alpha() - b.alpha()) <= 1;
}

std::string text(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

} // namespace

// Reduced, enlarged or both, each format gives the size asked in 32 bits,
// each half in its own colour (a translucent one as translucent).
TEST(ScaledPicture, EveryFormatKeepsItsColoursAndTakesTheSizeAsked)
{
    const QColor orange(255, 128, 0);
    const QColor teal(0, 128, 128);
    const QColor translucentRed(255, 0, 0, 128);
    const struct {
        QImage::Format format;
        QColor left, right;
    } formats[] = {
        {QImage::Format_RGBA64, orange, translucentRed},
        {QImage::Format_RGBA64_Premultiplied, orange, translucentRed},
        {QImage::Format_RGBX64, orange, teal},
        {QImage::Format_Grayscale16, QColor(Qt::black), QColor(Qt::white)},
        {QImage::Format_ARGB32, orange, translucentRed},
        {QImage::Format_ARGB32_Premultiplied, orange, translucentRed},
        {QImage::Format_RGB32, orange, teal},
        {QImage::Format_RGB888, orange, teal},
        {QImage::Format_Grayscale8, QColor(Qt::black), QColor(Qt::white)},
        {QImage::Format_Indexed8, orange, teal},
        {QImage::Format_Mono, QColor(Qt::black), QColor(Qt::white)},
    };
    const struct {
        const char* name;
        QSize from, to;
    } sizes[] = {
        {"reduced by 10", QSize(1000, 600), QSize(100, 60)},
        {"reduced by a fraction", QSize(1003, 607), QSize(300, 200)},
        {"narrower, taller", QSize(400, 100), QSize(100, 300)},
        {"enlarged", QSize(40, 30), QSize(100, 90)},
    };
    for (const auto& f : formats) {
        for (const auto& s : sizes) {
            SCOPED_TRACE(testing::Message() << "format " << f.format << ", " << s.name);
            const QImage source = halves(f.format, s.from, f.left, f.right);
            ASSERT_EQ(source.format(), f.format);
            const QImage scaled = smoothlyScaled(source, s.to);
            ASSERT_EQ(scaled.size(), s.to);
            EXPECT_EQ(scaled.depth(), 32);
            const int h = s.to.height();
            for (const QPoint at : {QPoint(2, 2), QPoint(s.to.width() / 4, h / 2), QPoint(s.to.width() / 2 - 3, h - 1)})
                EXPECT_TRUE(near(scaled.pixelColor(at), f.left)) << text(scaled.pixelColor(at)) << " at " << at.x();
            for (const QPoint at : {QPoint(s.to.width() / 2 + 3, 0), QPoint(s.to.width() * 3 / 4, h / 2),
                                    QPoint(s.to.width() - 1, h - 1)})
                EXPECT_TRUE(near(scaled.pixelColor(at), f.right)) << text(scaled.pixelColor(at)) << " at " << at.x();
        }
    }
}

// Each new pixel is the average of what it covers, a pixel on its border
// counted by the part of it inside: three pixels, black, white, black,
// reduced to two give each a third of the white one.
TEST(ScaledPicture, AReducedPixelAveragesThePartsItCovers)
{
    for (const QImage::Format format : {QImage::Format_RGBA64, QImage::Format_Grayscale16, QImage::Format_Indexed8}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        QImage line(3, 3, QImage::Format_RGBX64);
        line.fill(Qt::black);
        for (int y = 0; y < 3; ++y)
            line.setPixelColor(1, y, Qt::white);
        const QImage scaled = smoothlyScaled(line.convertToFormat(format), QSize(2, 1));
        ASSERT_EQ(scaled.size(), QSize(2, 1));
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(near(scaled.pixelColor(x, 0), QColor(85, 85, 85))) << text(scaled.pixelColor(x, 0));
    }
}
