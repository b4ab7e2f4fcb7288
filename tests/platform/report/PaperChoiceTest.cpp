// Which paper a document's pages go on, for the kinds of printer an office
// meets: a card printer with only its card size, one that takes any size, an
// A4 office printer and a printer with Letter only.
#include "platform/report/PaperChoice.h"

#include <gtest/gtest.h>

#include <QPageSize>

using namespace lumadex::report;

namespace {

// The card page in twips, at 1440 to the inch: 4870 x 3060 is 85.903 x 53.975 mm, which is the
// ownCardMm that the cases expect when the page's own size is printed.
const QSizeF kCardPage(4870, 3060);    // the card report's page, landscape
// A4 portrait in twips, 210 x 297 mm.
const QSizeF kA4Page(11906, 16838);
// The question expected when the card size is missing; the cases fill %1 with the name of the
// paper offered, and kA4Question does the same for the A4 page.
const char kCardQuestion[] =
    "Printer ini tidak memiliki ukuran kertas kartu. Cetak di kertas %1 dengan ukuran asli?";
const char kA4Question[] = "Printer ini tidak memiliki ukuran kertas A4. Cetak di kertas %1 dengan ukuran asli?";

// ExactMatch keeps QPageSize from snapping the size to a standard one, so each custom size keeps
// its given name and dimensions.
QPageSize points(double w, double h, const char* name)
{
    return QPageSize(QSizeF(w, h), QPageSize::Point, QLatin1String(name), QPageSize::ExactMatch);
}

QPageSize millimetres(double w, double h, const char* name)
{
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QLatin1String(name), QPageSize::ExactMatch);
}

// A printer whose list holds just this size, with the flag false (anySize sets it true) and this
// size in the last field.
PrinterPapers only(const QPageSize& size)
{
    return PrinterPapers{{size}, false, size};
}

// 153 x 243 pt is 53.975 x 85.725 mm, given portrait, so a landscape card page is expected to turn
// it.
const QPageSize kCr80 = points(153, 243, "CR80");
const QPageSize kA4(QPageSize::A4);
const QPageSize kLetter(QPageSize::Letter);

// One row of the table: paperMm is compared after the chosen size is turned short side first,
// offset is where the page sits on the paper, and an empty question means none is expected.
struct Case {
    const char* what;
    QSizeF page;
    PrinterPapers printer;
    QSizeF paperMm;    // short side first
    QPageLayout::Orientation orientation;
    QPointF offset;    // twips
    QString question;
};

