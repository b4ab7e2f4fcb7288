// The queue report's callers: "Cetak Kartu" of the print queue window
// previewing the queued students' cards in queue order, a count that starts
// afresh with every print, an empty collection, and cards whose barcodes
// cannot be made.

#include "tests/queuereport/QueueFixture.h"

#include "cardreport/CardBand.h"
#include "layout/LabelNumbering.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/report/Pictures.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/ReportPreview.h"
#include "printing/PrintQueueWindow.h"
#include "tests/support/FakePrintSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>

#include <deque>

namespace lumadex::test {

using report::DrawOp;

namespace {

// The texts a control printed on a page, card by card.
QStringList printedTexts(const report::Document& doc, int page, const QString& control)
{
    QStringList out;
    // The ops come in drawing order, so the texts follow the cards on the page.
    for (const DrawOp& op : CardReportTest::ops(doc, page, control, DrawOp::Kind::Text))
        out << op.text;
    return out;
}

} // namespace

class QueueCardPrintTest : public QueueReportTest {
protected:
    void SetUp() override
    {
        QueueReportTest::SetUp();
        plainCard();
        CardLayout& l = layout();
        // The photo, the number and the name, barcode 1 (Code 128) and
        // barcode 2 (QR) on the number, none over another.
        PictureElement& photo = l.picture(PictureId::Photo);
        // The photo is 900 by 1080 at (1800, 200), so its centre, the point the colour probe reads
        // below, is at 2250, 740 within the band.
        photo.visible = true;
        photo.left = 1800;
        photo.top = 200;
        photo.width = 900;
        photo.height = 1080;
        photo.border = false;
        // The number prints at top 300 and the name at top 700, so the name's PDF word starts at
        // the band's top + 700 + 35.
        placeText(l.label(fieldValue(0)), 200, 300, 1500, 250);
        placeText(l.label(fieldValue(2)), 200, 700, 1500, 250);
        setKey(QStringLiteral("image3w"), QStringLiteral("3200"));
        setKey(QStringLiteral("image3h"), QStringLiteral("900"));
        setKey(QStringLiteral("barcode2width"), QStringLiteral("1300"));
        setKey(QStringLiteral("barcode2height"), QStringLiteral("1300"));
        // Barcode 1 at (200, 2000) and barcode 2 at (3500, 200); the PDF crops below leave room
        // around each for a single symbol and never reach the other.
        l.barcode(1).left = 200;
        l.barcode(1).top = 2000;
        l.barcode(2).left = 3500;
        l.barcode(2).top = 200;
        // Every field gets a caption so the value lists are full; both barcodes then encode field
        // 0, the number.
        for (int i = 0; i < 10; ++i)
            l.setFieldCaption(i, QStringLiteral("Field%1").arg(i));
        l.refillBarcodeValueLists();
        choose(1, QString::fromLatin1(kBarcodeCode128), 0);
        choose(2, QString::fromLatin1(kBarcodeQr), 0);
    }
    // Sets the type, then picks the field by its text3 entry; the test fails here if that field is
    // not in the barcode's list.
    void choose(int which, const QString& type, int field)
    {
        layout().barcode(which).type = type;
        ASSERT_TRUE(layout().chooseBarcodeValue(which, layout().text3(field)));
    }
    // From here on previews are counted in previews_ instead of shown.
    void countPreviews()
    {
        // Resets the count and installs a handler that only counts, in place of whatever handler
        // was set before.
        previews_ = 0;
        report::setPreviewHandler([this](report::Report&, report::DocumentPtr, QWidget*) { ++previews_; });
    }
    int previews_ = 0;
};

TEST_F(QueueCardPrintTest, CetakKartuPreviewsTheQueueInItsOrderEachCardWithItsOwnStudent)
{
    addStudent(QStringLiteral("B-02"), QStringLiteral("Budi"));
    addStudent(QStringLiteral("A-01"), QStringLiteral("Ani"));
    addStudent(QStringLiteral("C-03"), QStringLiteral("Citra"));
    // The photos are found by number with either extension; C-03 has no file of its own.
    writePicture(QStringLiteral("photos/B-02.png"), Qt::red, QSize(600, 800), "PNG");
    writePicture(QStringLiteral("photos/A-01.jpg"), QColor(255, 160, 0), QSize(600, 800), "JPG");
    // C-03 has no photo: the placeholder.
    const QStringList order = {QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")};
    const QStringList names = {QStringLiteral("Budi"), QStringLiteral("Ani"), QStringLiteral("Citra")};
    const QColor photos[] = {Qt::red, QColor(255, 160, 0), colors::Placeholder};

    // The window is given printQueueCards as the function its print button calls.
    PrintQueueWindow window(printQueueCards);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto numbers = [](const ListView* list) {
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->text(r, 0);
        return out;
    };
    // Each number is selected among the candidates and moved with Command1, so the queue's order
    // is the click order, not the candidates' sort.
    for (const QString& nis : order) {
        const int row = numbers(window.candidates()).indexOf(nis);
        ASSERT_GE(row, 0) << qPrintable(nis);
        QTest::mouseClick(window.candidates()->viewport(), Qt::LeftButton, {},
                          window.candidates()->rowRect(row).center());
        QTest::mouseClick(form::find<QPushButton>(&window, printqueuewindow::Command1), Qt::LeftButton);
    }
    ASSERT_EQ(numbers(window.queue()), order);

    // "Cetak Kartu" twice: each time the same three cards, the first time
    // saved from the preview as the operator would.
    const QString file = folder.file(QStringLiteral("queue.pdf"));
    // The queued file answers the one save dialog, which is opened only by savePdf in the first
    // round.
    prompts.files.push_back(file);
    auto* print = form::find<QPushButton>(&window, printqueuewindow::Command6);
    // Each print reads each photo file once, its Save PDF too, and never on
    // the window's thread.
    const QString photoFolder = QDir(photosFolder()).absolutePath() + QLatin1Char('/');
    // The counters are atomic because picture files may be read on threads other than the
    // window's.
    std::atomic<int> photosRead{0}, onWindowsThread{0};
    report::watchPictureFiles([&](const QString& path) {
        if (QFileInfo(path).absoluteFilePath().startsWith(photoFolder))
            ++photosRead;
        if (QThread::currentThread() == qApp->thread())
            ++onWindowsThread;
    });
    // The second round shows that a print starts fresh: the same three cards, and its own photo
    // reads.
    for (int round = 0; round < 2; ++round) {
        photosRead = 0;
        // withPreview clicks print, then hands the modal preview to the callback for inspection.
        const bool shown = withPreview([&] { QTest::mouseClick(print, Qt::LeftButton); },
                                       [&](report::ReportPreview& preview) {
            EXPECT_EQ(preview.parentWidget(), &window);
            EXPECT_TRUE(preview.isModal());
            EXPECT_EQ(preview.windowTitle(), QStringLiteral("Lumadex"));
            // Three cards fit on one page.
            ASSERT_EQ(preview.pageCount(), 1);
            const report::Document& doc = *preview.document();
            EXPECT_EQ(printedTexts(doc, 0, ctl::valueLabel(0)), order) << round;
            EXPECT_EQ(printedTexts(doc, 0, ctl::valueLabel(2)), names) << round;
            EXPECT_EQ(ops(doc, 0, ctl::Photo, DrawOp::Kind::Image).size(), 3u);
            if (round == 0)
                preview.savePdf();
        });
        EXPECT_TRUE(shown) << round;
        EXPECT_EQ(photosRead, 2) << round; // C-03 has none
    }
    report::watchPictureFiles({});
    // Across both rounds, no photo was read on the GUI thread.
    EXPECT_EQ(onWindowsThread, 0);
    EXPECT_TRUE(prompts.messages.empty());
    // Printing marks nobody printed and leaves the queue as it was.
    EXPECT_EQ(dbConnection()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM tblanggota WHERE status = ?"), {QStringLiteral("0")})
                  .toInt(),
              3);
    EXPECT_EQ(numbers(window.queue()), order);

    // The saved PDF: card n in band n, with its own photo, values and symbols.
    ASSERT_TRUE(QFileInfo::exists(file));
    keepPdf(file, QStringLiteral("queue.pdf"));
    const double left = 680.4; // "A4 HVS", left margin 1.2 cm
    const QImage page = raster(file, 0, 100);
    ASSERT_FALSE(page.isNull());
    const auto found = words(file);
    for (int n = 0; n < 3; ++n) {
        const double top = 200 + n * 3285;
        // The photo's centre is left + 1800 + 450 by top + 200 + 540; the tolerance of 40 allows
        // for JPEG colour loss.
        EXPECT_TRUE(near(page.pixelColor(px(left + 1800 + 450, 100), px(top + 200 + 540, 100)), photos[n], 40)) << n;
        // A 600 dpi crop from (left + 100, top + 1900), 3400 by 1100 twips, around barcode 1 only.
        const QImage one = raster(file, 0, 600, QRect(px(left + 100, 600), px(top + 1900, 600), px(3400, 600),
                                                      px(1100, 600)));
        // zbar reports "type:data", and exactly one entry shows that only this card's symbol lies
        // in the crop.
        EXPECT_EQ(zbar(one), QStringList{QStringLiteral("CODE-128:") + order.at(n)}) << n;
        const QImage two = raster(file, 0, 600, QRect(px(left + 3400, 600), px(top + 100, 600), px(1500, 600),
                                                      px(1500, 600)));
        EXPECT_EQ(zbar(two), QStringList{QStringLiteral("QR-Code:") + order.at(n)}) << n;
        const auto at = std::find_if(found.begin(), found.end(), [&](const PdfWord& w) { return w.text == names.at(n); });
        ASSERT_NE(at, found.end()) << n;
        // The name's top is top + 700 + 35 twips, which is divided by 20 to get points.
        EXPECT_NEAR(at->yMin, (top + 700 + 35) / 20, 2) << n;
    }
}

TEST_F(QueueCardPrintTest, APrintThePrintSystemRefusesMarksNobodyAndKeepsTheQueue)
{
    addStudent(QStringLiteral("A-01"), QStringLiteral("Ani"));
    addStudent(QStringLiteral("B-02"), QStringLiteral("Budi"));
    PrintQueueWindow window(printQueueCards);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Clicking row 0 twice moves the top candidate each time, so both students end up queued.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(window.candidates()->viewport(), Qt::LeftButton, {}, window.candidates()->rowRect(0).center());
        QTest::mouseClick(form::find<QPushButton>(&window, printqueuewindow::Command1), Qt::LeftButton);
    }
    ASSERT_EQ(window.queue()->count(), 2);

    using S = report::JobStatus::State;
    // Per case: the step at which the fake system refuses, its reason, the job states it reports
    // in turn, how many jobs it should have received, and the single message expected.
    const struct {
        const char* name;
        FakePrintSystem::Step refuseAt;
        QString reason;
        std::deque<report::JobStatus> states;
        size_t jobs;
        QString text;
    } cases[] = {
        // A queue whose quota is used up: the job is refused when it is created.
        {"quota used up", FakePrintSystem::Step::Create, QStringLiteral("Quota limit reached."), {}, 0,
         QStringLiteral("Kartu tidak dapat dicetak: printer \"Kartu\" menolak pekerjaan cetak (Quota limit reached.)")},
        // A printer that fails the job a moment after it began printing.
        {"aborted while printing", FakePrintSystem::Step::None, {},
         {{S::Processing, {}, false, {}}, {S::Aborted, {}, false, {}}}, 1,
         QStringLiteral("Pekerjaan cetak pada printer \"Kartu\" digagalkan oleh sistem cetak; kartu tidak dicetak.")},
        // The print system lost while the job was watched: its end is unknown.
        {"print system lost while printing", FakePrintSystem::Step::None, {},
         {{S::Processing, {}, false, {}}, {S::Unreachable, QStringLiteral("Bad file descriptor"), false, {}}}, 1,
         QStringLiteral("Sistem cetak tidak dapat dihubungi lagi setelah pekerjaan cetak dikirim ke printer \"Kartu\"; "
                        "tidak diketahui apakah kartu sudah dicetak.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        // A fresh fake for each case, so no jobs or states carry over from the last one.
        FakePrintSystem system;
        system.refuseAt = c.refuseAt;
        system.error.reason = c.reason;
        system.states = c.states;
        bool printed = true;
        const bool shown = withPreview(
            [&] { QTest::mouseClick(form::find<QPushButton>(&window, printqueuewindow::Command6), Qt::LeftButton); },
            [&](report::ReportPreview& preview) {
                QPrinter printer(QPrinter::HighResolution);
                FakePrintSystem::onQueue(printer);
                // printOn reports whether the cards were printed; the cases below all expect
                // false.
                printed = preview.printOn(printer);
            });
        ASSERT_TRUE(shown);
        EXPECT_FALSE(printed);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages.front().text, c.text);
        // A job refused at creation leaves no job; the other cases leave the one job that was
        // sent.
        EXPECT_EQ(system.jobs.size(), c.jobs);
        // In every case the queue keeps both rows and both students keep status "0".
        EXPECT_EQ(window.queue()->count(), 2);
        EXPECT_EQ(dbConnection()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM tblanggota WHERE status = ?"), {QStringLiteral("0")})
                      .toInt(),
                  2);
    }
}

TEST_F(QueueCardPrintTest, EveryPrintCountsItsRecordsFromTheFirst)
{
    const StudentRecordCollection three =
        queueOf({student(QStringLiteral("B-02"), QStringLiteral("Budi")), student(QStringLiteral("A-01"), QStringLiteral("Ani")),
                 student(QStringLiteral("C-03"), QStringLiteral("Citra"))});
    QueueCardReport first(three);
    std::vector<std::pair<int, int>> progress;
    // The callback gets the cards done and the cards expected after each card; returning true lets
    // the run go on.
    const report::DocumentPtr doc = first.run([&](int done, int expected) {
        progress.emplace_back(done, expected);
        return true;
    });
    ASSERT_TRUE(doc);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(first.cardsFormatted(), 3);
    // Four is three reads that give cards plus one more that finds the end.
    EXPECT_EQ(first.recordCounter(), 4); // three cards, then the end of the data
    EXPECT_EQ(printedTexts(*doc, 0, ctl::valueLabel(0)),
              (QStringList{QStringLiteral("B-02"), QStringLiteral("A-01"), QStringLiteral("C-03")}));

    // The next print is a report of its own, counting from "1" again.
    ASSERT_TRUE(runQueue(queueOf({student(QStringLiteral("C-03"), QStringLiteral("Citra"))})));
    EXPECT_EQ(report().cardsFormatted(), 1);
    EXPECT_EQ(printedTexts(*report().document(), 0, ctl::valueLabel(2)), QStringList{QStringLiteral("Citra")});

    // Keys that are not "1" to "n" break the queue's promise: the print ends.
    StudentRecordCollection gap;
    gap.add(QStringLiteral("1"), student(QStringLiteral("A-01"), QStringLiteral("Ani")));
    gap.add(QStringLiteral("3"), student(QStringLiteral("C-03"), QStringLiteral("Citra")));
    EXPECT_THROW(runQueue(gap), report::ReportError);
}

TEST_F(QueueCardPrintTest, ACollectionWithoutRecordsGivesAReportWithoutCards)
{
    // An empty collection gives one blank page, no cards, and a record counter of 1, the single
    // read that finds the end.
    const report::DocumentPtr doc = runQueue({});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_TRUE(doc->pages.at(0).ops.empty());
    EXPECT_EQ(report().cardsFormatted(), 0);
    EXPECT_EQ(report().recordCounter(), 1);

    countPreviews();
    QWidget owner;
    // Even with no records one preview opens, and nothing is asked or shown.
    printQueueCards(&owner, {});
    EXPECT_EQ(previews_, 1);
    EXPECT_TRUE(prompts.messages.empty());
}

// While another program holds the database the layout cannot be read: the
// queue's cards are not printed with the design values in place of the
// stored ones; once the lock is gone the next print reads the layout.
TEST_F(QueueReportTest, ALayoutNotReadWholeIsNotPrinted)
{
    const StudentRecordCollection records = queueOf({student(QStringLiteral("A-01"), QStringLiteral("Ani"))});
    // Both ways of printing are checked: the preview through printQueueCards, and the PDF through
    // writeQueueCardsPdf, which reports through error and cards.
    expectRefusedWhileLocked([&](QWidget* owner) { printQueueCards(owner, records); },
                             [&](const QString& file, QString* error, int* cards) {
                                 return writeQueueCardsPdf(file, records, error, cards);
                             });
}

TEST_F(QueueCardPrintTest, ACardWhoseShownBarcodeCannotBeMadeIsNamedAndPrintsWithoutIt)
{
    // Barcode 1 on one field of the second student; the first student's card is sound.
    struct Case {
        const char* type;
        int field;
        QString nama;
        QString alamat;
        bool fails;
        int symbols; // symbols of barcode 1 on the two cards
    };
    // Ω lies outside Code 128's character set but fits in a QR symbol as UTF-8.
    const QString omega = QStringLiteral("\u03a9mega");
    // 5000 characters is more than a QR symbol of any version can hold.
    const QString tooLong(5000, QLatin1Char('x'));
    const Case cases[] = {
        {kBarcodeCode128, 2, omega, QStringLiteral("Jl. Mawar"), true, 1}, // no Code 128 for it
        {kBarcodeQr, 2, omega, QStringLiteral("Jl. Mawar"), false, 2},     // a QR symbol holds it
        {"Desable", 2, omega, QStringLiteral("Jl. Mawar"), false, 0},      // no symbol is shown
        {kBarcodeQr, 6, QStringLiteral("Zaki"), tooLong, true, 1},         // too long for a QR symbol
        {"Desable", 6, QStringLiteral("Zaki"), tooLong, false, 0},         // a symbol not shown is not made
        {kBarcodeCode128, 6, QStringLiteral("Zaki"), QString(), false, 1}, // an empty value makes no symbol
    };
    QWidget owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " field " + std::to_string(c.field));
        // Barcode 1 is set to the case's type on field 2, the name, or field 6, the address.
        choose(1, QString::fromLatin1(c.type), c.field);
        const StudentRecordCollection records =
            queueOf({student(QStringLiteral("A-01"), QStringLiteral("Ani")),
                     student(QStringLiteral("Z-26"), c.nama, QStringLiteral("X"), c.alamat)});
        prompts.messages.clear();
        size_t warnedBefore = 0;
        previews_ = 0;
        // The handler records how many messages were already out when the preview opened; a count
        // of 1 means the warning came before the preview.
        report::setPreviewHandler([&](report::Report&, report::DocumentPtr, QWidget*) {
            ++previews_;
            warnedBefore = prompts.messages.size();
        });
        printQueueCards(&owner, records);
        EXPECT_EQ(previews_, 1);
        if (c.fails) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(warnedBefore, 1u);
            EXPECT_EQ(prompts.messages.at(0).text,
                      QStringLiteral("Barcode siswa berikut tidak dapat dibuat; kartunya tampil tanpa barcode itu:\n"
                                     "Z-26 - ")
                          + c.nama + QStringLiteral(" (Barcode 1)"));
            EXPECT_EQ(prompts.messages.at(0).icon, MsgIcon::Exclamation);
            EXPECT_EQ(prompts.messages.at(0).title, QStringLiteral("Cetak"));
        } else {
            EXPECT_TRUE(prompts.messages.empty());
        }

