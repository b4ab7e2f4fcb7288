/*
 * Checks the Code 128 encoder and its pictures against worked examples. The examples fix the
 * symbol values, the check value, the character count and the box width. Drawn images are tested
 * pixel by pixel for geometry, and, when the zbarimg tool is installed, read back to their text.
 * Inputs the encoder refuses must give no symbol and no picture. The card layout and the
 * Code128Preview drawer are also tested: when a text cannot be encoded, they keep the picture they
 * already had.
 */
#include "designer/Code128Preview.h"
#include "layout/CardLayout.h"
#include "platform/ui/FormTable.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lumadex;

namespace {

// One worked example: the text, every symbol value from the start code through the check value,
// the character count n and the expected box width in pixels.
struct Case {
    const char* text;
    // The stop pattern is not among these values; modules() adds it as 13 extra modules.
    std::vector<int> values; // start .. check
    int n;
    int width;
};

// Each check value is the start value plus each following value times its position, mod 103. For
// "ABC": 104 + 33·1 + 34·2 + 35·3 = 310, and 310 mod 103 = 1. Widths here follow 12·n + 53, so n =
// 3 gives 89. "1234" opens in set C (105) with two pairs, but "12" and "1234A" stay in set B.
const std::vector<Case> kCases = {
    {"ABC", {104, 33, 34, 35, 1}, 3, 89},
    {"1234", {105, 12, 34, 82}, 2, 77},
    {"123456", {105, 12, 34, 56, 44}, 3, 89},
    {"12345", {104, 17, 99, 23, 45, 53}, 4, 101},
    {"A1234", {104, 33, 99, 12, 34, 95}, 4, 101},
    {"A12345", {104, 33, 17, 99, 23, 45, 64}, 5, 113},
    {"A123", {104, 33, 17, 18, 19, 95}, 4, 101},
    {"1234A", {104, 17, 18, 19, 20, 33, 47}, 5, 113},
    {"A1B", {104, 33, 17, 34, 67}, 3, 89},
    {"12", {104, 17, 18, 54}, 2, 77},
};

// Decodes a picture with zbarimg; "" when nothing was found.
QString zbarDecode(const QImage& img)
{
    // The temporary directory and its PNG are removed when dir leaves scope, which is after
    // zbarimg has finished.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    // The failure strings in angle brackets can never equal a test text, so a save failure or a
    // timeout shows up as a mismatch.
    if (!img.save(file))
        return QStringLiteral("<save failed>");
    QProcess p;
    // --raw prints only the decoded data and -q suppresses status output, so trimmed stdout is the
    // bare text.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!p.waitForFinished(30000))
        return QStringLiteral("<zbarimg timed out>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The preview box stretched as the designer's barcode box shows it, with a
// margin all round so the reader sees a full quiet zone.
QImage forReading(const QImage& img)
{
    // QImage::scaled defaults to fast nearest-neighbour scaling, so every module becomes an exact
    // 4-pixel-wide bar with sharp edges.
    QImage scaled = img.scaled(img.width() * 4, img.height() * 4);
    // The 40-pixel white border on each side is why the new image is 80 pixels larger both ways.
    QImage out(scaled.width() + 80, scaled.height() + 80, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            out.setPixel(x + 40, y + 40, scaled.pixel(x, y));
    return out;
}

} // namespace

TEST(Code128, PatternTableIsTheSymbology)
{
    // Spot values: 99 is CODE C, and 103 to 105 are the three start codes.
    EXPECT_EQ(code128Pattern(0), QStringLiteral("11011001100"));
    EXPECT_EQ(code128Pattern(99), QStringLiteral("10111011110"));
    EXPECT_EQ(code128Pattern(103), QStringLiteral("11010000100"));
    EXPECT_EQ(code128Pattern(104), QStringLiteral("11010010000"));
    EXPECT_EQ(code128Pattern(105), QStringLiteral("11010011100"));
    EXPECT_EQ(code128StopPattern(), QStringLiteral("1100011101011"));
    EXPECT_TRUE(code128Pattern(-1).isEmpty());
    EXPECT_TRUE(code128Pattern(106).isEmpty());

    QSet<QString> seen;
    // Every one of the 106 patterns is 11 modules long, starts with a bar, ends with a space and
    // has an even number of bar modules. The set size then shows that no two values share a
    // pattern.
    for (int v = 0; v <= 105; ++v) {
        const QString p = code128Pattern(v);
        ASSERT_EQ(p.size(), 11) << v;
        EXPECT_EQ(p.front(), QLatin1Char('1')) << v;
        EXPECT_EQ(p.back(), QLatin1Char('0')) << v;
        EXPECT_EQ(p.count(QLatin1Char('1')) % 2, 0) << v; // even bar modules
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 106);
}

TEST(Code128, ValuesCheckAndWidthOfTheExamples)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto s = encodeCode128(QString::fromLatin1(c.text));
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->values, c.values);
        EXPECT_EQ(s->checkValue, c.values.back());
        EXPECT_EQ(s->count, c.n);
        // The count function has to agree with the full encoder.
        EXPECT_EQ(code128CharCount(QString::fromLatin1(c.text)), c.n);
        EXPECT_EQ(s->boxWidthPx(), c.width);
        // 11 modules per symbol plus the 13-module stop; "ABC" gives 11·5 + 13 = 68.
        EXPECT_EQ(s->modules().size(), 11 * static_cast<int>(c.values.size()) + 13);
    }
}

