// The queue report's card: the page by paper type on its PDF, the extra
// fields laid out once at the start of a print (and not at all without a
// paper type), the front free texts at twice the designer's width and the
// fields its barcodes encode.

#include "tests/queuereport/QueueFixture.h"

#include "cardreport/CardBand.h"
#include "layout/LabelNumbering.h"
#include "layout/SharedLayout.h"
#include "platform/Database.h"

namespace lumadex::test {

using report::DrawOp;

namespace {

// Compares the two rectangles coordinate by coordinate within 0.01, for positions that carry a
// margin kept in single precision and so miss exact equality.
bool nearRect(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01 && std::abs(a.width() - b.width()) < 0.01
        && std::abs(a.height() - b.height()) < 0.01;
}

} // namespace

// Every test starts from a plain card with the number field at 300, 300, 1500 by 250 twips, so
// each card prints its own student number, which the PDF checks look for as words.
class QueueCardLayoutTest : public QueueReportTest {
protected:
    void SetUp() override
    {
        QueueReportTest::SetUp();
        plainCard();
        // The number on every card.
        placeText(layout().label(fieldValue(0)), 300, 300, 1500, 250);
    }
    // Students "Q1" ... "Qn".
    static StudentRecordCollection numbered(int n)
    {
        // Student i gets the number "Qi" and the name "Nama" followed by i, and queueOf keeps them
        // in this order.
        std::vector<StudentRecord> students;
        for (int i = 1; i <= n; ++i)
            students.push_back(student(QStringLiteral("Q%1").arg(i), QStringLiteral("Nama%1").arg(i)));
        return queueOf(students);
    }
};

TEST_F(QueueCardLayoutTest, A4PutsFiveCardsOnAPageOfThePdf)
{
    // A4 is 11906 twips wide, and a centimetre is 567 twips, so the margins of 1.5 cm and 1 cm
    // make 850.5 and 567, leaving a print width of 11906 − 1417.5 = 10488.5.
    layout().setPaperType(QStringLiteral("A4 PVC"));
    layout().setMarginLeft(QStringLiteral("1.5"));
    layout().setMarginRight(QStringLiteral("1"));
    // Six cards at five a page need two pages.
    const report::DocumentPtr doc = runQueue(numbered(6));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_DOUBLE_EQ(report().printWidth(), 11906 - 1417.5);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(pictureRect(*doc, 0, ctl::Front, n), QRectF(850.5, 200 + n * 3285.0, 4990, 3199)) << n;
    // The second page holds only Q6's front.
    EXPECT_EQ(ops(*doc, 1, ctl::Front, DrawOp::Kind::Image).size(), 1u);

    // The same queue is written to a PDF and rasterised at 300 dpi; px turns twips into pixels at
    // that resolution.
    const QString file = queuePdf(QStringLiteral("a4.pdf"), numbered(6));
    const QImage first = raster(file, 0, 300);
    ASSERT_FALSE(first.isNull());
    // Each band's front background from x 850.5, y 200 + n * 3285, within a
    // pixel: white just outside, its colour just inside; below the fifth
    // band the page is white.
    for (int n = 0; n < 5; ++n) {
        const int x = px(850.5, 300), y = px(200 + n * 3285.0, 300);
        // Two pixels either side of the band's left edge: inside is the front colour, outside is
        // white.
        EXPECT_TRUE(near(first.pixelColor(x + 2, y + 2), colors::Front)) << n;
        EXPECT_TRUE(near(first.pixelColor(x - 2, y + 2), Qt::white)) << n;
        EXPECT_TRUE(near(first.pixelColor(px(850.5 + 4990, 300) - 2, y + 2), colors::Front)) << n;
    }
    // Below the fifth band, at 200 + 5 × 3285 = 16625 twips, the page is white.
    EXPECT_TRUE(near(first.pixelColor(px(2000, 300), px(200 + 5 * 3285.0, 300) + 10), Qt::white));
    const QImage second = raster(file, 1, 100);
    ASSERT_FALSE(second.isNull());
    // On the second page, at 100 dpi, Q6's front covers the point (1000, 400), and the same point
    // one band lower is white.
    EXPECT_TRUE(near(second.pixelColor(px(1000, 100), px(400, 100)), colors::Front));
    EXPECT_TRUE(near(second.pixelColor(px(1000, 100), px(200 + 3285 + 400, 100)), Qt::white));
    // The cards in queue order: Q1 to Q5 on the first page, Q6 on the second.
    for (const PdfWord& w : words(file))
        if (w.text.startsWith(QLatin1Char('Q'))) {
            // For "Q6", n is 5, so the page is 5 / 5 = 1 and the band is 5 % 5 = 0; its top is
            // expected at (200 + 335) / 20 = 26.75 points, the label's top of 300 plus 35.
            const int n = w.text.mid(1).toInt() - 1;
            EXPECT_EQ(w.page, n / 5) << w.text.toStdString();
            EXPECT_NEAR(w.yMin, (200 + (n % 5) * 3285 + 335) / 20.0, 2) << w.text.toStdString();
        }
}

TEST_F(QueueCardLayoutTest, TheCardPrinterPutsEachCardOnAPageOfItsOwn)
{
    // On the card printer the page is the card itself, 4870 by 3060 twips, with one card to a page
    // and the front at the origin, 3050 high.
    layout().setPaperType(QStringLiteral("ID Card CR80i"));
    const report::DocumentPtr doc = runQueue(numbered(3));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_DOUBLE_EQ(doc->pageWidth, 4870);
    EXPECT_DOUBLE_EQ(doc->pageHeight, 3060);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pictureRect(*doc, p, ctl::Front), QRectF(0, 0, 4870, 3050)) << p;