        // Both cards, the second without a symbol it could not have, never the first's.
        const report::DocumentPtr doc = runQueue(records);
        ASSERT_TRUE(doc);
        EXPECT_EQ(report().cardsFormatted(), 2);
        EXPECT_EQ(printedTexts(*doc, 0, ctl::valueLabel(2)), (QStringList{QStringLiteral("Ani"), c.nama}));
        QStringList symbols;
        // Bars from both Code1 and Qr1 are gathered, since barcode 1 appears as one or the other
        // depending on its type.
        for (const QString& control : {ctl::Code1, ctl::Qr1})
            for (const DrawOp& op : CardReportTest::ops(*doc, 0, control, DrawOp::Kind::Bars))
                symbols << op.text;
        // 2 means both cards have a symbol, 1 only Ani's, 0 none at all.
        ASSERT_EQ(symbols.size(), c.symbols);
        if (c.symbols > 0) {
            EXPECT_EQ(symbols.at(0), c.field == 2 ? QStringLiteral("Ani") : QStringLiteral("Jl. Mawar"));
        }
        if (c.symbols > 1) {
            EXPECT_EQ(symbols.at(1), c.nama);
        }
        // unmadeBarcodes holds one entry for the card whose symbol failed, and none otherwise.
        EXPECT_EQ(report().band().unmadeBarcodes().size(), c.fails ? 1 : 0);

