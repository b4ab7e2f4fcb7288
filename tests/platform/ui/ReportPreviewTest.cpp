// The preview only replays the formatted document: paging, zooming and
// repainting never format the report again.
#include "platform/report/Report.h"
#include "platform/report/Workers.h"
#include "platform/printer/Printing.h"
#include "platform/ui/ReportPreview.h"

#include "tests/support/Gate.h"
#include "tests/support/PreviewChecks.h"
#include "tests/support/RealMessageBoxes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lumadex;
using namespace lumadex::report;
using lumadex::test::JobGate;
using lumadex::test::whenProgressShows;

namespace {

class CardReport : public Report {
public:
    int records = 12;
    int formats = 0;
    int starts = 0;
    bool failInFormat = false;
    CardReport()
    {
        pageSettings().setTopMargin(200);
        pageSettings().setBottomMargin(0);
        detail().setHeight(3285);
        detail().addLabel(QStringLiteral("Nama"), 300, 300, 3000, 300, QString());
        QImage bg(400, 250, QImage::Format_RGB32);
        bg.fill(QColor(200, 220, 255));
        detail().addImage(QStringLiteral("front"), 0, 0, 4990, 3199).setPicture(bg);
    }
    void reportStart() override { ++starts; }
    void fetchData(bool& eof) override { eof = currentRecord() >= records; }
    void detailFormat() override
    {
        ++formats;
        if (failInFormat)
            throw ReportError(QStringLiteral("broken card"));
        detail().label(QStringLiteral("Nama")).setCaption(QStringLiteral("Student %1").arg(currentRecord()));
    }
};

class ReportPreviewTest : public ::testing::Test {
protected:
    test::ScriptedPrompts prompts;
    QTemporaryDir dir;
    void TearDown() override { setPreviewHandler({}); }
};

TEST_F(ReportPreviewTest, PagingZoomAndRepaintNeverFormatAgain)
{
    CardReport r;
    DocumentPtr doc = r.run();
    ASSERT_EQ(r.formats, 12);
    ASSERT_EQ(doc->pageCount(), 3);
    const int opsBefore = doc->pages.first().ops.size();

    QWidget owner;
    ReportPreview preview(doc, &owner);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Lumadex"));
    EXPECT_TRUE(preview.isModal());
    EXPECT_EQ(preview.parentWidget(), &owner);
    preview.show();
    QApplication::processEvents();

    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.currentPage(), 0);
    const auto click = [&](const char* name) {
        auto* b = preview.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        preview.pageView()->grab(); // forces a paint at the new state
    };
    EXPECT_FALSE(preview.findChild<QPushButton*>(QStringLiteral("previousPage"))->isEnabled());
    click("nextPage");
    EXPECT_EQ(preview.currentPage(), 1);
    click("lastPage");
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(preview.findChild<QPushButton*>(QStringLiteral("nextPage"))->isEnabled());
    click("nextPage"); // stays on the last page
    EXPECT_EQ(preview.currentPage(), 2);
    click("previousPage");
    EXPECT_EQ(preview.currentPage(), 1);
    click("firstPage");
    EXPECT_EQ(preview.currentPage(), 0);
    preview.findChild<QSpinBox*>(QStringLiteral("pageNumber"))->setValue(3);
    EXPECT_EQ(preview.currentPage(), 2);

    const double z = preview.zoom();
    click("zoomIn");
    EXPECT_GT(preview.zoom(), z);
    click("zoomOut");
    click("zoomOut");
    EXPECT_LT(preview.zoom(), z);
    for (int i = 0; i < 30; ++i)
        preview.zoomOut();
    EXPECT_NEAR(preview.zoom(), 0.1, 1e-9);
    click("fitWidth");
    const double widthZoom = preview.zoom();
    click("fitPage");
    EXPECT_LE(preview.zoom(), widthZoom); // an A4 page is higher than wide

    const int paints = preview.pageView()->paintCount();
    for (int i = 0; i < 5; ++i)
        preview.pageView()->grab();
    EXPECT_GE(preview.pageView()->paintCount(), paints + 5);

    EXPECT_EQ(r.formats, 12);
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(doc->pages.first().ops.size(), opsBefore);
    click("close");
    EXPECT_FALSE(preview.isVisible());
}

