/*
 * Tests loadCardLayout against seeded stores. Each case in a table changes the stored tables or
 * the settings, loads a fresh layout and checks it, mostly against a CardLayout built with no
 * stores as the design reference. Further tests cover loading without a database, card pictures
 * read from the images folder and the size cap they are held at, and the report of tables that
 * could not be read because of a lock or damage. They also show that empty or missing tables are
 * not reported. The last tests cover the shared layout: it loads at first use, keeps unsaved edits
 * until discarded, and retries an incomplete load at each use. The stores are always changed
 * before loading, because a load reads the stores once and later changes reach only the next load.
 */
#include "layout/LayoutLoader.h"

#include "layout/CardLayout.h"
#include "layout/LayoutSchema.h"
#include "layout/SharedLayout.h"
#include "tests/layout/LayoutTestSupport.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <vector>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// arrange may be null when the seeded stores are used as they are. check runs on the loaded
// layout.
struct LoadCase {
    const char* name;
    std::function<void(LayoutStores&)> arrange;
    std::function<void(const CardLayout&)> check;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.name; }

const FakeMeasure kMeasure;

// The layout loaded from the seeded stores after the case's changes.
void runCase(const LoadCase& c, bool withDb = true)
{
    // New stores for every case, so no case sees another's changes.
    LayoutStores stores;
    if (c.arrange)
        c.arrange(stores);
    CardLayout layout(&kMeasure);
    // With withDb false the layout is loaded with no database at all.
    loadCardLayout(layout, withDb ? &stores.db() : nullptr);
    c.check(layout);
}

// A layout built without a measure or stores. Its labels and pictures are the design values the
// loaded layouts are compared with. It is static, so it is built once.
const CardLayout& design()
{
    static const CardLayout d;
    return d;
}

// The cases here set bold, italic and underline alike, so all three are checked together.
void expectStyle(const TextLabel& l, bool on, const char* what)
{
    EXPECT_EQ(l.font.bold, on) << what;
    EXPECT_EQ(l.font.italic, on) << what;
    EXPECT_EQ(l.font.underline, on) << what;
}

// Loading keeps each label's design position, the font "MS Sans Serif" at 8.25 and colour
// -2147483640, the value displayColor turns into the palette's WindowText colour.
void expectDesignPlaceFontColour(const CardLayout& layout, LabelId id)
{
    const TextLabel& l = layout.label(id);
    const TextLabel& d = design().label(id);
    const QString num = labelNumberOf(id).num();
    EXPECT_EQ(l.left, d.left) << qPrintable(num);
    EXPECT_EQ(l.top, d.top) << qPrintable(num);
    EXPECT_EQ(l.font.name, QStringLiteral("MS Sans Serif")) << qPrintable(num);
    EXPECT_FLOAT_EQ(l.font.size, 8.25f) << qPrintable(num);
    EXPECT_EQ(l.color, -2147483640) << qPrintable(num);
}

QString repeated(int n) { return QString(n, QLatin1Char('x')); }