    const QString file = queuePdf(QStringLiteral("cr80.pdf"), numbered(3));
    for (int p = 0; p < 3; ++p) {
        const QImage page = raster(file, p, 150);
        ASSERT_FALSE(page.isNull()) << p;
        // At 1440 twips an inch, 4870 twips at 150 dpi come to about 507 pixels.
        EXPECT_NEAR(page.width(), 4870 * 150 / 1440.0, 3) << p;
        EXPECT_NEAR(page.height(), 3060 * 150 / 1440.0, 3) << p;
        EXPECT_TRUE(near(page.pixelColor(20, 20), colors::Front)) << p;
    }
    // Asking for a page past the last gives a null image.
    EXPECT_TRUE(raster(file, 3, 50).isNull()); // no fourth page
    for (const PdfWord& w : words(file))
        if (w.text.startsWith(QLatin1Char('Q'))) {
            // Qn lands on page n − 1: one card, one page, in queue order.
            EXPECT_EQ(w.page, w.text.mid(1).toInt() - 1) << w.text.toStdString();
        }
}

TEST_F(QueueCardLayoutTest, ExtraFieldsAreLaidOutOnceAfterThePageSetUp)
{
    // Switches on the stored labels of extra fields 8 and 9 and stores their tops and lefts, at
    // 500 and at 2400.
    dbConnection().execute(QStringLiteral("UPDATE ukuran3 SET Label10_8 = 1, Label10_9 = 1, Label9_8 = 1, "
                                          "Label9_9 = 1, Top10_8 = 2300, Left10_8 = 500, Top10_9 = 2600, "
                                          "Left10_9 = 500, Top9_8 = 2300, Left9_8 = 2400, Top9_9 = 2600, "
                                          "Left9_9 = 2400"));
    layout().setFieldCaption(8, QStringLiteral("Hobi"));
    layout().setFieldCaption(9, QStringLiteral("Cita-cita"));
    // The widths are read from the layout before the run, because the printed captions come out
    // 300 twips wider.
    const float width8 = layout().label(fieldCaption(8)).width;
    const float width9 = layout().label(fieldCaption(9)).width;

    // Each caption reaches down to the back background's lower edge as the
    // page set-up left it, at the stored place without the text offset.
    struct Case { const char* paper; double backHeight; };
    // Each paper type leaves a different back height, so caption 8, at top 2300, reaches down 3199
    // − 2300 = 899 twips on A4 HVS and 3150 − 2300 = 850 on the card printer.
    for (const Case& c : {Case{"A4 HVS", 3199}, Case{"ID Card CR80i", 3150}}) {
        layout().setPaperType(QString::fromLatin1(c.paper));
        ASSERT_TRUE(runQueue(numbered(2)));
        const CardBand& band = report().band();
        const report::Label& c8 = band.label(ctl::ExtraCaption8);
        const report::Label& c9 = band.label(ctl::ExtraCaption9);
        EXPECT_EQ(c8.caption(), QStringLiteral("Hobi")) << c.paper;
        EXPECT_EQ(c9.caption(), QStringLiteral("Cita-cita")) << c.paper;
        EXPECT_DOUBLE_EQ(c8.width(), width8 + 300) << c.paper;
        EXPECT_DOUBLE_EQ(c9.width(), width9 + 300) << c.paper;
        EXPECT_DOUBLE_EQ(c8.top(), 2300) << c.paper;
        EXPECT_DOUBLE_EQ(c8.height(), c.backHeight - 2300) << c.paper;
        EXPECT_DOUBLE_EQ(c9.height(), c.backHeight - 2600) << c.paper;
        // The band is read after the run, so it holds the values of the last card, Q2.
        EXPECT_EQ(band.label(ctl::ExtraValue8).caption(), QStringLiteral("D8-Nama2")) << c.paper;
        EXPECT_DOUBLE_EQ(band.label(ctl::ExtraColon8).left(), 2340) << c.paper;
        EXPECT_DOUBLE_EQ(band.label(ctl::ExtraColon8).top(), 2300) << c.paper;
    }

    // A paper type the page is not set up for: neither the page set-up nor
    // the extra fields; their labels keep the stored design.
    setKey(QStringLiteral("cmbkertas"), QStringLiteral("a4 hvs"));
    // The layout is read again, with the key as now stored, so the card and its number field have
    // to be set up anew on the fresh layout.
    discardSharedLayout();
    plainCard();
    placeText(layout().label(fieldValue(0)), 300, 300, 1500, 250);
    const report::DocumentPtr doc = runQueue(numbered(2));
    ASSERT_TRUE(doc);
    // Without the page set-up the front keeps its stored size of 5220 by 3150 at the left edge,
    // and the left margin is 0.
    EXPECT_EQ(pictureRect(*doc, 0, ctl::Front), QRectF(0, 200, 5220, 3150));
    EXPECT_DOUBLE_EQ(report().pageSettings().leftMargin(), 0);
    struct Stored { QString control; QString text; QRectF rect; };
    // textOp takes the first card on page 0, so the value is Q1's and each caption prints its
    // stored text.
    const Stored stored[] = {
        {ctl::ExtraCaption8, QStringLiteral("Label35"), QRectF(1039, 2268, 1040, 189)},
        {ctl::ExtraCaption9, QStringLiteral("Label36"), QRectF(1039, 2457, 1040, 189)},
        {ctl::ExtraValue8, QStringLiteral("D8-Nama1"), QRectF(3307, 2173, 850, 284)},
        {ctl::ExtraColon8, QStringLiteral(":"), QRectF(2362, 2268, 756, 189)},
    };
    for (const Stored& s : stored) {
        const DrawOp op = textOp(*doc, 0, s.control);
        EXPECT_EQ(op.text, s.text) << s.control.toStdString();
        // Each stored rectangle is shifted down by the band's top, 200.
        EXPECT_EQ(op.rect, s.rect.translated(0, 200)) << s.control.toStdString();
    }
}

