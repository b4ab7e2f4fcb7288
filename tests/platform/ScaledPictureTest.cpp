// Pictures scaled smoothly: of every format, the right size and colours in
// 32 bits; a picture of another format than Qt scales as it is reduced by
// picking pixels down to twice its new size and averaging those.

#include "platform/ScaledPicture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QColorSpace>

#include <cmath>
#include <cstdlib>

using namespace lumadex;

namespace {

bool ofATable(QImage::Format format)
{
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

// A picture of `format` and `size`: its left half `left`, its right half
// `right` (a picture of a colour table has a table of the two colours).
QImage halves(QImage::Format format, QSize size, const QColor& left, const QColor& right)
{
    QImage img(size, format);
    if (ofATable(format))
        img.setColorTable({left.rgba(), right.rgba()});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (ofATable(format))
                img.setPixel(x, y, x < size.width() / 2 ? 0 : 1);
            else
                img.setPixelColor(x, y, x < size.width() / 2 ? left : right);
        }
    return img;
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
        {QImage::Format_BGR888, orange, teal},
        {QImage::Format_RGBX8888, orange, teal},
        {QImage::Format_RGBA8888, orange, translucentRed},
        {QImage::Format_RGB16, QColor(Qt::black), QColor(Qt::white)},
        {QImage::Format_A2RGB30_Premultiplied, orange, QColor(0, 0, 255, 85)},
        {QImage::Format_RGBA16FPx4, orange, translucentRed},
        {QImage::Format_Grayscale8, QColor(Qt::black), QColor(Qt::white)},
        {QImage::Format_Indexed8, orange, teal},
        {QImage::Format_Indexed8, orange, translucentRed},
        {QImage::Format_Mono, QColor(Qt::black), QColor(Qt::white)},
        {QImage::Format_Mono, orange, translucentRed},
        {QImage::Format_MonoLSB, orange, teal},
    };
    const struct {
        const char* name;
        QSize from, to;
    } sizes[] = {
        {"reduced by 10", QSize(1000, 600), QSize(100, 60)},
        {"reduced by a fraction", QSize(1003, 607), QSize(300, 200)},
        // every pixel read, two to each new one
        {"halved", QSize(200, 120), QSize(100, 60)},
        // twice the new size picked of them
        {"halved, and one more", QSize(201, 121), QSize(100, 60)},
        // every pixel read, the new ones covering less than two
        {"halved, but one less", QSize(199, 119), QSize(100, 60)},
        {"reduced across only", QSize(1000, 60), QSize(100, 60)},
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

namespace {

// The formats of a picture as the decoders give them, and those QImage
// converts for the reduction.
const QImage::Format kFormats[] = {
    QImage::Format_RGBA64,   QImage::Format_RGBA64_Premultiplied, QImage::Format_RGBX64,
    QImage::Format_Grayscale16, QImage::Format_ARGB32,           QImage::Format_RGB32,
    QImage::Format_RGB888,   QImage::Format_RGBA8888,             QImage::Format_A2BGR30_Premultiplied,
    QImage::Format_RGBA32FPx4, QImage::Format_Grayscale8,         QImage::Format_Indexed8,
    QImage::Format_Mono,     QImage::Format_MonoLSB,
};

bool grey(QImage::Format format)
{
    return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16
        || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

bool translucent(QImage::Format format)
{
    return QImage(1, 1, format).hasAlphaChannel();
}

// A picture of one colour, `colour`, of `format` and `size`.
QImage filled(QImage::Format format, QSize size, const QColor& colour)
{
    return halves(format, size, colour, colour);
}

// Of two pictures of one size, the mean difference of their colours,
// premultiplied, and the largest.
std::pair<double, int> difference(const QImage& a, const QImage& b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    int most = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(pa.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff));
                sum += d;
                most = std::max(most, d);
            }
    }
    return {sum / (4.0 * pa.width() * pa.height()), most};
}

} // namespace