// Page Down and Page Up turn the pages wherever the focus is in the preview:
// on the page area (which would scroll by them), the page box (which would
// step by them) or a button.
TEST_F(ReportPreviewTest, PageDownAndPageUpTurnThePagesWhereverTheFocusIs)
{
    CardReport r;
    r.records = 6;
    DocumentPtr doc = r.run();
    ASSERT_EQ(doc->pageCount(), 2);
    QWidget owner;
    ReportPreview preview(doc, &owner);
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    for (const char* name : {"pageArea", "pageNumber", "zoomIn"}) {
        SCOPED_TRACE(name);
        auto* focus = preview.findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(focus);
        focus->setFocus();
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys);
        QTest::keyClick(keys, Qt::Key_PageDown);
        EXPECT_EQ(preview.currentPage(), 1);
        QTest::keyClick(keys, Qt::Key_PageDown); // stays on the last page
        EXPECT_EQ(preview.currentPage(), 1);
        QTest::keyClick(keys, Qt::Key_PageUp);
        EXPECT_EQ(preview.currentPage(), 0);
        EXPECT_EQ(preview.findChild<QSpinBox*>(QStringLiteral("pageNumber"))->value(), 1);
    }
}

namespace {

// A report of one page of a paper size (twips), landscape or not.
class PaperReport : public Report {
public:
    PaperReport(double width, double height, int orientation)
    {
        pageSettings().setPaperSize(PaperCustom);
        pageSettings().setPaperWidth(width);
        pageSettings().setPaperHeight(height);
        pageSettings().setOrientation(orientation);
        pageSettings().setTopMargin(0);
        pageSettings().setBottomMargin(0);
        pageSettings().setLeftMargin(0);
        pageSettings().setRightMargin(0);
        detail().setHeight(1000);
        detail().addLabel(QStringLiteral("Nama"), 300, 300, 3000, 300, QStringLiteral("Kartu"));
    }
    void fetchData(bool& eof) override { eof = currentRecord() >= 1; }
};

} // namespace

// Whatever the paper and the window's shape, the preview opens with the
// whole first page in view, and keeps it so when the window is resized;
// "Fit Width" still fills the width, and a zoom button leaves the fit.
TEST_F(ReportPreviewTest, OpensWithTheWholeFirstPageInViewOnEveryPaper)
{
    const struct {
        const char* paper;
        double width, height;
        int orientation;
    } papers[] = {
        {"A4", 11906, 16838, Portrait},
        {"A4 landscape", 11906, 16838, Landscape},
        {"card, one a page", 3060, 4870, Landscape},
        {"a strip of two card sides", 9980, 3199, Portrait},
    };
    const QSize windows[] = {QSize(1360, 850), QSize(700, 900), QSize(1500, 400)};
    for (const auto& paper : papers) {
        SCOPED_TRACE(paper.paper);
        PaperReport r(paper.width, paper.height, paper.orientation);
        const DocumentPtr doc = r.run();
        ASSERT_EQ(doc->pageCount(), 1);
        ReportPreview preview(doc, nullptr);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        EXPECT_TRUE(test::wholePageInView(preview)) << "on opening";
        for (const QSize& size : windows) {
            SCOPED_TRACE(size.width());
            preview.resize(size);
            QApplication::processEvents();
            EXPECT_TRUE(test::wholePageInView(preview)) << "in a window of " << size.width() << " x "
                                                        << size.height();
            const double pageZoom = preview.zoom();
            preview.findChild<QPushButton*>(QStringLiteral("fitWidth"))->click();
            const double widthZoom = preview.zoom();
            EXPECT_GE(widthZoom, pageZoom);
            preview.findChild<QPushButton*>(QStringLiteral("zoomIn"))->click();
            EXPECT_NEAR(preview.zoom(), std::min(8.0, widthZoom * 1.25), 1e-9);
            preview.findChild<QPushButton*>(QStringLiteral("fitPage"))->click();
            EXPECT_NEAR(preview.zoom(), pageZoom, 1e-9);
        }
    }
}

