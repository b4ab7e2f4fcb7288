// Page set-up by paper type: bands down an A4 page, one card a page on the
// card printer, margins read as the report reads them.

#include "tests/cardreport/CardFixture.h"

#include "cardreport/CardBand.h"
#include "cardreport/CardPage.h"
#include "layout/SharedLayout.h"

namespace lumadex::test {

using report::DrawOp;

// Six students on A4 with margins "1.5" and "1" cm: a band is 3285 twips high, so five cards fill
// page 0 (y 200, 3485, … 13340) and the sixth starts page 1, again at y 200.
TEST_F(CardReportTest, A4PutsFiveCardsOnAPageAtTheMarginsAndBandHeight)
{
    for (int i = 1; i <= 6; ++i)
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("Nama%1").arg(i));
    layout().setPaperType(QStringLiteral("A4 HVS"));
    layout().setMarginLeft(QStringLiteral("1.5"));
    layout().setMarginRight(QStringLiteral("1"));

    const report::DocumentPtr doc = run();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_DOUBLE_EQ(doc->pageWidth, 11906);
    EXPECT_DOUBLE_EQ(doc->pageHeight, 16838);
    EXPECT_EQ(ops(*doc, 0, ctl::Front, DrawOp::Kind::Image).size(), 5u);
    EXPECT_EQ(ops(*doc, 1, ctl::Front, DrawOp::Kind::Image).size(), 1u);
    for (int n = 0; n < 5; ++n) {
        const QRectF r = pictureRect(*doc, 0, ctl::Front, n);
        EXPECT_DOUBLE_EQ(r.x(), 850.5) << n;
        EXPECT_DOUBLE_EQ(r.y(), 200 + n * 3285.0) << n;
        EXPECT_DOUBLE_EQ(r.width(), 4990) << n;
        EXPECT_DOUBLE_EQ(r.height(), 3199) << n;
    }
    EXPECT_DOUBLE_EQ(pictureRect(*doc, 1, ctl::Front).y(), 200);
    // Print width is the page width less both margins: 11906 − (850.5 + 567) = 10488.5 twips.
    EXPECT_DOUBLE_EQ(cardReport().printWidth(), 11906 - 1417.5);
    EXPECT_EQ(cardReport().cardsFormatted(), 6);
}

TEST_F(CardReportTest, A4PdfShowsTheFrontBackgroundWhereTheBandsAre)
{
    for (int i = 1; i <= 6; ++i)
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("Nama%1").arg(i));
    layout().setPaperType(QStringLiteral("A4 PVC"));
    layout().setMarginLeft(QStringLiteral("1.5"));
    layout().setMarginRight(QStringLiteral("1"));
    const QString file = pdf(QStringLiteral("a4.pdf"));
    const QImage page = raster(file, 0, 300);
    ASSERT_FALSE(page.isNull());
    // At 300 dpi, 850.5 twips is 177.2 px, so 177; card 1's top, 3485 twips, gives 726 px.
    const auto px = [](double twips) { return int(std::lround(twips * 300.0 / 1440.0)); };
    // Card n's front background starts at x 850.5, y 200 + n * 3285 (within a
    // pixel at 300 dpi): white just outside, its colour just inside.
    for (int n = 0; n < 5; ++n) {
        const int x = px(850.5), y = px(200 + n * 3285.0);
        // Two pixels either side of the edge keeps the check clear of the one-pixel rounding at
        // the border.
        EXPECT_TRUE(near(page.pixelColor(x + 2, y + 2), colors::Front)) << n;
        EXPECT_TRUE(near(page.pixelColor(x - 2, y + 2), Qt::white)) << n;
        // Only card 0 has white above it; each later card's top lies just under the previous band,
        // which may still show that card's colour.
        if (n == 0) {
            EXPECT_TRUE(near(page.pixelColor(x + 2, y - 2), Qt::white));
        }
        // Its right edge at 850.5 + 4990.
        EXPECT_TRUE(near(page.pixelColor(px(850.5 + 4990) - 2, y + 2), colors::Front)) << n;
    }
    // Page 1 holds only the sixth card; the check is just that the PDF has a second page to draw.
    const QImage second = raster(file, 1, 100);
    ASSERT_FALSE(second.isNull());
}

TEST_F(CardReportTest, MarginsAreReadFromTheStartOfTheText)
{
    addStudent(QStringLiteral("S1"), QStringLiteral("A"));
    layout().setPaperType(QStringLiteral("A4 HVS"));
    struct Case { const char* text; double twips; };
    // Margins are centimetres at 567 twips each, read from the text's start: "1,5" stops at the
    // comma (567), "2cm" at the letters (1134), "1 .5" reads past the space (850.5), and "abc" or
    // "" give 0.
    const Case cases[] = {{"1.5", 850.5}, {"1,5", 567}, {"", 0}, {"1 .5", 850.5}, {"abc", 0}, {"2cm", 1134},
                          {"-1", -567}};
    for (const Case& c : cases) {
        layout().setMarginLeft(QString::fromLatin1(c.text));
        layout().setMarginRight(QString::fromLatin1(c.text));
        ASSERT_TRUE(run());
        EXPECT_FLOAT_EQ(float(cardReport().pageSettings().leftMargin()), float(c.twips)) << c.text;
        EXPECT_FLOAT_EQ(float(cardReport().pageSettings().rightMargin()), float(c.twips)) << c.text;
        // With both margins equal, print width is 11906 − 2 × margin, so "1.5" leaves 10205 twips
        // and "-1" widens it to 13040.
        EXPECT_FLOAT_EQ(float(cardReport().printWidth()), float(11906 - 2 * c.twips)) << c.text;
    }
}