TEST(Code128, CountRules)
{
    EXPECT_EQ(code128CharCount(QStringLiteral("")), 0);
    EXPECT_EQ(code128CharCount(QStringLiteral("AB123")), 5);            // run of 3 stays in B
    EXPECT_EQ(code128CharCount(QStringLiteral("AB123456")), 2 + 1 + 3);  // CODE C + 3 pairs
    // Eight digits at the start use START C and need no extra symbol.
    EXPECT_EQ(code128CharCount(QStringLiteral("12345678")), 4);          // START C + 4 pairs
    // An odd run of digits puts its first digit in set B, so the pairs that follow line up.
    EXPECT_EQ(code128CharCount(QStringLiteral("AB1234567")), 2 + 2 + 3); // one in B, switch, 3 pairs
}

TEST(Code128, LowerCaseIsSetB)
{
    const auto s = encodeCode128(QStringLiteral("a"));
    ASSERT_TRUE(s.has_value());
    // Set B value is the character code minus 32: 'a' (97) gives 65.
    EXPECT_EQ(s->values[1], 65);
}

TEST(Code128, DrawingGeometry)
{
    const QImage img = drawCode128(QStringLiteral("ABC"), 2);
    ASSERT_FALSE(img.isNull());
    // Scale 2 changes only the height: 8 + 12·scale, so 32 here and 20 at scale 1, as checked
    // below. The width is still 89.
    EXPECT_EQ(img.size(), QSize(89, 32));
    const QString modules = encodeCode128(QStringLiteral("ABC"))->modules();
    ASSERT_EQ(modules.size(), 68);
    for (int x = 0; x < img.width(); ++x) {
        // Modules are one pixel wide and start after a 12-pixel quiet zone. Bars fill only rows 4
        // to 27; everything else must be white.
        const int k = x - 12;
        const bool bar = k >= 0 && k < modules.size() && modules.at(k) == QLatin1Char('1');
        for (int y = 0; y < img.height(); ++y) {
            const bool black = img.pixel(x, y) == qRgb(0, 0, 0);
            const bool inBars = y >= 4 && y < 28;
            ASSERT_EQ(black, bar && inBars) << "x " << x << " y " << y;
        }
    }
    // Last module at x = 79, a bar (the stop's closing bar).
    EXPECT_EQ(img.pixel(79, 10), qRgb(0, 0, 0));
    // 12 + 68 = 80, so x = 80 is the first quiet-zone pixel on the right.
    EXPECT_EQ(img.pixel(80, 10), qRgb(255, 255, 255));

    EXPECT_EQ(drawCode128(QStringLiteral("ABC"), 1).height(), 20);
    // One pixel is 15 twips in each direction.
    EXPECT_EQ(pixelsToTwips(img.size()), QSize(89 * 15, 32 * 15));
}

TEST(Code128, DrawnSymbolsDecodeToTheirText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg not installed";
    // Texts that go through several code-set switches, plus punctuation and spaces from set B.
    const QStringList texts = {QStringLiteral("ABC"), QStringLiteral("1234"), QStringLiteral("12345"),
                               QStringLiteral("A12345"), QStringLiteral("1234A"), QStringLiteral("NIS"),
                               QStringLiteral("No. Induk {x}~"), QStringLiteral("2023/07-118")};
    for (const QString& t : texts) {
        const QImage img = drawCode128(t, 2);
        ASSERT_FALSE(img.isNull()) << t.toStdString();
        EXPECT_EQ(zbarDecode(forReading(img)), t);
    }
}