const std::vector<LoadCase> kCases = {
    {"SeededStoresGiveTheDesignedCard", nullptr,
     [](const CardLayout& l) {
         // The seeded stores give the design: every label is in its design place, plain and
         // left-aligned, with design visibility.
         for (const LabelNumber& n : labelNumbering()) {
             expectDesignPlaceFontColour(l, n.label);
             expectStyle(l.label(n.label), false, n.number);
             EXPECT_EQ(l.label(n.label).visible, design().label(n.label).visible) << n.number;
             EXPECT_EQ(l.label(n.label).alignment, AlignLeft) << n.number;
             // Only fixed-size labels keep the design size. The others are sized again by the
             // measure when their captions load.
             if (l.label(n.label).sizeMode == SizeMode::Fixed) {
                 EXPECT_EQ(l.label(n.label).width, design().label(n.label).width) << n.number;
                 EXPECT_EQ(l.label(n.label).height, design().label(n.label).height) << n.number;
             }
         }
         EXPECT_FALSE(l.label(frontText(0)).visible);
         for (int p = 0; p < kPictureCount; ++p) {
             const auto id = static_cast<PictureId>(p);
             EXPECT_EQ(l.picture(id).rect(), design().picture(id).rect()) << p;
             EXPECT_EQ(l.picture(id).visible, design().picture(id).visible) << p;
             EXPECT_EQ(l.picture(id).border, design().picture(id).border) << p;
         }
         EXPECT_FALSE(l.picture(PictureId::Extra).visible);
         for (int which : {1, 2}) {
             const BarcodeBox& b = l.barcode(which);
             EXPECT_EQ(b.type, QStringLiteral("Code 128"));
             EXPECT_TRUE(b.visible);
             EXPECT_TRUE(b.valueListEnabled);
             EXPECT_EQ(b.width, 1200);
             EXPECT_EQ(b.height, 300);
             EXPECT_EQ(b.picture, BarcodePicture::Code128Sample);
             EXPECT_EQ(b.valueItems, l.fieldCaptions());
             // One item per field caption, fields 0 to 9.
             EXPECT_EQ(b.valueItems.size(), 10);
             EXPECT_EQ(b.valueIndex, 0);
         }
         EXPECT_EQ(l.barcode(1).left, 240);
         EXPECT_EQ(l.barcode(1).top, 2640);
         EXPECT_EQ(l.barcode(2).left, 6240);
         EXPECT_EQ(l.barcode(2).top, 2520);
         // The seeded settings hold no paper type and no margins, so all three are empty.
         EXPECT_EQ(l.paperType(), QString());
         EXPECT_EQ(l.marginLeft(), QString());
         EXPECT_EQ(l.marginRight(), QString());
         EXPECT_EQ(l.keyFieldCaption(), QStringLiteral("Text3"));
         // Each preview box copies its caption; the value label shows ": " and it.
         for (int i = 0; i < 8; ++i) {
             EXPECT_EQ(l.text4(i), l.text3(i));
             EXPECT_EQ(l.label(fieldValue(i)).caption, QStringLiteral(": ") + l.text3(i));
         }
         EXPECT_EQ(l.text4(8), QStringLiteral("Text6"));
         EXPECT_EQ(l.label(fieldValue(8)).caption, QStringLiteral(": Text6"));
         EXPECT_EQ(l.label(backText(8)).caption, QStringLiteral("Text5"));
     }},
    {"KeyFieldCaptionFromPosition4",
     [](LayoutStores& s) { s.setColumn(QStringLiteral("templete"), QStringLiteral("Label5"), QStringLiteral("NIS")); },
     [](const CardLayout& l) {
         EXPECT_EQ(l.keyFieldCaption(), QStringLiteral("NIS"));
         EXPECT_EQ(l.text4(0), QStringLiteral("NIS"));
         EXPECT_EQ(l.label(fieldCaption(0)).caption, QStringLiteral("NIS"));
         EXPECT_EQ(l.label(fieldValue(0)).caption, QStringLiteral(": NIS"));
         EXPECT_EQ(l.barcode(1).valueText(), QStringLiteral("NIS"));
     }},
    {"NullKeyFieldCaptionKeepsTheDesignCaption",
     [](LayoutStores& s) { s.setColumn(QStringLiteral("templete"), QStringLiteral("Label5"), QVariant()); },
     [](const CardLayout& l) {
         EXPECT_EQ(l.keyFieldCaption(), QStringLiteral("Text3"));
         EXPECT_EQ(l.label(fieldCaption(0)).caption, QStringLiteral("Text3"));
     }},
    {"UkuranWithoutRowShowsAndStylesLabels1To24", [](LayoutStores& s) { s.sql(QStringLiteral("DELETE FROM ukuran")); },
     [](const CardLayout& l) {
         for (const LabelNumber& n : labelNumbering()) {
             const bool inUkuran = n.table == LayoutTable::Ukuran;
             EXPECT_TRUE(l.label(n.label).visible || !inUkuran) << n.number;
             expectStyle(l.label(n.label), inUkuran, n.number);
             expectDesignPlaceFontColour(l, n.label);
         }
         EXPECT_TRUE(l.picture(PictureId::Extra).visible);
         EXPECT_TRUE(l.picture(PictureId::Extra).border);
         EXPECT_TRUE(l.picture(PictureId::Photo).visible);
     }},
    {"MissingUkuranTableCountsLikeNoRow", [](LayoutStores& s) { s.sql(QStringLiteral("DROP TABLE ukuran")); },
     [](const CardLayout& l) {
         EXPECT_TRUE(l.label(frontText(0)).visible);
         expectStyle(l.label(backText(1)), true, "24");
         expectStyle(l.label(backText(2)), false, "25");
     }},
    {"NullBoldFlagIsNotSet",
     [](LayoutStores& s) { s.setColumn(QStringLiteral("ukuran"), QStringLiteral("FontBold7"), QVariant()); },
     [](const CardLayout& l) { EXPECT_FALSE(l.label(fieldCaption(2)).font.bold); }},
    {"MissingBoldColumnCountsAsSet",
     [](LayoutStores& s) { s.dropColumn(QStringLiteral("ukuran"), QStringLiteral("FontBold7")); },
     [](const CardLayout& l) {
         EXPECT_TRUE(l.label(fieldCaption(2)).font.bold);
         EXPECT_FALSE(l.label(fieldCaption(2)).font.italic);
     }},
    {"MissingShownColumnShowsTheLabel",
     [](LayoutStores& s) {
         // The column is set to 0 and then dropped, so the label shows because the column is
         // missing.
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Label1"), 0);
         s.dropColumn(QStringLiteral("ukuran"), QStringLiteral("Label1"));
     },
     [](const CardLayout& l) { EXPECT_TRUE(l.label(frontText(0)).visible); }},
    {"UnreadableFlagCountsAsSet",
     [](LayoutStores& s) { s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Label2"), QStringLiteral("abc")); },
     [](const CardLayout& l) { EXPECT_TRUE(l.label(frontText(1)).visible); }},
    {"StoredFlagsAndValuesReachTheLabels",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Label1"), 1);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Label2"), 0);
         // A null show flag hides the label. Each column reaches the label its number maps to in
         // labelNumbering, such as Label22 → frontText(14) and Label31 → fieldCaption(7).
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Label19"), QVariant());
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("FontName3"), QStringLiteral("Arial"));
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("FontSize3"), 12);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Color4"), 255);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Top22"), 3000);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Left22"), 200);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Label15"), 0);
         s.setColumn(QStringLiteral("ukuran2"), QStringLiteral("Label33"), 0);
         s.setColumn(QStringLiteral("ukuran2"), QStringLiteral("Label31"), 0);
         s.setColumn(QStringLiteral("ukuran2"), QStringLiteral("Left27"), 6000);
     },
     [](const CardLayout& l) {
         EXPECT_TRUE(l.label(frontText(0)).visible);
         EXPECT_FALSE(l.label(frontText(1)).visible);
         EXPECT_FALSE(l.label(frontText(11)).visible);
         EXPECT_EQ(l.label(frontText(2)).font.name, QStringLiteral("Arial"));
         EXPECT_FLOAT_EQ(l.label(frontText(2)).font.size, 12.f);
         EXPECT_EQ(l.label(frontText(3)).color, 255);
         EXPECT_EQ(l.label(frontText(14)).top, 3000);
         EXPECT_EQ(l.label(frontText(14)).left, 200);
         EXPECT_FALSE(l.label(fieldValue(3)).visible);
         EXPECT_FALSE(l.label(backText(8)).visible);
         EXPECT_FALSE(l.label(fieldCaption(7)).visible);
         // With the caption label hidden, the value label shows just the sample.
         EXPECT_EQ(l.label(fieldValue(7)).caption, l.text4(7)); // no ": " while the caption is hidden
         EXPECT_EQ(l.label(backText(4)).left, 6000);
     }},
    {"ValuesThatCannotBeConvertedAreSkipped",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Top2"), QStringLiteral("high"));
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("FontSize2"), -4);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("Color2"), 5e10);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("FontName2"), QVariant());
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("PhotoW"), -10);
     },
     [](const CardLayout& l) {
         expectDesignPlaceFontColour(l, frontText(1));
         EXPECT_EQ(l.picture(PictureId::Photo).width, 1245);
     }},
    {"LabelSizeKeys",
     [](LayoutStores& s) {
         // Keys are matched on the whole text after "label": "label6110" names backText(11), while
         // "label6" names nothing. Empty values, text, negative sizes and alignment 3 are ignored.
         s.settings(QStringLiteral("label9w=1500\nlabel6w=900\nlabel6110aligment=2\nlabel4aligment=3\nlabel0w=\n"
                                   "label65w=1500\nlabel64w=wide\nlabel97aligment=2\nlabel1h=-5"));
     },
     [](const CardLayout& l) {
         EXPECT_EQ(l.label(fieldValue(6)).width, 1500);
         EXPECT_EQ(l.label(fieldValue(5)).width, 570); // a key with the index 6 sizes nothing
         EXPECT_EQ(l.label(backText(11)).alignment, AlignCenter);
         EXPECT_EQ(l.label(fieldValue(4)).alignment, AlignLeft);
         EXPECT_EQ(l.label(fieldValue(0)).width, 480);
         EXPECT_EQ(l.label(backText(5)).width, 1500);
         EXPECT_EQ(l.label(backText(4)).width, 480);
         EXPECT_EQ(l.label(fieldValue(7)).alignment, AlignCenter);
         EXPECT_EQ(l.label(fieldValue(1)).height, 195);
     }},
    {"AlignmentKeyWith611DoesNothing", [](LayoutStores& s) { s.settings(QStringLiteral("label611aligment=2")); },
     [](const CardLayout& l) { EXPECT_EQ(l.label(backText(11)).alignment, AlignLeft); }},
    {"LowerCaseSectionIsTheSameSection",
     [](LayoutStores& s) {
         // The file is written by hand with a lower-case section name. The loader still finds the
         // key there, so section names are matched without regard to case.
         QFile f(s.folder().file(QStringLiteral("setting.ini")));
         f.open(QIODevice::WriteOnly);
         f.write("[form12]\nlabel0w=900\n");
     },
     [](const CardLayout& l) { EXPECT_EQ(l.label(fieldValue(0)).width, 900); }},
    {"FitHeightBackTextTakesWidthKey",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Text2_8"),
                     QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
         s.settings(QStringLiteral("label68w=1000"));
     },
     [](const CardLayout& l) {
         // 26 characters of 100 twips wrapped at 1000: three lines of 200.
         EXPECT_EQ(l.label(backText(8)).width, 1000);
         EXPECT_EQ(l.label(backText(8)).height, 600);
     }},
    {"PaperTypeSetsMarginsWhenNoneStored", [](LayoutStores& s) { s.settings(QStringLiteral("cmbkertas=A4 PVC")); },
     [](const CardLayout& l) {
         EXPECT_EQ(l.paperType(), QStringLiteral("A4 PVC"));
         EXPECT_EQ(l.marginLeft(), QStringLiteral("1.7"));
         EXPECT_EQ(l.marginRight(), QStringLiteral("0"));
     }},
    {"StoredMarginWinsOverPaperDefault",
     [](LayoutStores& s) { s.settings(QStringLiteral("cmbkertas=A4 PVC\ntextleft=2")); },
     [](const CardLayout& l) {
         EXPECT_EQ(l.marginLeft(), QStringLiteral("2"));
         EXPECT_EQ(l.marginRight(), QStringLiteral("0"));
     }},
    {"EmptyStoredMarginEmptiesTheBox",
     [](LayoutStores& s) { s.settings(QStringLiteral("cmbkertas=A4 HVS\ntextleft=")); },
     [](const CardLayout& l) { EXPECT_EQ(l.marginLeft(), QString()); }},
    {"QrCodeWithStoredWidth", [](LayoutStores& s) { s.settings(QStringLiteral("cmbbarcode=QR Code\nimage3w=900")); },
     [](const CardLayout& l) {
         EXPECT_EQ(l.barcode(1).width, 900);
         EXPECT_EQ(l.barcode(1).height, 500);
         EXPECT_EQ(l.barcode(1).picture, BarcodePicture::QrSample);
     }},
    {"DisabledBarcodeIsHiddenWithItsListOff",
     [](LayoutStores& s) { s.settings(QStringLiteral("cmbbarcode=Desable\ncmbbarcode2=Desable")); },
     [](const CardLayout& l) {
         for (int which : {1, 2}) {
             EXPECT_FALSE(l.barcode(which).visible);
             EXPECT_FALSE(l.barcode(which).valueListEnabled);
             EXPECT_EQ(l.barcode(which).width, 1200);
             EXPECT_EQ(l.barcode(which).height, 300);
             EXPECT_EQ(l.barcode(which).valueItems.size(), 10); // filled all the same
         }
     }},
    {"UnknownBarcodeTypeStaysCode128", [](LayoutStores& s) { s.settings(QStringLiteral("cmbbarcode2=code 39")); },
     [](const CardLayout& l) {
         EXPECT_EQ(l.barcode(2).type, QStringLiteral("Code 128"));
         EXPECT_TRUE(l.barcode(2).visible);
     }},
    {"BarcodeBoxBelowTheCardKeepsItsStoredTop",
     [](LayoutStores& s) { s.setColumn(QStringLiteral("ukuran2"), QStringLiteral("barcodeTop"), 3200); },
     [](const CardLayout& l) { EXPECT_EQ(l.barcode(1).top, 3200); }},
    {"PictureFramesFlagsAndKeys",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("IM1Show"), 1);
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("PhotoB"), 0);
         s.setColumn(QStringLiteral("ukuran2"), QStringLiteral("ttdShow"), QVariant());
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("LogoW"), 700);
         s.dropColumn(QStringLiteral("ukuran"), QStringLiteral("LogoShow"));
         s.setColumn(QStringLiteral("ukuran"), QStringLiteral("LogoB"), 1);
         s.settings(QStringLiteral("check6=0\nstempelleft=5300\nbarcode2top=2000\nbarcode2width=1500"));
     },
     [](const CardLayout& l) {
         EXPECT_TRUE(l.picture(PictureId::Extra).visible);
         EXPECT_FALSE(l.picture(PictureId::Photo).border);
         EXPECT_FALSE(l.picture(PictureId::Signature).visible);
         EXPECT_TRUE(l.picture(PictureId::Logo).visible);
         EXPECT_FALSE(l.picture(PictureId::Logo).border);
         EXPECT_EQ(l.picture(PictureId::Logo).width, 700);
         EXPECT_FALSE(l.picture(PictureId::Logo2).visible);
         EXPECT_TRUE(l.picture(PictureId::Stamp).visible);
         EXPECT_EQ(l.picture(PictureId::Stamp).left, 5300);
         EXPECT_EQ(l.barcode(2).top, 2000);
         EXPECT_EQ(l.barcode(2).width, 1500);
         EXPECT_EQ(l.barcode(2).height, 300);
     }},
    {"TextsAreCutToTheirBoxLimits",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("templete"), QStringLiteral("Label24"), repeated(300));
         s.setColumn(QStringLiteral("templete"), QStringLiteral("Label2"), repeated(250));
         s.setColumn(QStringLiteral("templete"), QStringLiteral("Label25"), repeated(1200));
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Text2_11"), repeated(300));
     },
     [](const CardLayout& l) {
         EXPECT_EQ(l.text2(1).size(), 100);
         EXPECT_EQ(l.label(backText(1)).caption.size(), 100);
         EXPECT_EQ(l.text1(1).size(), 200);
         EXPECT_EQ(l.text2(2).size(), 1000);
         EXPECT_EQ(l.label(backText(11)).caption.size(), 300);
     }},
    {"CaptionTablesWithoutRows",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("templete"), QStringLiteral("Label1"), QStringLiteral("front"));
         s.sql(QStringLiteral("DELETE FROM templete"));
         s.sql(QStringLiteral("DELETE FROM templete2"));
     },
     [](const CardLayout& l) {
         EXPECT_EQ(l.text1(0), QString());
         EXPECT_EQ(l.label(frontText(0)).caption, QString());
         const char* design3[] = {"Text3", "Text4", "Text6", "Text4", "Text7", "Text8", "Text9", "Text5"};
         for (int i = 0; i < 8; ++i)
             EXPECT_EQ(l.label(fieldCaption(i)).caption, QString::fromLatin1(design3[i]));
         EXPECT_EQ(l.label(backText(9)).caption, QStringLiteral("Text6"));
         EXPECT_EQ(l.label(fieldCaption(8)).caption, QStringLiteral("Text5"));
     }},
    {"ClassCaptionIsReadByName",
     [](LayoutStores& s) {
         s.renameColumn(QStringLiteral("templete2"), QStringLiteral("Text3"), QStringLiteral("Kelas"));
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Kelas"), QStringLiteral("Kelas X"));
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Text2_8"), QStringLiteral("Back 9"));
     },
     [](const CardLayout& l) {
         EXPECT_EQ(l.text3(7), QStringLiteral("Text5"));
         EXPECT_EQ(l.text2(8), QStringLiteral("Back 9"));
     }},
    {"ExtraFieldSampleFallsBackToItsCaption",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Text3_8"), QStringLiteral("Hobi"));
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Text4_8"), QVariant());
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Text4_9"), QStringLiteral("Sample 9"));
     },
     [](const CardLayout& l) {
         EXPECT_EQ(l.text4(8), QStringLiteral("Hobi"));
         EXPECT_EQ(l.label(fieldValue(8)).caption, QStringLiteral(": Hobi"));
         EXPECT_EQ(l.label(fieldValue(9)).caption, QStringLiteral(": Sample 9"));
     }},
    {"ExtraFieldCaptionHiddenDropsTheColon",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("Label10_8"), 0);
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("Label9_9"), QVariant());
         s.settings(QStringLiteral("label9_8w=1500\nlabel9_9aligment=2"));
     },
     [](const CardLayout& l) {
         EXPECT_FALSE(l.label(fieldCaption(8)).visible);
         EXPECT_EQ(l.label(fieldValue(8)).caption, l.text4(8));
         EXPECT_FALSE(l.label(fieldValue(9)).visible);
         EXPECT_EQ(l.label(fieldValue(8)).width, 1500);
         EXPECT_EQ(l.label(fieldValue(9)).alignment, AlignCenter);
     }},
    {"ExtraFieldsStopAtAMissingColumn",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("FontSize9_9"), 11);
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("Left9_9"), 100);
         s.dropColumn(QStringLiteral("ukuran3"), QStringLiteral("Top9_9"));
         s.settings(QStringLiteral("label9_8w=1500"));
     },
     [](const CardLayout& l) {
         EXPECT_FLOAT_EQ(l.label(fieldValue(9)).font.size, 11.f);
         EXPECT_EQ(l.label(fieldValue(9)).left, 2520);
         EXPECT_EQ(l.label(fieldValue(8)).width, 570);
     }},
    {"ExtraFieldsStopAtANullValue",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("FontBold10_8"), 1);
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("Label10_9"), 0);
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("FontItalic10_9"), 1);
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("FontName10_9"), QVariant());
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("Top10_9"), 10);
         s.setColumn(QStringLiteral("ukuran3"), QStringLiteral("Top9_8"), 10);
         s.settings(QStringLiteral("label9_8w=1500"));
     },
     [](const CardLayout& l) {
         EXPECT_TRUE(l.label(fieldCaption(8)).font.bold);
         EXPECT_FALSE(l.label(fieldCaption(9)).visible);
         EXPECT_TRUE(l.label(fieldCaption(9)).font.italic);
         EXPECT_EQ(l.label(fieldCaption(9)).top, 2520);
         EXPECT_EQ(l.label(fieldValue(8)).top, 2280);
         EXPECT_EQ(l.label(fieldValue(8)).width, 570);
     }},
    {"ExtraFieldsStopAtAnEmptyKey",
     [](LayoutStores& s) { s.settings(QStringLiteral("label9_8w=900\nlabel9_8h=\nlabel9_9w=1000")); },
     [](const CardLayout& l) {
         EXPECT_EQ(l.label(fieldValue(8)).width, 900);
         EXPECT_EQ(l.label(fieldValue(9)).width, 570);
     }},
    {"ExtraFieldsWithoutRowKeepDesignAndIgnoreKeys",
     [](LayoutStores& s) {
         s.sql(QStringLiteral("DELETE FROM ukuran3"));
         s.settings(QStringLiteral("label9_8w=1500"));
     },
     [](const CardLayout& l) {
         for (int i : {8, 9}) {
             expectStyle(l.label(fieldCaption(i)), false, "10_x");
             expectStyle(l.label(fieldValue(i)), false, "9_x");
             EXPECT_TRUE(l.label(fieldValue(i)).visible);
         }
         EXPECT_EQ(l.label(fieldValue(8)).width, 570);
     }},
    {"ValueListsRestoreTheStoredChoice",
     [](LayoutStores& s) {
         s.setColumn(QStringLiteral("templete2"), QStringLiteral("Text3_9"), QStringLiteral("Hobi"));
         s.setColumn(QStringLiteral("templete"), QStringLiteral("Label6"), QStringLiteral("Nama"));
         s.setColumn(QStringLiteral("templete"), QStringLiteral("Label7"), QStringLiteral("Nama"));
         s.settings(QStringLiteral("cmbnilaibarcode=Nama\ncmbnilaibarcode2=Hobi"));
     },
     [](const CardLayout& l) {
         EXPECT_EQ(l.barcode(1).valueIndex, 1); // the lower of two equal captions
         EXPECT_EQ(l.barcode(2).valueIndex, 9);
     }},
    {"ValueListWithAVanishedChoiceShowsTheFirstCaption",
     [](LayoutStores& s) { s.settings(QStringLiteral("cmbnilaibarcode=Gone")); },
     [](const CardLayout& l) { EXPECT_EQ(l.barcode(1).valueIndex, 0); }},
    {"FirstOfTwoRowsIsTheLayout",
     [](LayoutStores& s) {
         // The second row has Label25 0 and the first has 1. The first row is the one loaded, so
         // back text 2 is shown, and it is bold because both rows hold FontBold25.
         s.sql(QStringLiteral("INSERT INTO ukuran2 (Label25) VALUES (0)"));
         s.setColumn(QStringLiteral("ukuran2"), QStringLiteral("FontBold25"), 1); // both rows
         s.sql(QStringLiteral("UPDATE ukuran2 SET Label25 = 1 WHERE rowid = 1"));
     },
     [](const CardLayout& l) {
         EXPECT_TRUE(l.label(backText(2)).visible);
         EXPECT_TRUE(l.label(backText(2)).font.bold);
     }},
};

class LayoutLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LayoutLoad, Case) { runCase(GetParam()); }

// Each case is named by its name field in the test list.
INSTANTIATE_TEST_SUITE_P(Stores, LayoutLoad, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(LayoutLoadWithoutDatabase, EveryLabelIsShownAndStyled)
{
    // With no database, every label outside ukuran3 is shown with every style on, and the key
    // field caption stays the design value.
    runCase({"NoDatabase", nullptr, [](const CardLayout& l) {
                 for (const LabelNumber& n : labelNumbering()) {
                     if (n.table == LayoutTable::Ukuran3)
                         continue; // their load ends at once and keeps the design
                     EXPECT_TRUE(l.label(n.label).visible) << n.number;
                     expectStyle(l.label(n.label), true, n.number);
                 }
                 EXPECT_EQ(l.keyFieldCaption(), QStringLiteral("Text3"));
             }},
            false);
}

TEST(LayoutLoadPictures, CardPicturesComeFromTheImagesFolder)
{
    LayoutStores stores;
    // An 8 × 4 picture is saved under a name read as the signature and one read as the front
    // background. No logo or back background file exists, so those stay null while the logo is
    // still shown.
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QDir().mkpath(imagesFolder());
    // Qt writes no GIF; the loader reads a picture by its content.
    ASSERT_TRUE(img.save(QDir(imagesFolder()).filePath(QStringLiteral("ttd.gif")), "PNG"));
    ASSERT_TRUE(img.save(QDir(imagesFolder()).filePath(QStringLiteral("front.jpg"))));
    CardLayout layout(&kMeasure);
    loadCardLayout(layout, &stores.db());
    EXPECT_EQ(layout.picture(PictureId::Signature).picture.size(), QSize(8, 4));
    EXPECT_EQ(layout.frontBackground().picture.size(), QSize(8, 4));
    EXPECT_TRUE(layout.picture(PictureId::Logo).picture.isNull());
    EXPECT_TRUE(layout.backBackground().picture.isNull());
    EXPECT_TRUE(layout.picture(PictureId::Logo).visible);
}

// A JPEG coded arithmetically (cjpeg -arithmetic of a soft gradient, 19 KB
// for 4000 x 3000) is a card picture like any other.
TEST(LayoutLoadPictures, AnArithmeticallyCodedJpegIsACardPicture)
{
    LayoutStores stores;
    QDir().mkpath(imagesFolder());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMADEX_TEST_DATA "/pictures/soft-gradient-4000x3000-arithmetic.jpg"),
                            QDir(imagesFolder()).filePath(QStringLiteral("front.jpg"))));
    CardLayout layout(&kMeasure);
    loadCardLayout(layout, &stores.db());
    const QImage front = layout.frontBackground().picture;
    // The held picture is 4000 × 3000 cut down to the default screen size, each side on its own.
    ASSERT_EQ(front.size(), QSize(4000, 3000).boundedTo(cardPictureScreenSize()));
    EXPECT_GE(qGray(front.pixel(front.width() / 2, front.height() / 2)), 170); // pale, none filled in grey
}