        const QString file = folder.file(QStringLiteral("symbols.pdf"));
        // Removing the previous case's file makes the write create it anew; it succeeds and counts
        // both cards even when a barcode failed.
        QFile::remove(file);
        QString error;
        int cards = -1;
        EXPECT_TRUE(writeQueueCardsPdf(file, records, &error, &cards)) << error.toStdString();
        EXPECT_EQ(cards, 2);
    }
}

TEST_F(QueueCardPrintTest, TheFirstTenStudentsWithoutTheirBarcodesAreNamedThenHowManyMore)
{
    // Barcode 1 is Code 128 on the name and barcode 2 is QR on the address, over barcodeMix's
    // students, whose values succeed or fail in different ways.
    choose(1, QString::fromLatin1(kBarcodeCode128), 2);
    choose(2, QString::fromLatin1(kBarcodeQr), 6);
    std::vector<StudentRecord> students;
    for (const BarcodeMixStudent& s : barcodeMix())
        students.push_back(student(s.nis, s.nama, QStringLiteral("X"), s.alamat));
    QWidget owner;
    size_t warnedBefore = 0;
    report::DocumentPtr shown;
    previews_ = 0;
    report::setPreviewHandler([&](report::Report&, report::DocumentPtr doc, QWidget*) {
        ++previews_;
        warnedBefore = prompts.messages.size();
        shown = doc;
    });
    printQueueCards(&owner, queueOf(students));
    EXPECT_EQ(previews_, 1);
    // Exactly one warning, given before the preview opened.
    EXPECT_EQ(warnedBefore, 1u);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, barcodeMixWarning());
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    ASSERT_TRUE(shown);
    expectBarcodeMix(*shown);
}

