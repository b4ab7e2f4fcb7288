// Printing from the preview on printers as the print system describes them:
// the card on a card printer's own size where Save PDF puts it, a question
// before an office printer gets the card on A4, refusals of the queue
// reported, and no print dialog when there is no printer at all.
#include "platform/printer/Printing.h"
#include "platform/report/Report.h"
#include "platform/ui/ReportPreview.h"
#include "tests/platform/report/PdfTools.h"
#include "tests/support/FakePrintSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>


using namespace lumadex;
using namespace lumadex::report;
using namespace lumadex::test;

namespace {

// Cards as the card printer takes them: every card a landscape page of
// 4870 x 3060 twips without margins.
class CardPages : public Report {
public:
    CardPages()
    {
        PageSettings& ps = pageSettings();
        ps.setPaperSize(PaperCustom);
        ps.setPaperWidth(4870);
        ps.setPaperHeight(3060);
        ps.setOrientation(Landscape);
        ps.setLeftMargin(0);
        ps.setRightMargin(0);
        ps.setTopMargin(0);
        ps.setBottomMargin(0);
        setPrintWidth(4870);
        detail().setHeight(3060);
        detail().setNewPage(Section::NewPageBefore);
        QImage bg(200, 125, QImage::Format_RGB32);
        bg.fill(QColor(220, 235, 255));
        detail().addImage(QStringLiteral("front"), 0, 0, 4870, 3050).setPicture(bg);
        detail().addLabel(QStringLiteral("Nama"), 600, 400, 3000, 300, QString());
    }
    void fetchData(bool& eof) override { eof = currentRecord() >= 2; }
    void detailFormat() override
    {
        detail().label(QStringLiteral("Nama")).setCaption(QStringLiteral("Siswa%1").arg(currentRecord()));
    }
};

const QString kRefused = QStringLiteral("printer \"Kartu\" sedang tidak menerima pekerjaan cetak");

class ReportPrintTest : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
    FakePrintSystem system;
    QTemporaryDir dir;
    CardPages cards;
    DocumentPtr doc = cards.run();
    ReportPreview preview{doc, nullptr};

    QString file(const QString& name) const { return dir.filePath(name); }
    // A printer that writes what reaches it into `name`.
    void printInto(QPrinter& printer, const QString& name) const
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file(name));
    }
    // Where Save PDF puts the first card's name, in points.
    Word savedName()
    {
        EXPECT_TRUE(doc->writePdf(file(QStringLiteral("saved.pdf"))));
        return wordsOf(file(QStringLiteral("saved.pdf"))).value(QStringLiteral("Siswa1"));
    }
};

TEST_F(ReportPrintTest, NoPrinterPointsToSavePdfInsteadOfADialog)
{
    system.printers.clear();
    bool dialogShown = false;
    QTimer::singleShot(0, &preview, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            dialogShown = true;
            w->close();
        }
    });
    preview.printDocument();
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().text,
              QStringLiteral("Tidak ada printer yang terpasang. Gunakan Save PDF... untuk menyimpan kartu."));
    EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Cetak"));
    EXPECT_TRUE(prompts.dialogTitles.isEmpty());
}

TEST_F(ReportPrintTest, TheCardGoesOnTheCardPrintersOwnSizeWhereSavePdfPutsIt)
{
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils missing";
    // The card printer's driver: CR80 upright, no other size, no custom size.
    const QPageSize cr80(QSizeF(153, 243), QPageSize::Point, QStringLiteral("CR80"), QPageSize::ExactMatch);
    system.offered = PrinterPapers{{cr80}, false, cr80};
    QPrinter printer(QPrinter::HighResolution);
    printInto(printer, QStringLiteral("card.pdf"));
    ASSERT_TRUE(preview.printOn(printer));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(printer.pageLayout().pageSize(), cr80);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // CR80 turned to the card: the whole card across, nothing cut.
    const QSizeF page = pdfPageSize(file(QStringLiteral("card.pdf")));
    EXPECT_NEAR(page.width(), 243, 0.5);
    EXPECT_NEAR(page.height(), 153, 0.5);
    const Word printed = wordsOf(file(QStringLiteral("card.pdf"))).value(QStringLiteral("Siswa1"));
    const Word saved = savedName();
    EXPECT_NEAR(saved.xMin, 30, 2); // 600 twips
    constexpr double halfMm = 72 / 25.4 / 2;
    EXPECT_NEAR(printed.xMin, saved.xMin, halfMm);
    EXPECT_NEAR(printed.yMin, saved.yMin, halfMm);
    EXPECT_NEAR(printed.xMax, saved.xMax, halfMm);
}