TEST_F(QueueCardLayoutTest, FrontFreeTextsAreTwiceTheDesignersWidth)
{
    layout().setPaperType(QStringLiteral("A4 HVS"));
    // Wider than the designer's labels, narrower than twice their width.
    placeText(layout().label(frontText(0)), 200, 800, 500, 240, QStringLiteral("Satu Dua"));
    placeText(layout().label(frontText(11)), 2600, 2400, 500, 240, QStringLiteral("Lima Enam"));
    const report::DocumentPtr doc = runQueue(numbered(1));
    ASSERT_TRUE(doc);
    // A4 HVS has a left margin of 1.2 cm, and 1.2 × 567 = 680.4 twips.
    const double left = 680.4;
    // The margin is kept in single precision.
    EXPECT_TRUE(nearRect(textOp(*doc, 0, QStringLiteral("Label1")).rect, QRectF(left + 200, 200 + 835, 1000, 240)));
    EXPECT_TRUE(nearRect(textOp(*doc, 0, QStringLiteral("Label19")).rect, QRectF(left + 2600, 200 + 2435, 1000, 240)));

    // On the PDF each text stays on one line, reaching past the designer's width.
    const auto found = words(queuePdf(QStringLiteral("texts.pdf"), numbered(1)));
    // A word that is not found comes back as a default PdfWord with empty text, which the
    // assertions below catch.
    const auto word = [&](const char* text) {
        const auto at = std::find_if(found.begin(), found.end(),
                                     [&](const PdfWord& w) { return w.text == QLatin1String(text); });
        return at == found.end() ? PdfWord() : *at;
    };
    for (const auto& [first, second, l] : {std::tuple{"Satu", "Dua", 200.0}, std::tuple{"Lima", "Enam", 2600.0}}) {
        const PdfWord a = word(first), b = word(second);
        ASSERT_FALSE(a.text.isEmpty()) << first;
        ASSERT_FALSE(b.text.isEmpty()) << second;
        // The same top for both words means one line; PDF positions are in points, so the twips
        // are divided by 20.
        EXPECT_NEAR(a.yMin, b.yMin, 0.5) << first;
        EXPECT_NEAR(a.xMin, (left + l) / 20, 2) << first;
        EXPECT_GT(b.xMax, (left + l + 500) / 20) << second;
        EXPECT_LE(b.xMax, (left + l + 1000) / 20) << second;
    }
}