TEST_F(ReportPreviewTest, SavePdfAsksForAFile)
{
    CardReport r;
    DocumentPtr doc = r.run();
    ReportPreview preview(doc, nullptr);

    // Cancelled: nothing written, nothing said.
    prompts.files.push_back(QString());
    preview.savePdf();
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(prompts.dialogTitles.size(), 1);

    // A name without extension gets ".pdf".
    prompts.files.push_back(dir.filePath(QStringLiteral("cards")));
    preview.savePdf();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("cards.pdf"))));
    EXPECT_TRUE(prompts.messages.empty());

    // A file that cannot be written is reported.
    prompts.files.push_back(dir.filePath(QStringLiteral("missing/folder/x.pdf")));
    preview.savePdf();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Critical);
    EXPECT_EQ(r.formats, 12);
}

TEST_F(ReportPreviewTest, PrintingReplaysTheDocument)
{
    CardReport r;
    DocumentPtr doc = r.run();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(path);
    EXPECT_TRUE(print(*doc, printer, 2, 3));
    EXPECT_GT(QFileInfo(path).size(), 1000);
    EXPECT_EQ(r.formats, 12);
}

TEST_F(ReportPreviewTest, APrintThatFailsIsReported)
{
    CardReport r;
    ReportPreview preview(r.run(), nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);

    // The current page only, as the print dialog may choose.
    const QString path = dir.filePath(QStringLiteral("current.pdf"));
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::CurrentPage);
    preview.nextPage();
    EXPECT_TRUE(preview.printOn(printer));
    EXPECT_GT(QFileInfo(path).size(), 1000);
    EXPECT_TRUE(prompts.messages.empty());

    // A file that cannot be made says so, with the system's reason,
    // instead of doing nothing quietly.
    const QString missing = dir.filePath(QStringLiteral("missing/folder/x.pdf"));
    printer.setOutputFileName(missing);
    EXPECT_FALSE(preview.printOn(printer));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().text.toStdString(),
              QStringLiteral("Kartu tidak dapat dicetak: %1 tidak dapat ditulis: No such file or directory")
                  .arg(missing)
                  .toStdString());
    EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Cetak"));
}

TEST_F(ReportPreviewTest, ShowFormatsOnceThenHandsOverTheDocument)
{
    CardReport r;
    QWidget owner;
    int handed = 0;
    int told = 0; // the caller's word once the cards are formatted, before the preview
    setPreviewHandler([&](Report& rep, DocumentPtr doc, QWidget* o) {
        ++handed;
        EXPECT_EQ(told, 1);
        EXPECT_EQ(&rep, &r);
        EXPECT_EQ(o, &owner);
        EXPECT_EQ(doc->pageCount(), 3);
        EXPECT_EQ(doc, rep.document());
    });
    const auto formatted = [&] {
        ++told;
        EXPECT_EQ(r.formats, 12);
        EXPECT_EQ(handed, 0);
    };
    previewReport(r, &owner, formatted);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(r.formats, 12);
    EXPECT_TRUE(prompts.messages.empty());

    // A run that fails shows the error and opens no preview.
    r.failInFormat = true;
    previewReport(r, &owner, formatted);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(told, 1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().text, QStringLiteral("broken card"));
    EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Lumadex"));
}

// The failure's message in its own event loop, standing past the moment
// the progress window would show: the progress went before the message.
TEST_F(ReportPreviewTest, FailureMessageStandsWithoutTheProgress)
{
    CardReport r;
    r.failInFormat = true;
    QWidget owner;
    owner.show();
    test::RealMessageBoxes boxes(prompts);
    previewReport(r, &owner);
    // The message must come; the bound only ends a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.answered.isEmpty(); }, 60000));
    QTest::qWait(300);
    EXPECT_EQ(boxes.answered, QStringList{QStringLiteral("broken card")});
    EXPECT_FALSE(boxes.progressShown);
}

TEST_F(ReportPreviewTest, ShowOpensTheModalPreview)
{
    CardReport r;
    r.records = 2;
    QWidget owner;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        ASSERT_TRUE(preview);
        seen = true;
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Lumadex"));
        EXPECT_EQ(preview->parentWidget(), &owner);
        EXPECT_EQ(preview->pageCount(), 1);
        preview->pageView()->grab();
        preview->reject();
    });
    previewReport(r, &owner);
    EXPECT_TRUE(seen);
    EXPECT_EQ(r.formats, 2);
}

} // namespace