TEST_F(ReportPrintTest, AnA4OfficePrinterAsksBeforePrintingTheCardAtActualSize)
{
    if (!haveTool(QStringLiteral("pdfinfo")) || !haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils missing";
    const QPageSize a4(QPageSize::A4);
    system.offered = PrinterPapers{{a4}, false, a4};
    const QString question =
        QStringLiteral("Printer ini tidak memiliki ukuran kertas kartu. Cetak di kertas A4 dengan ukuran asli?");

    // No: nothing printed, nothing else said.
    QPrinter refused(QPrinter::HighResolution);
    printInto(refused, QStringLiteral("no.pdf"));
    prompts.answers.push_back(MsgResult::No);
    EXPECT_FALSE(preview.printOn(refused));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().text, question);
    EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Cetak"));
    EXPECT_EQ(prompts.messages.front().buttons, MsgButtons::YesNo);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("no.pdf"))));
    EXPECT_EQ(system.asked, 0);

    // Yes: the card at actual size in the middle of a landscape A4 sheet.
    QPrinter printer(QPrinter::HighResolution);
    printInto(printer, QStringLiteral("a4.pdf"));
    prompts.answers.push_back(MsgResult::Yes);
    EXPECT_TRUE(preview.printOn(printer));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages.back().text, question);
    const QSizeF page = pdfPageSize(file(QStringLiteral("a4.pdf")));
    EXPECT_NEAR(page.width(), 841.9, 1);
    EXPECT_NEAR(page.height(), 595.3, 1);
    const Word printed = wordsOf(file(QStringLiteral("a4.pdf"))).value(QStringLiteral("Siswa1"));
    const Word saved = savedName();
    const double across = (841.89 - 243.5) / 2, down = (595.28 - 153) / 2;
    EXPECT_NEAR(printed.xMin, saved.xMin + across, 1);
    EXPECT_NEAR(printed.yMin, saved.yMin + down, 1);
    EXPECT_NEAR(printed.xMax - printed.xMin, saved.xMax - saved.xMin, 0.5); // actual size
}

TEST_F(ReportPrintTest, AQueueThatRefusesIsReportedAndThePreviewStaysOpen)
{
    preview.show();
    QPrinter printer(QPrinter::HighResolution);
    printInto(printer, QStringLiteral("refused.pdf"));

    // Refused before the job starts: nothing is drawn.
    system.refusals = {kRefused};
    EXPECT_FALSE(preview.printOn(printer));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().text, QStringLiteral("Kartu tidak dapat dicetak: ") + kRefused);
    EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Cetak"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("refused.pdf"))));
    EXPECT_TRUE(preview.isVisible());

    // Refused at the moment the job is handed on: no success either.
    const QString down = QStringLiteral("sistem cetak tidak dapat dihubungi (Connection refused)");
    system.asked = 0;
    system.refusals = {QString(), down};
    EXPECT_FALSE(preview.printOn(printer));
    EXPECT_EQ(system.asked, 2);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages.back().text, QStringLiteral("Kartu tidak dapat dicetak: ") + down);
    EXPECT_TRUE(preview.isVisible());

    // A queue that takes the job: printed, nothing said.
    EXPECT_TRUE(preview.printOn(printer));
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(ReportPrintTest, APageThePrinterDoesNotTakeIsReported)
{
    // A printer that fails when the second card's page begins.
    class PageFails : public QPrinter {
    public:
        PageFails() : QPrinter(QPrinter::HighResolution) {}
        bool newPage() override { return false; }
    } printer;
    printInto(printer, QStringLiteral("pages.pdf"));
    EXPECT_FALSE(preview.printOn(printer));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().text,
              QStringLiteral("Kartu tidak dapat dicetak: halaman 2 tidak dapat dicetak pada berkas \"%1\"")
                  .arg(file(QStringLiteral("pages.pdf"))));
    EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Critical);
}

} // namespace