// Reduced to one pixel on a side, or on both, a picture of one colour gives
// that colour, whatever its format and however many pixels it had.
TEST(ScaledPicture, OnePixelOnASideKeepsTheColour)
{
    const QColor colour(200, 100, 40);
    const QColor seeThrough(40, 160, 220, 100);
    const struct {
        QSize from, to;
    } sizes[] = {
        {QSize(37, 23), QSize(1, 1)},   {QSize(37, 23), QSize(1, 23)}, {QSize(37, 23), QSize(37, 1)},
        {QSize(1, 500), QSize(1, 1)},   {QSize(2, 2), QSize(1, 1)},    {QSize(3, 3), QSize(1, 1)},
        {QSize(1000, 3), QSize(1, 2)},
    };
    for (const QImage::Format format : kFormats) {
        const QColor c = grey(format) ? QColor(Qt::white) : translucent(format) ? seeThrough : colour;
        for (const auto& s : sizes) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << s.from.width() << " x "
                                            << s.from.height() << " to " << s.to.width() << " x " << s.to.height());
            const QImage source = filled(format, s.from, c);
            const QColor expected = source.pixelColor(0, 0);
            const QImage scaled = smoothlyScaled(source, s.to);
            ASSERT_EQ(scaled.size(), s.to);
            for (int y = 0; y < s.to.height(); ++y)
                for (int x = 0; x < s.to.width(); ++x)
                    EXPECT_TRUE(near(scaled.pixelColor(x, y), expected)) << text(scaled.pixelColor(x, y));
        }
    }
}

// Of a picture more than twice as large as its new size, twice the new size
// of its pixels are read on that side, the one nearest to the middle of
// each even share, and averaged two to a new pixel: of eight pixels 0, 10,
// 20 ... 70 reduced to two, the second and fourth, and the sixth and the
// eighth, across and down.
TEST(ScaledPicture, APictureMoreThanTwiceAsLargeIsReadAtTheMiddles)
{
    QImage ramp(8, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ramp.scanLine(y)[x] = uchar(10 * x);
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "across" : "down");
        const QImage source = across ? ramp : ramp.transformed(QTransform().rotate(90));
        const QImage scaled = smoothlyScaled(source, across ? QSize(2, 1) : QSize(1, 2));
        ASSERT_FALSE(scaled.isNull());
        const QColor first = scaled.pixelColor(0, 0);
        const QColor second = across ? scaled.pixelColor(1, 0) : scaled.pixelColor(0, 1);
        EXPECT_EQ(first.red(), 20) << text(first);
        EXPECT_EQ(second.red(), 60) << text(second);
    }
}

// A picture of 16 bits a colour is averaged at 16 bits: of 0 and 254 (of
// 65535) side by side, 127, which is 0 at 8 bits (each taken to 8 bits
// first, 0 and 1, would give 1).
TEST(ScaledPicture, SixteenBitColoursAreAveragedAtSixteenBits)
{
    for (const QImage::Format format : {QImage::Format_RGBX64, QImage::Format_RGBA64,
                                        QImage::Format_RGBA64_Premultiplied, QImage::Format_Grayscale16}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        QImage stripes(40, 10, format);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x) {
                const quint16 c = x % 2 ? 254 : 0;
                if (format == QImage::Format_Grayscale16)
                    reinterpret_cast<quint16*>(stripes.scanLine(y))[x] = c;
                else
                    stripes.setPixelColor(x, y, QColor::fromRgba64(c, c, c));
            }
        const QImage scaled = smoothlyScaled(stripes, QSize(20, 5));
        ASSERT_EQ(scaled.size(), QSize(20, 5));
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(scaled.pixel(x, 2), qRgb(0, 0, 0)) << x;
    }
}

// A new pixel is the mean of premultiplied colours: of an opaque red and a
// fully transparent blue, as much of each, a red of half its alpha (the
// blue, of no alpha, adds nothing); and a translucent colour keeps its
// colour and alpha, not its alpha squared.
TEST(ScaledPicture, TransparencyIsAveragedPremultiplied)
{
    for (const QImage::Format format :
         {QImage::Format_RGBA64, QImage::Format_RGBA64_Premultiplied, QImage::Format_ARGB32,
          QImage::Format_RGBA8888, QImage::Format_RGBA16FPx4, QImage::Format_Indexed8, QImage::Format_Mono}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        for (const QSize from : {QSize(2, 1), QSize(8, 3), QSize(9, 5)}) {
            const QImage scaled = smoothlyScaled(halves(format, from, QColor(255, 0, 0), QColor(0, 0, 255, 0)), QSize(1, 1));
            ASSERT_EQ(scaled.size(), QSize(1, 1));
            const QColor c = scaled.pixelColor(0, 0);
            // an odd pixel in the middle goes half to each side
            EXPECT_TRUE(near(c, QColor(255, 0, 0, 128)) || (from.width() % 2 && std::abs(c.alpha() - 128) <= 15))
                << text(c) << " of " << from.width();
            EXPECT_EQ(c.blue(), 0) << text(c);
        }
        const QColor seeThrough = QColor::fromRgba64(65535, 20000, 0, 40000);
        const QImage scaled = smoothlyScaled(filled(format, QSize(300, 200), seeThrough), QSize(70, 40));
        ASSERT_FALSE(scaled.isNull());
        EXPECT_TRUE(near(scaled.pixelColor(35, 20), QColor(255, 78, 0, 156))) << text(scaled.pixelColor(35, 20));
    }
}