TEST_F(ReportPreviewTest, ALongSavePdfOrPrintShowsItsProgressAndBatalStopsIt)
{
    // Each job held at its start, or once it has ended with its file
    // written whole, until Batal is clicked on its progress window; the
    // real message box that tells it stands until a timer answers it. A job
    // stopped at its start leaves no file and is told stopped; one that had
    // ended is told as too late, its file kept.
    CardReport r;
    ReportPreview preview(r.run(), nullptr);
    preview.show();
    const QString earlier = dir.filePath(QStringLiteral("cards.pdf"));
    QFile existing(earlier);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier PDF");
    existing.close();
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const auto savePdf = [&] {
        prompts.files.push_back(earlier);
        preview.savePdf();
    };
    const auto print = [&](bool printsAnyway) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        EXPECT_EQ(preview.printOn(printer), printsAnyway);
    };

    struct Case {
        const char* name;
        JobGate::SetHook heldAt;
        std::function<void()> start;
        QString told;
        QString file;      // what the job writes
        bool fileWritten;  // it is there afterwards, a PDF
    } cases[] = {
        {"Save PDF, at its start", setJobStartHook, savePdf,
         QStringLiteral("Penyimpanan PDF dibatalkan; file %1 tidak disimpan.").arg(earlier), earlier, false},
        {"Print, at its start", setJobStartHook, [&] { print(false); },
         QStringLiteral("Pencetakan dibatalkan; kartu tidak dicetak."), printed, false},
        {"Save PDF, once it has ended", setJobEndHook, savePdf,
         QStringLiteral("Penyimpanan PDF tidak dapat dibatalkan lagi; file %1 sudah disimpan.").arg(earlier), earlier,
         true},
        {"Print, once it has ended", setJobEndHook, [&] { print(true); },
         QStringLiteral("Pencetakan tidak dapat dibatalkan lagi; kartu tetap dicetak."), printed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RealMessageBoxes boxes(prompts);
        JobGate gate(c.heldAt);
        bool stopped = false;
        QTimer look;
        whenProgressShows(look, [&](QProgressDialog* progress) {
            EXPECT_TRUE(preview.isBusy());
            // The preview stays while its job goes on.
            preview.reject();
            EXPECT_TRUE(preview.isVisible());
            auto* batal = progress->findChild<QPushButton*>();
            ASSERT_TRUE(batal);
            EXPECT_EQ(batal->text(), QStringLiteral("Batal"));
            QTest::mouseClick(batal, Qt::LeftButton);
            stopped = true;
            gate.open();
        });
        c.start();
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(preview.isBusy());
        EXPECT_EQ(boxes.answered, QStringList{c.told});
        QFile file(c.file);
        if (c.fileWritten) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().startsWith("%PDF"));
        } else if (c.file == earlier) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("an earlier PDF"));
        } else {
            EXPECT_FALSE(file.exists());
        }
    }
    EXPECT_TRUE(preview.isVisible());
}

TEST_F(ReportPreviewTest, BatalWhileTheFormattingWaitsForTheWorkersStopsTheRunAtOnce)
{
    // Every card waits for work of the workers (a photo, say) held at a gate:
    // the progress window shows over the wait, and its Batal ends the run
    // with no preview, the window answering until the work in hand ends.
    class WaitingReport : public CardReport {
    public:
        test::Gate gate;
        void detailFormat() override
        {
            CardReport::detailFormat();
            report::onWorkers<int>([this] {
                gate.pass();
                return 1;
            });
        }
    } r;
    bool previewed = false;
    setPreviewHandler([&](Report&, DocumentPtr, QWidget*) { previewed = true; });
    QWidget owner;
    owner.show();
    bool clicked = false;
    QTimer look;
    whenProgressShows(look, [&](QProgressDialog* progress) {
        auto* batal = progress->findChild<QPushButton*>();
        ASSERT_TRUE(batal);
        QTest::mouseClick(batal, Qt::LeftButton);
        clicked = true;
        // The work in hand ends some time after.
        QTimer::singleShot(100, [&] { r.gate.open(); });
    });
    previewReport(r, &owner);
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(previewed);
    EXPECT_EQ(r.formats, 1);
    EXPECT_EQ(r.document(), nullptr);
}