TEST(PaperChoiceTest, EveryKindOfPrinter)
{
    const PrinterPapers cardPrinter = only(kCr80);
    const PrinterPapers anySize{{kA4, kLetter}, true, kA4};
    const PrinterPapers a4Office = only(kA4);
    const PrinterPapers letterOnly = only(kLetter);
    const QSizeF cardMm(53.975, 85.725);   // 153 x 243 pt
    const QSizeF ownCardMm(53.975, 85.903); // 3060 x 4870 twips
    const QSizeF a4Mm(210, 297);
    const QSizeF letterMm(215.9, 279.4);
    // A4 landscape is 16838 x 11906 twips, Letter landscape 15840 x 12240.
    const QPointF cardOnA4((16838 - 4870) / 2.0, (11906 - 3060) / 2.0);
    // Centring is half the difference on each axis: (16838 - 4870) / 2 = 5984 and (11906 - 3060) /
    // 2 = 4423 on A4, and 5485 and 4590 on Letter.
    const QPointF cardOnLetter((15840 - 4870) / 2.0, (12240 - 3060) / 2.0);

    // The 87.0 mm card is 87.0 x 54 mm, or 4932 x 3061 twips, so the card page is centred at (4932
    // - 4870) / 2 = 31 and (3061 - 3060) / 2, about 1. A4 on Letter starts at the top because A4's
    // 16838 twips are taller than Letter's 15840.
    const Case cases[] = {
        // The card page.
        {"card printer, CR80 portrait: its own size, turned to the card", kCardPage, cardPrinter, cardMm,
         QPageLayout::Landscape, {}, {}},
        {"card printer, CR80 given landscape in mm", kCardPage, only(millimetres(85.6, 54, "CR80")),
         QSizeF(54, 85.6), QPageLayout::Landscape, {}, {}},
        {"card printer, a card 0.9 mm longer still matches", kCardPage, only(millimetres(54, 86.8, "Card")),
         QSizeF(54, 86.8), QPageLayout::Landscape, {}, {}},
        {"card printer, a card 1.1 mm longer does not", kCardPage, only(millimetres(54, 87.0, "Card")),
         QSizeF(54, 87.0), QPageLayout::Landscape, {31, 1},
         QString::fromLatin1(kCardQuestion).arg(QLatin1String("Card"))},
        {"card printer, the card upright", kCardPage.transposed(), cardPrinter, cardMm, QPageLayout::Portrait, {},
         {}},
        {"printer with custom sizes: the page's own size", kCardPage, anySize, ownCardMm, QPageLayout::Landscape,
         {}, {}},
        {"printer with custom sizes and CR80: its CR80", kCardPage, PrinterPapers{{kA4, kCr80}, true, kA4},
         cardMm, QPageLayout::Landscape, {}, {}},
        {"A4 office printer: asks, the card centred on A4", kCardPage, a4Office, a4Mm, QPageLayout::Landscape,
         cardOnA4, QString::fromLatin1(kCardQuestion).arg(QLatin1String("A4"))},
        {"A4 among others: A4 is offered", kCardPage, PrinterPapers{{kLetter, kA4}, false, kLetter}, a4Mm,
         QPageLayout::Landscape, cardOnA4, QString::fromLatin1(kCardQuestion).arg(QLatin1String("A4"))},
        {"Letter only: asks, the card centred on Letter", kCardPage, letterOnly, letterMm, QPageLayout::Landscape,
         cardOnLetter, QString::fromLatin1(kCardQuestion).arg(QLatin1String("Letter"))},
        {"no sizes known: the page's own size", kCardPage, PrinterPapers{}, ownCardMm, QPageLayout::Landscape, {},
         {}},
        // The A4 page.
        {"A4 on the A4 office printer", kA4Page, a4Office, a4Mm, QPageLayout::Portrait, {}, {}},
        {"A4 on a printer with custom sizes", kA4Page, anySize, a4Mm, QPageLayout::Portrait, {}, {}},
        {"A4 on Letter only: asks, centred across, from the top", kA4Page, letterOnly, letterMm,
         QPageLayout::Portrait, QPointF((12240 - 11906) / 2.0, 0),
         QString::fromLatin1(kA4Question).arg(QLatin1String("Letter"))},
        {"A4 on the card printer: asks", kA4Page, cardPrinter, cardMm, QPageLayout::Portrait, {0, 0},
         QString::fromLatin1(kA4Question).arg(QLatin1String("CR80"))},
    };
    // SCOPED_TRACE puts the case's description on every failure inside this pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PaperChoice got = choosePaper(c.page, c.printer);
        ASSERT_TRUE(got.paper.isValid());
        // The paper is normalised to short side first so that its size and its orientation are
        // checked apart.
        QSizeF mm = got.paper.size(QPageSize::Millimeter);
        if (mm.width() > mm.height())
            mm.transpose();
        // Sizes must agree within 0.05 mm, and offsets within one twip.
        EXPECT_NEAR(mm.width(), c.paperMm.width(), 0.05);
        EXPECT_NEAR(mm.height(), c.paperMm.height(), 0.05);
        EXPECT_EQ(got.orientation, c.orientation);
        EXPECT_NEAR(got.offset.x(), c.offset.x(), 1.0);
        EXPECT_NEAR(got.offset.y(), c.offset.y(), 1.0);
        EXPECT_EQ(got.question, c.question);
    }
}

// The printer's own size object is handed on, so the print system is told
// the size by the printer's own name for it.
TEST(PaperChoiceTest, TheMatchIsThePrintersOwnSize)
{
    // Both printer papers are in the list, and only the CR80 one fits the card page.
    const PaperChoice got = choosePaper(kCardPage, PrinterPapers{{kA4, kCr80}, false, kA4});
    EXPECT_EQ(got.paper, kCr80);
    EXPECT_EQ(got.paper.name(), QStringLiteral("CR80"));
}

} // namespace
