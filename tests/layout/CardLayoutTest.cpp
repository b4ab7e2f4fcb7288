#include "layout/CardLayout.h"

#include "tests/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// One static measure that outlives every layout the tests build from it.
const FakeMeasure kMeasure;

// A layout whose value lists read their choices from a fixed map.
CardLayout layoutWith(QMap<QString, QString> settings = {})
{
    CardLayout l(&kMeasure);
    // The reader returns the map's value for a key it holds and the caller's default otherwise.
    // The map is captured by value, so it still exists after layoutWith returns.
    l.setSettingReader([settings](const QString& key, const QString& def) {
        return settings.contains(key) ? settings.value(key) : def;
    });
    return l;
}

struct PaperCase {
    const char* type;
    bool accepted;
    const char* left;
    const char* right;
};

TEST(CardLayoutPaper, PaperTypeSetsItsMargins)
{
    // Each case starts from margins 2.5 and 3. An accepted type replaces both with its own, while
    // an unknown or empty type returns false and leaves both untouched.
    const PaperCase cases[] = {
        {"A4 HVS", true, "1.2", "0"},
        {"A4 PVC", true, "1.7", "0"},
        {"ID Card CR80i", true, "0", "0"},
        {"Letter", false, "2.5", "3"},
        {"", false, "2.5", "3"},
    };
    for (const PaperCase& c : cases) {
        CardLayout l;
        l.setMarginLeft(QStringLiteral("2.5"));
        l.setMarginRight(QStringLiteral("3"));
        EXPECT_EQ(l.setPaperType(QString::fromUtf8(c.type)), c.accepted) << c.type;
        EXPECT_EQ(l.marginLeft(), QString::fromLatin1(c.left)) << c.type;
        EXPECT_EQ(l.marginRight(), QString::fromLatin1(c.right)) << c.type;
    }
}