TEST(Code128, TextsThatCannotBeEncodedDrawNothing)
{
    // longest is the largest length still accepted: its drawing is 32765 pixels wide, 12·2726 +
    // 53.
    const QString tooLong(2727, QLatin1Char('A'));     // (2727 + 3) x 12 + 17 > 32767
    const QString longest(2726, QLatin1Char('A'));
    // Refused: an empty text, a control character, a character above 127, DEL, and one character
    // too many.
    const QStringList bad = {QString(), QStringLiteral("A\tB"), QStringLiteral("Nomor Induk \u00e9"),
                             QStringLiteral("\u007f"), tooLong};
    for (const QString& t : bad) {
        EXPECT_FALSE(canEncodeCode128(t));
        EXPECT_FALSE(encodeCode128(t).has_value());
        EXPECT_TRUE(drawCode128(t).isNull());
    }
    EXPECT_TRUE(canEncodeCode128(longest));
    EXPECT_TRUE(encodeCode128(longest).has_value());
    EXPECT_EQ(drawCode128(longest).width(), 32765);
    // Scale must be at least 1, and a scale as large as 2731 is refused too.
    EXPECT_TRUE(drawCode128(QStringLiteral("A"), 0).isNull());
    EXPECT_TRUE(drawCode128(QStringLiteral("A"), 2731).isNull());
}

// The layout itself decides: front text 1 previews the key caption only when
// Code 128 can encode it, and otherwise leaves barcode 1's picture alone.
TEST(Code128, FrontTextOnePreviewsOnlyCaptionsCode128CanEncode)
{
    test::TempProgramFolder folder;
    CardLayout l;
    l.setBarcodeType(1, QStringLiteral("QR Code"));
    ASSERT_EQ(l.barcode(1).picture, BarcodePicture::QrSample);
    // Each refused caption leaves the QR sample in place, even after front text 1 is set again.
    const QStringList refused = {QString(), QStringLiteral("Nomor Induk \u00e9"), QStringLiteral("A\tB"),
                                 QString(2727, QLatin1Char('A'))};
    for (const QString& caption : refused) {
        l.setFieldCaption(0, caption);
        l.setText1(0, QStringLiteral("Kartu"));
        EXPECT_EQ(l.barcode(1).picture, BarcodePicture::QrSample) << caption.size();
    }
    for (const QString& caption : {QStringLiteral("NIS"), QString(2726, QLatin1Char('A'))}) {
        l.setFieldCaption(0, caption);
        l.setText1(0, QStringLiteral("Kartu"));
        EXPECT_EQ(l.barcode(1).picture, BarcodePicture::Code128Preview) << caption.size();
        EXPECT_EQ(l.barcode(1).previewText, caption);
    }
    // An empty caption cannot be encoded, so the preview drawn for the 2726-character caption
    // stays.
    l.setFieldCaption(0, QString());
    l.setText1(0, QStringLiteral("Kartu Pelajar"));
    EXPECT_EQ(l.label(frontText(0)).caption, QStringLiteral("Kartu Pelajar"));
    EXPECT_EQ(l.barcode(1).previewText, QString(2726, QLatin1Char('A'))) << "the last preview stays";
}

TEST(Code128, DrawerKeepsThePictureWhenTheTextCannotBeEncoded)
{
    Code128Preview drawer;
    QImage box;
    ASSERT_TRUE(drawer.draw(box, 2, QStringLiteral("A12345"), false));
    EXPECT_EQ(box.width(), 113);
    const QImage before = box;

    // A failed draw returns false and leaves the box as it was.
    EXPECT_FALSE(drawer.draw(box, 2, QStringLiteral("Nama\u00e9"), false));
    EXPECT_EQ(box, before);
    EXPECT_FALSE(drawer.draw(box, 2, QString(), false));
    EXPECT_EQ(box, before);

    // A shorter text leaves nothing of the previous drawing.
    ASSERT_TRUE(drawer.draw(box, 2, QStringLiteral("12"), false));
    // The new box must equal a fresh drawing of "12" exactly, so the narrower symbol leaves no
    // trace of the 113-pixel one.
    EXPECT_EQ(box, drawCode128(QStringLiteral("12"), 2));
}