// A picture of a colour table keeps its colours where they are not mixed
// with others: every pixel of a reduced block of one colour is that colour,
// not a dither of the colours of its table.
TEST(ScaledPicture, AColourTableKeepsItsColours)
{
    const QVector<QRgb> table = {qRgb(250, 20, 20), qRgb(20, 250, 20), qRgb(20, 20, 250), qRgb(128, 128, 128)};
    QImage blocks(1600, 1200, QImage::Format_Indexed8);
    blocks.setColorTable(table);
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x)
            blocks.scanLine(y)[x] = uchar((x / 400 + y / 400) % table.size());
    const QImage scaled = smoothlyScaled(blocks, QSize(160, 120));
    ASSERT_EQ(scaled.size(), QSize(160, 120));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            if (x % 40 == 0 || x % 40 == 39 || y % 40 == 0 || y % 40 == 39)
                continue; // a border between blocks
            ASSERT_EQ(scaled.pixel(x, y), table[(x / 40 + y / 40) % table.size()] | 0xff000000u)
                << x << ", " << y;
        }
}

// Every format reduced gives what Qt's own smooth scaling of a 32-bit copy
// of it gives, within a little: its colours in their places, premultiplied
// right.
TEST(ScaledPicture, ReducedAsQtScalesA32BitCopy)
{
    const QSize from(900, 700);
    QImage smooth(from, QImage::Format_ARGB32);
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            const double u = double(x) / from.width(), v = double(y) / from.height();
            smooth.setPixel(x, y, qRgba(int(255 * u), int(255 * v), int(127 + 127 * std::sin(6 * u + 4 * v)),
                                        int(255 - 200 * std::abs(u - v))));
        }
    for (const QImage::Format format : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        // (QImage's conversion to a colour table of one bit dithers, to one
        // of 8 bits it quantizes: a grey ramp of such a table instead.)
        QImage source = smooth.convertToFormat(ofATable(format) ? QImage::Format_Grayscale8 : format);
        if (ofATable(format)) {
            source = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
            if (format != QImage::Format_Indexed8) {
                QImage bits(from, format);
                bits.setColorTable({qRgb(30, 60, 90), qRgba(250, 200, 100, 150)});
                for (int y = 0; y < from.height(); ++y)
                    for (int x = 0; x < from.width(); ++x)
                        bits.setPixel(x, y, (x / 150 + y / 140) % 2);
                source = bits;
            }
        }
        ASSERT_EQ(source.format(), format);
        for (const QSize to : {QSize(300, 350), QSize(100, 70), QSize(449, 351), QSize(451, 349)}) {
            SCOPED_TRACE(testing::Message() << "to " << to.width() << " x " << to.height());
            const QImage scaled = smoothlyScaled(source, to);
            ASSERT_EQ(scaled.size(), to);
            const QImage qt = source
                                  .convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                            : QImage::Format_RGB32)
                                  .scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const auto [mean, most] = difference(scaled, qt);
            EXPECT_LE(mean, 1.5);
            EXPECT_LE(most, 40); // at the edges of the one-bit blocks
        }
    }
}

// The reduced picture keeps the picture's resolution and colour space.
TEST(ScaledPicture, KeepsResolutionAndColourSpace)
{
    for (const QImage::Format format : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        QImage source = filled(format, QSize(400, 300), grey(format) ? QColor(Qt::white) : QColor(10, 20, 30));
        source.setDotsPerMeterX(11811);
        source.setDotsPerMeterY(5906);
        source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QImage scaled = smoothlyScaled(source, QSize(100, 60));
        ASSERT_EQ(scaled.size(), QSize(100, 60));
        EXPECT_EQ(scaled.dotsPerMeterX(), 11811);
        EXPECT_EQ(scaled.dotsPerMeterY(), 5906);
        EXPECT_EQ(scaled.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }
}