TEST(CardLayoutPaper, MarginTextsReadAsCentimetres)
{
    // Margin text read as centimetres: a comma counts as the decimal point, a second point ends
    // the number ("1.2.5" gives 1.2), inner and outer spaces are dropped ("1 5" gives 15),
    // trailing letters are ignored ("3cm" gives 3), and text without digits gives 0.
    const struct { const char* text; double cm; } cases[] = {
        {"1.2", 1.2}, {"1,7", 1.7}, {"", 0}, {".", 0}, {"1.2.5", 1.2}, {"1 5", 15}, {" 2 ", 2}, {"abc", 0}, {"3cm", 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(marginCm(QString::fromUtf8(c.text)), c.cm) << c.text;
    // 567 twips to the centimetre, so 1.7 gives 963.9.
    EXPECT_DOUBLE_EQ(marginTwips(QStringLiteral("1.7")), 1.7 * 567);
}

struct BarcodeCase {
    const char* type;
    bool accepted;
    bool visible;
    bool listEnabled;
    float width, height;
    BarcodePicture picture;
};

TEST(CardLayoutBarcode, TypeShowsSizesAndPicturesTheBox)
{
    // Each box starts at 777 × 333 with no picture, so any value left unchanged shows what the
    // type did not write. Code 128 and QR Code set their own size and sample. "Desable" is
    // accepted, hides the box and its value list, and keeps the size. An unknown type is refused
    // and changes nothing.
    const BarcodeCase cases[] = {
        {"Code 128", true, true, true, 1200, 300, BarcodePicture::Code128Sample},
        {"QR Code", true, true, true, 500, 500, BarcodePicture::QrSample},
        {"Desable", true, false, false, 777, 333, BarcodePicture::None},
        {"code 39", false, true, true, 777, 333, BarcodePicture::None},
    };
    // Both barcode boxes follow the same rules.
    for (int which : {1, 2}) {
        for (const BarcodeCase& c : cases) {
            CardLayout l;
            BarcodeBox& b = l.barcode(which);
            b.width = 777;
            b.height = 333;
            b.picture = BarcodePicture::None;
            EXPECT_EQ(l.setBarcodeType(which, QString::fromUtf8(c.type)), c.accepted) << c.type;
            EXPECT_EQ(b.visible, c.visible) << c.type;
            EXPECT_EQ(b.valueListEnabled, c.listEnabled) << c.type;
            EXPECT_EQ(b.width, c.width) << c.type;
            EXPECT_EQ(b.height, c.height) << c.type;
            EXPECT_EQ(b.picture, c.picture) << c.type;
        }
    }
}

TEST(CardLayoutBarcode, BoxBelowTheCardMovesToTheCornerAtAnyType)
{
    // A box whose top is past 3000 moves to (100, 100) for any accepted type, including "Desable".
    // A box at exactly 3000 stays put, and a refused type moves nothing even at 3100.
    const struct { float top; const char* type; float newLeft, newTop; } cases[] = {
        {3100, "Desable", 100, 100}, {3001, "QR Code", 100, 100}, {3000, "Code 128", 50, 3000},
        {3100, "nonsense", 50, 3100},
    };
    for (const auto& c : cases) {
        CardLayout l;
        l.barcode(2).left = 50;
        l.barcode(2).top = c.top;
        l.setBarcodeType(2, QString::fromUtf8(c.type));
        EXPECT_EQ(l.barcode(2).left, c.newLeft) << c.type << c.top;
        EXPECT_EQ(l.barcode(2).top, c.newTop) << c.type << c.top;
    }
}

TEST(CardLayoutBarcode, SampleFollowsTheTypeAndDisabledKeepsItsPicture)
{
    // While the type is "Desable", applyBarcodeSample keeps whatever picture is set. Once the type
    // is back to QR Code, it replaces the picture with the QR sample.
    CardLayout l;
    l.setBarcodeType(1, QStringLiteral("QR Code"));
    l.setBarcodeType(1, QStringLiteral("Desable"));
    l.barcode(1).picture = BarcodePicture::Code128Preview;
    l.applyBarcodeSample(1);
    EXPECT_EQ(l.barcode(1).picture, BarcodePicture::Code128Preview);
    l.setBarcodeType(1, QStringLiteral("QR Code"));
    l.barcode(1).picture = BarcodePicture::Code128Preview;
    l.applyBarcodeSample(1);
    EXPECT_EQ(l.barcode(1).picture, BarcodePicture::QrSample);
}

TEST(CardLayoutCaptions, FieldCaptionReachesLabelSampleValueAndLists)
{
    // The stored choice for box 2 is "Kelas", which only exists once field 7 has that caption. Box
    // 1 has no stored choice and shows the first caption.
    CardLayout l = layoutWith({{QStringLiteral("cmbnilaibarcode2"), QStringLiteral("Kelas")}});
    l.setFieldCaption(7, QStringLiteral("Kelas"));
    l.setFieldCaption(0, QStringLiteral("NIS"));
    EXPECT_EQ(l.label(fieldCaption(0)).caption, QStringLiteral("NIS"));
    EXPECT_EQ(l.text4(0), QStringLiteral("NIS"));
    EXPECT_EQ(l.label(fieldValue(0)).caption, QStringLiteral(": NIS"));
    // Each box's value list is the whole list of field captions, refilled when a caption changes.
    EXPECT_EQ(l.barcode(1).valueItems, l.fieldCaptions());
    EXPECT_EQ(l.barcode(1).valueText(), QStringLiteral("NIS"));
    EXPECT_EQ(l.barcode(2).valueText(), QStringLiteral("Kelas"));
    // A caption label that sizes itself fits the new caption.
    EXPECT_EQ(l.label(fieldCaption(0)).width, 300);
    // "NIS" is 3 characters of 100 twips on one line of 200, so the label fits to 300 × 200.
    EXPECT_EQ(l.label(fieldCaption(0)).height, 200);
}

TEST(CardLayoutCaptions, ValueLabelCarriesTheColonOnlyWhileItsCaptionIsShown)
{
    CardLayout l = layoutWith();
    l.setFieldCaption(2, QStringLiteral("Nama"));
    // Hiding the caption label hides only it; the value label loses its ": ", and later caption
    // changes keep it without. Showing the caption again restores the colon, and an empty caption
    // leaves just ": ".
    l.setLabelShown(fieldCaption(2), false);
    EXPECT_FALSE(l.label(fieldCaption(2)).visible);
    EXPECT_EQ(l.label(fieldValue(2)).caption, QStringLiteral("Nama"));
    EXPECT_TRUE(l.label(fieldValue(2)).visible);
    l.setFieldCaption(2, QStringLiteral("Nama Lengkap"));
    EXPECT_EQ(l.label(fieldValue(2)).caption, QStringLiteral("Nama Lengkap"));
    l.setLabelShown(fieldCaption(2), true);
    EXPECT_EQ(l.label(fieldValue(2)).caption, QStringLiteral(": Nama Lengkap"));
    l.setFieldCaption(5, QStringLiteral(""));
    EXPECT_EQ(l.label(fieldValue(5)).caption, QStringLiteral(": "));
    // The value label's own show flag touches neither text nor caption.
    l.setLabelShown(fieldValue(3), false);
    EXPECT_FALSE(l.label(fieldValue(3)).visible);
    EXPECT_TRUE(l.label(fieldCaption(3)).visible);
}

TEST(CardLayoutCaptions, ExtraFieldSampleIsTypedUntilItsCaptionChanges)
{
    CardLayout l = layoutWith();
    // The sample of extra field 8 stays in the value label until a caption for that field is set,
    // which replaces text4 and the value label.
    l.setFieldSample(8, QStringLiteral("Membaca"));
    EXPECT_EQ(l.label(fieldValue(8)).caption, QStringLiteral(": Membaca"));
    l.setFieldCaption(8, QStringLiteral("Hobi"));
    EXPECT_EQ(l.text4(8), QStringLiteral("Hobi"));
    EXPECT_EQ(l.label(fieldValue(8)).caption, QStringLiteral(": Hobi"));
}

TEST(CardLayoutCaptions, TextBoxesKeepTheirLimits)
{
    // Text1 is cut at 200 at every index. Text2 is cut at 200 at index 0, 100 at index 1 and 1000
    // from 2 to 7, with no cut at index 8. Text3 and Text4 have no cut; a limit of 0 means none.
    const struct { TextBoxKind kind; int index; int limit; } cases[] = {
        {TextBoxKind::Text1, 0, 200}, {TextBoxKind::Text1, 14, 200}, {TextBoxKind::Text2, 0, 200},
        {TextBoxKind::Text2, 1, 100}, {TextBoxKind::Text2, 2, 1000}, {TextBoxKind::Text2, 7, 1000},
        {TextBoxKind::Text2, 8, 0}, {TextBoxKind::Text3, 0, 0}, {TextBoxKind::Text4, 9, 0},
    };
    const QString longText(5000, QLatin1Char('y'));
    for (const auto& c : cases) {
        CardLayout l = layoutWith();
        const TextBoxId box{c.kind, c.index};
        EXPECT_EQ(textBoxLimit(box), c.limit);
        l.setText(box, longText);
        // Where the limit is 0, all 5000 characters stay.
        EXPECT_EQ(l.text(box).size(), c.limit ? c.limit : 5000) << int(c.kind) << c.index;
    }
}

TEST(CardLayoutCaptions, FrontAndBackTextsFollowTheirBoxes)
{
    CardLayout l = layoutWith();
    l.setText1(12, QStringLiteral("SMA Negeri 1"));
    l.setText2(3, QStringLiteral("line one\nline two"));
    EXPECT_EQ(l.label(frontText(12)).caption, QStringLiteral("SMA Negeri 1"));
    // A front text sizes to fit: 12 characters of 100 twips give 1200. The back text label keeps
    // its size.
    EXPECT_EQ(l.label(frontText(12)).width, 1200);
    EXPECT_EQ(l.label(backText(3)).caption, QStringLiteral("line one\nline two"));
    EXPECT_EQ(l.label(backText(3)).height, 195); // fixed size
}

TEST(CardLayoutCaptions, FirstFrontTextRedrawsTheBarcodePreviewOfTheKeyCaption)
{
    // Only the text at front index 0 redraws barcode 1. Setting index 1 leaves the Code 128
    // sample.
    CardLayout l = layoutWith();
    l.setFieldCaption(0, QStringLiteral("NIS"));
    l.setText1(1, QStringLiteral("x"));
    EXPECT_EQ(l.barcode(1).picture, BarcodePicture::Code128Sample);
    l.setText1(0, QStringLiteral("Kartu Pelajar"));
    EXPECT_EQ(l.barcode(1).picture, BarcodePicture::Code128Preview);
    EXPECT_EQ(l.barcode(1).previewText, QStringLiteral("NIS"));
    // A caption Code 128 cannot encode leaves the picture as it was.
    l.setFieldCaption(0, QStringLiteral("N\u00cdS"));
    l.barcode(1).picture = BarcodePicture::Code128Sample;
    l.setText1(0, QStringLiteral("Kartu"));
    EXPECT_EQ(l.barcode(1).picture, BarcodePicture::Code128Sample);
}

TEST(CardLayoutValueLists, RefillChoosesStoredThenFirstCaption)
{
    // Refilling picks the first caption equal to the stored choice. A stored choice that no
    // caption matches falls back to index 0.
    CardLayout l = layoutWith({{QStringLiteral("cmbnilaibarcode"), QStringLiteral("Text7")},
                               {QStringLiteral("cmbnilaibarcode2"), QStringLiteral("none of them")}});
    l.refillBarcodeValueLists();
    EXPECT_EQ(l.barcode(1).valueIndex, 4); // first "Text7" of the design captions
    EXPECT_EQ(l.barcode(2).valueIndex, 0);
    // Choosing by text finds "Text9" at index 6. An unknown text returns false and keeps the
    // current index.
    EXPECT_TRUE(l.chooseBarcodeValue(2, QStringLiteral("Text9")));
    EXPECT_EQ(l.barcode(2).valueIndex, 6);
    EXPECT_FALSE(l.chooseBarcodeValue(2, QStringLiteral("missing")));
    EXPECT_EQ(l.barcode(2).valueIndex, 6);
    l.refillBarcodeValueList(2); // "Reload" gives the unsaved choice up
    EXPECT_EQ(l.barcode(2).valueIndex, 0);
}

TEST(CardLayoutLabels, SizingFollowsTheLabelsMode)
{
    // A one-line label fits both ways: "abcd" is 4 × 100 = 400, and in bold 4 × 150 = 600.
    CardLayout l = layoutWith();
    // One line: width and height fit, bold is wider.
    l.setLabelCaption(frontText(1), QStringLiteral("abcd"));
    EXPECT_EQ(l.label(frontText(1)).width, 400);
    l.setLabelBold(frontText(1), true);
    EXPECT_EQ(l.label(frontText(1)).width, 600);
    // Fit height: width kept, height follows the wrapped caption and the width.
    l.setLabelCaption(backText(0), QStringLiteral("abcdefghijklmnop")); // 16 chars in 600: 3 lines
    EXPECT_EQ(l.label(backText(0)).width, 600);
    // The 16 characters make 1600 twips, which wrap at 600 into 3 lines of 200. A width of 1600
    // then holds them on 1 line, so the height is 200.
    EXPECT_EQ(l.label(backText(0)).height, 600);
    l.setLabelWidth(backText(0), 1600);
    EXPECT_EQ(l.label(backText(0)).height, 200);
    l.setLabelHeight(backText(0), 900); // holds until the next change
    EXPECT_EQ(l.label(backText(0)).height, 900);
    // Fixed: nothing moves, also the class caption label.
    l.setLabelFontSize(fieldValue(0), 14);
    l.setLabelCaption(fieldValue(0), QStringLiteral("a long value text"));
    EXPECT_EQ(l.label(fieldValue(0)).width, 480);
    EXPECT_EQ(l.label(fieldValue(0)).height, 195);
    l.setLabelCaption(fieldCaption(7), QStringLiteral("Kelas sekarang"));
    EXPECT_EQ(l.label(fieldCaption(7)).width, 735);
    // Alignment outside 0..2 is refused.
    l.setLabelAlignment(backText(2), 2);
    // 3 is refused, so the 2 set just before stays.
    l.setLabelAlignment(backText(2), 3);
    EXPECT_EQ(l.label(backText(2)).alignment, AlignCenter);
}

TEST(CardLayoutLabels, UniformAccessByIdAndNumber)
{
    CardLayout l;
    // Numbers follow the stored numbering, not the indexes: "19" is frontText(11), "31" and "32"
    // are field 7's caption and value, and "9_9" is the value of extra field 9. An unknown number
    // gives nullptr, while label() throws out_of_range for an id not in the layout, such as
    // frontText(5) or backText(12).
    EXPECT_EQ(l.labelByNumber(QStringLiteral("1")), &l.label(frontText(0)));
    EXPECT_EQ(l.labelByNumber(QStringLiteral("19")), &l.label(frontText(11)));
    EXPECT_EQ(l.labelByNumber(QStringLiteral("31")), &l.label(fieldCaption(7)));
    EXPECT_EQ(l.labelByNumber(QStringLiteral("32")), &l.label(fieldValue(7)));
    EXPECT_EQ(l.labelByNumber(QStringLiteral("36")), &l.label(backText(11)));
    EXPECT_EQ(l.labelByNumber(QStringLiteral("9_9")), &l.label(fieldValue(9)));
    EXPECT_EQ(l.labelByNumber(QStringLiteral("37")), nullptr);
    EXPECT_THROW(l.label(frontText(5)), std::out_of_range);
    EXPECT_THROW(l.label(backText(12)), std::out_of_range);
}

TEST(CardLayoutPictures, ShowAndBorderBoxes)
{
    CardLayout l;
    l.setPictureShown(PictureId::Extra, true);
    EXPECT_TRUE(l.picture(PictureId::Extra).visible);
    l.setPictureBorder(PictureId::Photo, false);
    EXPECT_FALSE(l.picture(PictureId::Photo).border);
    // Setting a border on the logo is accepted without effect.
    l.setPictureBorder(PictureId::Logo, true); // the logo has no border
    EXPECT_FALSE(l.picture(PictureId::Logo).border);
}

TEST(CardLayoutColours, StoredColoursForDisplay)
{
    QPalette pal;
    pal.setColor(QPalette::WindowText, QColor(1, 2, 3));
    // The stored integer carries red in its low byte and blue in its third byte, so 255 is red and
    // 0x00FF0000 is blue. The negative value shown takes the palette's WindowText colour instead.
    EXPECT_EQ(displayColor(255, pal), QColor(255, 0, 0));
    EXPECT_EQ(displayColor(0x00FF0000, pal), QColor(0, 0, 255));
    EXPECT_EQ(displayColor(0x0000FF00, pal), QColor(0, 255, 0));
    EXPECT_EQ(displayColor(-2147483640, pal), QColor(1, 2, 3));
}

} // namespace