TEST_F(CardReportTest, CardPrinterPutsEachCardFrontOnAPageOfItsOwn)
{
    for (int i = 1; i <= 3; ++i)
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("Nama%1").arg(i));
    layout().setPaperType(QStringLiteral("ID Card CR80i"));

    const report::DocumentPtr doc = run();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 3);
    // The CR80 page is one card: its front background fills 4870 × 3050 of the 4870 × 3060 page.
    EXPECT_DOUBLE_EQ(doc->pageWidth, 4870);
    EXPECT_DOUBLE_EQ(doc->pageHeight, 3060);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(pictureRect(*doc, p, ctl::Front), QRectF(0, 0, 4870, 3050)) << p;
        // Nothing of the back side reaches the page.
        for (const DrawOp& op : doc->pages.at(p).ops)
            EXPECT_TRUE(op.clip.isEmpty() || op.rect.intersected(op.clip).isEmpty() || op.rect.left() < 4870)
                << op.control.toStdString();
    }

    const QString file = pdf(QStringLiteral("cr80.pdf"));
    const auto found = words(file);
    for (const PdfWord& w : found)
        EXPECT_LE(w.xMax, 4870 / 20.0 + 1) << w.text.toStdString();
    const QImage page = raster(file, 0, 150);
    ASSERT_FALSE(page.isNull());
    // The PDF keeps its page size in whole points.
    EXPECT_NEAR(page.width(), 4870 * 150 / 1440.0, 3);
    EXPECT_NEAR(page.height(), 3060 * 150 / 1440.0, 3);
}

TEST_F(CardReportTest, EveryPrintStartsFromTheStoredPageSettings)
{
    for (int i = 1; i <= 6; ++i)
        addStudent(QStringLiteral("S%1").arg(i), QStringLiteral("Nama%1").arg(i));
    layout().setPaperType(QStringLiteral("ID Card CR80i"));
    // Six pages on the card printer, then two on A4: the CR80 run's band settings must not carry
    // into the next print.
    ASSERT_EQ(run()->pageCount(), 6);
    layout().setPaperType(QStringLiteral("A4 HVS"));
    const report::DocumentPtr doc = run();
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_DOUBLE_EQ(cardReport().detail().height(), 3285);
    // A zero here shows the band no longer breaks the page after each card as it did on the card
    // printer.
    EXPECT_EQ(cardReport().detail().newPage(), 0);
    EXPECT_EQ(ops(*doc, 0, ctl::Front, DrawOp::Kind::Image).size(), 5u);
    EXPECT_DOUBLE_EQ(pictureRect(*doc, 0, ctl::Front, 1).y(), 200 + 3285);

    // An unknown paper type leaves the stored design: the backgrounds at
    // their design size.
    layout().setPaperType(QStringLiteral("A4 HVS"));
    layout().setMarginLeft(QStringLiteral("1"));
    ASSERT_TRUE(run());
    // setPaperType refuses other texts, so a stored unknown type is set directly.
    setKey(QStringLiteral("cmbkertas"), QStringLiteral("a4 hvs"));
    discardSharedLayout();
    ASSERT_EQ(paperKind(layout().paperType()), PaperKind::Unknown);
    const report::DocumentPtr plain = run();
    ASSERT_TRUE(plain);
    // An unknown type leaves the design as stored: the background at 5220 × 3150 and a left margin
    // of 0, despite the "1" set before.
    EXPECT_EQ(pictureRect(*plain, 0, ctl::Front).size(), QSizeF(5220, 3150));
    EXPECT_DOUBLE_EQ(cardReport().pageSettings().leftMargin(), 0);
}

TEST(CardPaper, PaperTypesCompareExactly)
{
    EXPECT_EQ(paperKind(QStringLiteral("A4 HVS")), PaperKind::A4);
    EXPECT_EQ(paperKind(QStringLiteral("A4 PVC")), PaperKind::A4);
    EXPECT_EQ(paperKind(QStringLiteral("ID Card CR80i")), PaperKind::CR80);
    // Matching is exact: case, a trailing space or an empty text all give Unknown.
    EXPECT_EQ(paperKind(QStringLiteral("a4 hvs")), PaperKind::Unknown);
    EXPECT_EQ(paperKind(QStringLiteral("A4 HVS ")), PaperKind::Unknown);
    EXPECT_EQ(paperKind(QString()), PaperKind::Unknown);
}

} // namespace lumadex::test