// Card pictures of any size are held at most at the size the designer shows
// them (each direction on its own), a JPEG decoded reduced; a small picture
// as it is; the files in images/ stay as they were.
TEST(LayoutLoadPictures, PicturesAreHeldNoLargerThanShown)
{
    LayoutStores stores;
    QDir().mkpath(imagesFolder());
    struct File {
        const char* name;
        QByteArray bytes;
        QSize size;
    };
    // logo.gif holds JPEG bytes, so the loader reads it by content. back.jpg is narrow and tall,
    // so only its height can exceed a bound, and stempel.gif is smaller than every bound.
    const File files[] = {
        {"logo.gif", noisyPictureBytes("jpeg", QSize(4000, 3000)), QSize(4000, 3000)}, // content, not name
        {"front.jpg", noisyPictureBytes("jpeg", QSize(4000, 3000), true), QSize(4000, 3000)},
        {"back.jpg", noisyPictureBytes("jpeg", QSize(300, 2000)), QSize(300, 2000)},
        {"ttd.gif", noisyPictureBytes("png", QSize(1600, 1200)), QSize(1600, 1200)},
        {"stempel.gif", noisyPictureBytes("png", QSize(40, 30)), QSize(40, 30)},
    };
    for (const File& f : files) {
        QFile out(QDir(imagesFolder()).filePath(QLatin1String(f.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(f.bytes) == f.bytes.size()) << f.name;
    }
    const auto held = [](const CardLayout& l, const char* name) {
        const QByteArray n(name);
        if (n == "front.jpg")
            return l.frontBackground().picture.size();
        if (n == "back.jpg")
            return l.backBackground().picture.size();
        if (n == "logo.gif")
            return l.picture(PictureId::Logo).picture.size();
        if (n == "ttd.gif")
            return l.picture(PictureId::Signature).picture.size();
        return l.picture(PictureId::Stamp).picture.size();
    };
    // The invalid size loads with the default options; the other three are passed as pictureSize.
    // Each expected size is the file's size bounded by that limit side by side. For example, 300 ×
    // 2000 under 500 × 500 becomes 300 × 500.
    for (const QSize shown : {QSize(), cardPictureScreenSize(), cardSidePixels(96), QSize(500, 500)}) {
        CardLayout layout(&kMeasure);
        if (shown.isValid()) {
            LayoutLoadOptions options;
            options.pictureSize = shown;
            loadCardLayout(layout, &stores.db(), options);
        } else {
            loadCardLayout(layout, &stores.db()); // the program's own size
        }
        const QSize atMost = shown.isValid() ? shown : cardPictureScreenSize();
        for (const File& f : files)
            EXPECT_EQ(held(layout, f.name), f.size.boundedTo(atMost)) << f.name << " at " << atMost.width();
    }
    // The files still hold the bytes written, so loading only scales its own copies.
    for (const File& f : files) {
        QFile in(QDir(imagesFolder()).filePath(QLatin1String(f.name)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), f.bytes) << f.name;
    }
}

TEST(CardPictureSize, ACardSideOnTheScreen)
{
    // cardSidePixels grows with density, and 0 falls back to the default density.
    EXPECT_EQ(cardSidePixels(96), QSize(337, 209));
    EXPECT_EQ(cardSidePixels(120), QSize(422, 262));
    EXPECT_EQ(cardSidePixels(192), QSize(674, 418));
    EXPECT_EQ(cardSidePixels(0), cardSidePixels(kDefaultCardPictureDensity));
    EXPECT_EQ(cardPictureScreenSize(), cardSidePixels(kDefaultCardPictureDensity)); // until the program sets it
    const QSize before = cardPictureScreenSize();
    // An empty size and one with a zero side are both ignored.
    setCardPictureScreenSize(QSize());
    setCardPictureScreenSize(QSize(0, 10));
    EXPECT_EQ(cardPictureScreenSize(), before); // no size is no change
    setCardPictureScreenSize(QSize(843, 523));
    EXPECT_EQ(cardPictureScreenSize(), QSize(843, 523));
    // Restores the size for the tests that follow.
    setCardPictureScreenSize(before);
}

// ---- Tables that cannot be read ------------------------------------------------

QStringList unreadTables(const LayoutLoadReport& r)
{
    // Table names in the order the report lists them.
    QStringList out;
    for (const UnreadStore& u : r.unread)
        out << u.table;
    return out;
}

// The five layout tables in the order the loader reports them.
const QStringList kAllTables{QStringLiteral("templete"), QStringLiteral("templete2"), QStringLiteral("ukuran"),
                             QStringLiteral("ukuran2"), QStringLiteral("ukuran3")};

TEST(LayoutLoadUnread, ALockOfAnotherProgramIsToldAndTheLaterTablesAreNotTried)
{
    LayoutStores stores;
    stores.setColumn(QStringLiteral("templete"), QStringLiteral("Label5"), QStringLiteral("NIS"));
    stores.setColumn(QStringLiteral("ukuran"), QStringLiteral("Left2"), 777);
    auto reader = Connection::open(databasePath(), QStringLiteral("test-key"), 100);
    ExclusiveLock lock(QStringLiteral("test-key"));
    LogCapture log;
    CardLayout layout(&kMeasure);
    // With another connection holding the lock, every table is reported Locked. The report text
    // lists them and gives the lock's message, a warning is logged under lumadex.stores naming
    // templete, and the layout keeps the design values.
    const LayoutLoadReport r = loadCardLayout(layout, reader.get(), {false});
    EXPECT_FALSE(r.complete());
    EXPECT_EQ(unreadTables(r), kAllTables);
    for (const UnreadStore& u : r.unread)
        EXPECT_EQ(u.fault, DbFault::Locked) << qPrintable(u.table);
    EXPECT_EQ(layoutUnreadText(r),
              QStringLiteral("Desain kartu tidak dapat dibaca: tabel templete, templete2, ukuran, ukuran2, ukuran3. "
                             "Database sedang dikunci oleh program lain."));
    EXPECT_TRUE(log.holds(QStringLiteral("lumadex.stores"), QtWarningMsg, QStringLiteral("templete")));
    EXPECT_EQ(layout.keyFieldCaption(), QStringLiteral("Text3")) << "the design value stands in";

    // The lock gone, the same stores read whole.
    lock.release();
    CardLayout again(&kMeasure);
    // The same connection, once the lock is released, reads every table, including the stored key
    // caption and left position.
    const LayoutLoadReport whole = loadCardLayout(again, reader.get(), {false});
    EXPECT_TRUE(whole.complete()) << qPrintable(layoutUnreadText(whole));
    EXPECT_EQ(again.keyFieldCaption(), QStringLiteral("NIS"));
    EXPECT_EQ(again.label(frontText(1)).left, 777);
}

TEST(LayoutLoadUnread, ADamagedTableIsToldAndTheOthersAreRead)
{
    LayoutStores stores;
    stores.setColumn(QStringLiteral("ukuran"), QStringLiteral("Left2"), 777);
    const qint64 page = stores.db().scalar(QStringLiteral("PRAGMA cipher_page_size")).toLongLong();
    const qint64 root =
        stores.db().scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'templete'")).toLongLong();
    ASSERT_GT(page, 0);
    ASSERT_GT(root, 1);
    stores.take();
    {
        QFile f(databasePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so templete's root page starts at (root - 1) × page.
        // Writing 64 bytes halfway in damages only that page; with a page of 4096 and root 2 the
        // write lands at 6144.
        ASSERT_TRUE(f.seek((root - 1) * page + page / 2));
        ASSERT_EQ(f.write(QByteArray(64, '\x5a')), 64);
    }
    auto reader = Connection::open(databasePath(), QStringLiteral("test-key"), 100);
    CardLayout layout(&kMeasure);
    const LayoutLoadReport r = loadCardLayout(layout, reader.get(), {false});
    ASSERT_EQ(unreadTables(r), QStringList{QStringLiteral("templete")});
    // Only templete is reported, as Damaged, with its own message, and ukuran's Left2 still loads.
    EXPECT_EQ(r.unread.first().fault, DbFault::Damaged);
    EXPECT_EQ(layoutUnreadText(r), QStringLiteral("Desain kartu tidak dapat dibaca: tabel templete. File database rusak atau tidak utuh."));
    EXPECT_EQ(layout.label(frontText(1)).left, 777) << "the other tables are read";
}

// A table without a row or missing altogether is a new installation's state,
// not a failure; only a table that is there and cannot be read is.
TEST(LayoutLoadUnread, EmptyAndMissingTablesAreNoFailureWhileNoDatabaseIs)
{
    struct Case {
        const char* name;
        QStringList sql;
        bool withDb;
        QStringList unread;
    };
    // Tables without rows or missing altogether leave the report complete. Only a load without a
    // database lists all five tables.
    const std::vector<Case> cases{
        {"Seeded", {}, true, {}},
        {"EveryTableWithoutRow",
         {QStringLiteral("DELETE FROM templete"), QStringLiteral("DELETE FROM templete2"),
          QStringLiteral("DELETE FROM ukuran"), QStringLiteral("DELETE FROM ukuran2"),
          QStringLiteral("DELETE FROM ukuran3")},
         true, {}},
        {"CaptionAndExtraTablesMissing",
         {QStringLiteral("DROP TABLE templete"), QStringLiteral("DROP TABLE templete2"),
          QStringLiteral("DROP TABLE ukuran3")},
         true, {}},
        {"NoDatabase", {}, false, kAllTables},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutStores stores;
        for (const QString& q : c.sql)
            stores.sql(q);
        CardLayout layout(&kMeasure);
        const LayoutLoadReport r = loadCardLayout(layout, c.withDb ? &stores.db() : nullptr, {false});
        EXPECT_EQ(unreadTables(r), c.unread);
        EXPECT_EQ(r.complete(), c.unread.isEmpty());
    }
    LayoutStores stores;
    CardLayout layout(&kMeasure);
    // Without a database the text lists all five tables with the message for a database that is
    // not open.
    EXPECT_EQ(layoutUnreadText(loadCardLayout(layout, nullptr, {false})),
              QStringLiteral("Desain kartu tidak dapat dibaca: tabel templete, templete2, ukuran, ukuran2, ukuran3. "
                             "Database tidak terbuka."));
}

// ---- The shared instance ---------------------------------------------------

class SharedLayoutTest : public ::testing::Test {
protected:
    // Drops the shared layout and the connection, so the next test starts with neither.
    void TearDown() override
    {
        discardSharedLayout();
        setDbConnection(nullptr);
    }
};

TEST_F(SharedLayoutTest, LoadsAtFirstUseAndAgainAfterDiscard)
{
    LayoutStores stores;
    stores.setColumn(QStringLiteral("templete"), QStringLiteral("Label5"), QStringLiteral("NIS"));
    // take() hands the stores' connection to the program-wide connection that the shared layout
    // loads from.
    setDbConnection(stores.take());
    discardSharedLayout();
    EXPECT_FALSE(sharedLayoutLoaded());
    // The first call loads; sharedLayoutLoaded is false before it and true after.
    EXPECT_EQ(sharedLayout().keyFieldCaption(), QStringLiteral("NIS"));
    EXPECT_TRUE(sharedLayoutLoaded());

    // An unsaved change lives until the layout is discarded.
    sharedLayout().moveLabel(frontText(1), 10, 20);
    sharedLayout().setFieldCaption(0, QStringLiteral("Nomor"));
    EXPECT_EQ(sharedLayout().label(frontText(1)).left, 10);
    discardSharedLayout();
    EXPECT_FALSE(sharedLayoutLoaded());
    // After the discard, the unsaved move and caption are gone, and the next use reloads
    // frontText(1)'s left from the stores.
    EXPECT_EQ(sharedLayout().label(frontText(1)).left, 90);
    EXPECT_EQ(sharedLayout().keyFieldCaption(), QStringLiteral("NIS"));

    // A stored change reaches the next load only.
    dbConnection().execute(QStringLiteral("UPDATE templete SET Label5 = ?"), {QStringLiteral("No. Induk")});
    // The stored update does not reach the layout already loaded, only the one loaded after the
    // next discard.
    EXPECT_EQ(sharedLayout().keyFieldCaption(), QStringLiteral("NIS"));
    discardSharedLayout();
    EXPECT_EQ(sharedLayout().keyFieldCaption(), QStringLiteral("No. Induk"));
}

TEST_F(SharedLayoutTest, ALoadThatWasNotCompleteIsReadAgainAtTheNextUse)
{
    LayoutStores stores;
    stores.setColumn(QStringLiteral("templete"), QStringLiteral("Label5"), QStringLiteral("NIS"));
    stores.take();
    reopenWithShortWait(QStringLiteral("test-key"));
    discardSharedLayout();
    // Before any use nothing has been loaded, and the report counts that as complete.
    EXPECT_TRUE(sharedLayoutLoad().complete()) << "nothing loaded, nothing failed";
    ExclusiveLock lock(QStringLiteral("test-key"));
    CardLayout* first = &sharedLayout();
    // Under the lock the load falls back to the design caption and reports the tables as locked.
    EXPECT_EQ(first->keyFieldCaption(), QStringLiteral("Text3"));
    EXPECT_FALSE(sharedLayoutLoad().complete());
    EXPECT_TRUE(sharedLayoutLoad().unread.first().fault == DbFault::Locked);

    // Still locked: read again, still not complete.
    sharedLayout();
    EXPECT_FALSE(sharedLayoutLoad().complete());

    // Released: the next use reads the stored layout, in the same place.
    lock.release();
    // Once unlocked, the next use reads the stores again into the same object, so earlier pointers
    // stay valid.
    EXPECT_EQ(&sharedLayout(), first);
    EXPECT_TRUE(sharedLayoutLoad().complete());
    EXPECT_EQ(first->keyFieldCaption(), QStringLiteral("NIS"));

    // A complete load stays with its edits until it is discarded.
    first->setFieldCaption(0, QStringLiteral("Nomor"));
    // A complete load is not read again, so the edit made through the pointer is kept.
    EXPECT_EQ(sharedLayout().keyFieldCaption(), QStringLiteral("Nomor"));
    discardSharedLayout();
    EXPECT_TRUE(sharedLayoutLoad().complete());
}

TEST_F(SharedLayoutTest, LoadsWithoutAnOpenConnection)
{
    TempProgramFolder folder;
    setDbConnection(nullptr);
    discardSharedLayout();
    // With no connection, loading still gives the design caption, and labels are shown as they are
    // when loading without a database.
    EXPECT_EQ(sharedLayout().keyFieldCaption(), QStringLiteral("Text3"));
    EXPECT_TRUE(sharedLayout().label(frontText(0)).visible);
}

} // namespace