TEST_F(QueueCardLayoutTest, BarcodesEncodeTheFirstEightFieldsOnly)
{
    layout().setPaperType(QStringLiteral("A4 HVS"));
    // Every field is given a caption, so the barcode value lists have an entry for each one once
    // they are refilled.
    for (int i = 0; i < 10; ++i)
        layout().setFieldCaption(i, QStringLiteral("Field%1").arg(i));
    layout().refillBarcodeValueLists();
    struct Case { int which; int field; QString expected; };
    // Fields 3 and 7 give their values, while fields 8 and 9 give empty text, since only the first
    // eight fields are encoded.
    const Case cases[] = {
        {1, 3, QStringLiteral("Bandung")}, {2, 7, QStringLiteral("X")},
        {1, 8, QString()}, {1, 9, QString()}, {2, 8, QString()}, {2, 9, QString()},
    };
    for (const Case& c : cases) {
        layout().barcode(c.which).type = QString::fromLatin1(kBarcodeCode128);
        ASSERT_TRUE(layout().chooseBarcodeValue(c.which, layout().text3(c.field)));
        ASSERT_TRUE(runQueue(numbered(1)));
        const CardBand& band = report().band();
        // The Code 128 control and the QR control of the same barcode carry the same text.
        EXPECT_EQ(band.barcode(c.which == 1 ? ctl::Code1 : ctl::Code2).text(), c.expected) << c.which << " " << c.field;
        EXPECT_EQ(band.barcode(c.which == 1 ? ctl::Qr1 : ctl::Qr2).text(), c.expected) << c.which << " " << c.field;
    }
    // No field chosen matches an empty caption.
    layout().setFieldCaption(5, QString());
    layout().refillBarcodeValueLists();
    // valueIndex −1 leaves nothing chosen; the barcode then takes field 5, whose caption is now
    // empty and whose value for these students is "L".
    layout().barcode(1).valueIndex = -1;
    ASSERT_TRUE(runQueue(numbered(1)));
    EXPECT_EQ(report().band().barcode(ctl::Code1).text(), QStringLiteral("L"));
}

} // namespace lumadex::test