TEST_F(QueueCardPrintTest, CetakKartuWarnsOfABarcodeItCannotMakeThenPreviewsEveryCard)
{
    addStudent(QStringLiteral("A-01"), QStringLiteral("Ani"));
    // An Arabic name has no Code 128 symbol.
    const QString arabic = QStringLiteral("\u0641\u0627\u0637\u0645\u0629");
    addStudent(QStringLiteral("B-02"), arabic);
    choose(1, QString::fromLatin1(kBarcodeCode128), 2);

    PrintQueueWindow window(printQueueCards);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const QString& nis : {QStringLiteral("A-01"), QStringLiteral("B-02")}) {
        const ListView* list = window.candidates();
        int row = 0;
        // Searches the candidates for the number's row; the assertion below fails if it is
        // missing.
        while (row < list->count() && list->text(row, 0) != nis)
            ++row;
        ASSERT_LT(row, list->count()) << qPrintable(nis);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        QTest::mouseClick(form::find<QPushButton>(&window, printqueuewindow::Command1), Qt::LeftButton);
    }
    ASSERT_EQ(window.queue()->count(), 2);

    const bool shown = withPreview(
        [&] { QTest::mouseClick(form::find<QPushButton>(&window, printqueuewindow::Command6), Qt::LeftButton); },
        [&](report::ReportPreview& preview) {
            // The warning is already out while the preview is open, so it came first.
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_TRUE(prompts.last()->text.endsWith(QStringLiteral("\nB-02 - ") + arabic
                                                      + QStringLiteral(" (Barcode 1)")))
                << prompts.last()->text.toStdString();
            EXPECT_EQ(preview.parentWidget(), &window);
            EXPECT_EQ(preview.pageCount(), 1);
            const report::Document& doc = *preview.document();
            EXPECT_EQ(printedTexts(doc, 0, ctl::valueLabel(2)), (QStringList{QStringLiteral("Ani"), arabic}));
            const auto bars = CardReportTest::ops(doc, 0, ctl::Code1, DrawOp::Kind::Bars);
            // Only Ani's card has Code 128 bars; the second card prints without them.
            ASSERT_EQ(bars.size(), 1u);
            EXPECT_EQ(bars.at(0).text, QStringLiteral("Ani"));
        });
    EXPECT_TRUE(shown);
}

} // namespace lumadex::test
