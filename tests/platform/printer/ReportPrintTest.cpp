// Printing from the preview on printers as the print system describes them:
// the card on a card printer's own size where Save PDF puts it, a question
// before an office printer gets the card on A4, the job handed to the print
// system and every answer of it told (refused, held, a paused queue, not
// reached), and no print dialog when there is no printer at all or the print
// system cannot be reached.
#include "platform/printer/Printing.h"
#include "platform/report/Report.h"
#include "platform/ui/ReportPreview.h"
#include "tests/platform/report/PdfTools.h"
#include "tests/support/FakePrintSystem.h"
#include "tests/support/PreviewChecks.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRandomGenerator>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <vector>


using namespace lumadex;
using namespace lumadex::report;
using namespace lumadex::test;

namespace {

// Cards as the card printer takes them: every card a landscape page of
// 4870 x 3060 twips without margins.
class CardPages : public Report {
public:
    // With `noise`, every card's picture is noise of its own of that many
    // pixels, which no PDF compresses much.
    explicit CardPages(QSize noise = QSize()) : noise_(noise)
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
    void fetchData(bool& eof) override { eof = currentRecord() >= 3; }
    void detailFormat() override
    {
        detail().label(QStringLiteral("Nama")).setCaption(QStringLiteral("Siswa%1").arg(currentRecord()));
        if (!noise_.isValid())
            return;
        QImage noise(noise_, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
        detail().image(QStringLiteral("front")).setPicture(noise);
    }

private:
    QSize noise_;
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
    system.names.clear();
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

TEST_F(ReportPrintTest, TheUnreachablePrintSystemIsNamedBeforeTheDialog)
{
    // The operating system's error text is no reason for the operator.
    system.unreachable = true;
    system.unreachableReason = QStringLiteral("Host is down");
    preview.printDocument();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages.front().text,
              QStringLiteral("Kartu tidak dapat dicetak: sistem cetak tidak dapat dihubungi. "
                             "Gunakan Save PDF... untuk menyimpan kartu."));
    EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Cetak"));
    EXPECT_TRUE(prompts.dialogTitles.isEmpty());
}

TEST_F(ReportPrintTest, AQueueThatRefusesBeforeTheJobIsReportedAndNothingIsSent)
{
    // What the queue answers, and why the cards are not printed.
    using K = QueueRefusal::Kind;
    const struct {
        QueueRefusal refusal;
        QString text;
    } cases[] = {
        {{K::NotAccepting, {}}, kRefused},
        // The reason given with the rejection (cupsreject -r).
        {{K::NotAccepting, QStringLiteral("Printer sedang diperbaiki")}, kRefused + QStringLiteral(" (Printer sedang diperbaiki)")},
        {{K::NoSuchQueue, QStringLiteral("The printer or class does not exist.")},
         QStringLiteral("printer \"Kartu\" tidak ditemukan pada sistem cetak (The printer or class does not exist.)")},
        // The operating system's error text is no reason for the operator.
        {{K::Unreachable, QStringLiteral("Bad file descriptor")}, QStringLiteral("sistem cetak tidak dapat dihubungi")},
    };
    preview.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompts.messages.clear();
        QPrinter printer(QPrinter::HighResolution);
        FakePrintSystem::onQueue(printer);
        system.refusals = {c.refusal};
        EXPECT_FALSE(preview.printOn(printer));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages.front().text, QStringLiteral("Kartu tidak dapat dicetak: ") + c.text);
        EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Critical);
        EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Cetak"));
        EXPECT_TRUE(system.jobs.empty());
        EXPECT_TRUE(preview.isVisible());
    }
}

// Every answer of the print system to a job, and what the operator is told.
struct JobCase {
    const char* name;
    FakePrintSystem::Step refuseAt;
    PrintSystemError error;
    std::vector<JobStatus> states;
    int from, to;          // the page range set in the print dialog (0, 0: all)
    bool printed;          // printOn's answer
    MsgIcon icon;          // of the one message, when `text` is given
    const char* text;      // the message; nullptr: none
    bool finished;         // the job's document was taken whole
    bool cancelled;        // the job was withdrawn
    QStringList pages;     // the students of the pages sent
    int waits;             // pauses while the job was watched
};

using S = JobStatus::State;
using Step = FakePrintSystem::Step;
const QStringList kAll{QStringLiteral("Siswa1"), QStringLiteral("Siswa2"), QStringLiteral("Siswa3")};
const QString kBadFd = QStringLiteral("Bad file descriptor");
const char* const kLostText = "Sistem cetak tidak dapat dihubungi lagi setelah pekerjaan cetak dikirim ke printer "
                              "\"Kartu\"; tidak diketahui apakah kartu sudah dicetak.";

const JobCase kJobCases[] = {
    // Still printing when the two seconds end: taken as printed.
    {"accepted", Step::None, {}, {{S::Pending, {}, false, {}}, {S::Processing, {}, false, {}}}, 0, 0, true,
     MsgIcon::Information, nullptr, true, false, kAll, 9},
    {"refused at create", Step::Create, {QStringLiteral("Quota limit reached."), false}, {}, 0, 0, false,
     MsgIcon::Critical,
     "Kartu tidak dapat dicetak: printer \"Kartu\" menolak pekerjaan cetak (Quota limit reached.)", false,
     false, {}, 0},
    {"refused at finish", Step::Finish, {QStringLiteral("Unsupported document-format."), false}, {}, 0, 0, false,
     MsgIcon::Critical,
     "Kartu tidak dapat dicetak: printer \"Kartu\" menolak pekerjaan cetak (Unsupported document-format.)",
     false, true, kAll, 0},
    {"refused while sent", Step::Write, {}, {}, 0, 0, false, MsgIcon::Critical,
     "Kartu tidak dapat dicetak: printer \"Kartu\" tidak menerima kartu yang dikirim", false, true, {}, 0},
    {"held", Step::None, {}, {{S::Held, {}, false, {}}}, 0, 0, false, MsgIcon::Exclamation,
     "Pekerjaan cetak pada printer \"Kartu\" ditahan oleh sistem cetak; kartu belum dicetak.", true, false, kAll,
     0},
    {"queue stopped", Step::None, {}, {{S::Pending, {}, false, {}}, {S::Pending, {}, true, QStringLiteral("Paused")}},
     0, 0, false, MsgIcon::Exclamation,
     "Printer \"Kartu\" sedang dihentikan (Paused); kartu akan dicetak setelah printer dijalankan kembali.", true,
     false, kAll, 1},
    {"aborted", Step::None, {}, {{S::Aborted, {}, false, {}}}, 0, 0, false, MsgIcon::Exclamation,
     "Pekerjaan cetak pada printer \"Kartu\" digagalkan oleh sistem cetak; kartu tidak dicetak.", true, false,
     kAll, 0},
    // The operating system's error text is no reason for the operator.
    {"unreachable", Step::Create, {QStringLiteral("Bad file descriptor"), true}, {}, 0, 0, false, MsgIcon::Critical,
     "Kartu tidak dapat dicetak: sistem cetak tidak dapat dihubungi", false, false, {}, 0},
    {"connection lost while sent", Step::Write, {QStringLiteral("Broken pipe"), true}, {}, 0, 0, false,
     MsgIcon::Critical, "Kartu tidak dapat dicetak: sistem cetak tidak dapat dihubungi", false, true, {}, 0},
    {"accepted with a page range", Step::None, {}, {}, 2, 3, true, MsgIcon::Information, nullptr, true, false,
     {QStringLiteral("Siswa2"), QStringLiteral("Siswa3")}, 0},
    // A job seen printing is read again until it ends or the time is up.
    {"processing then aborted", Step::None, {}, {{S::Processing, {}, false, {}}, {S::Aborted, {}, false, {}}}, 0, 0,
     false, MsgIcon::Exclamation,
     "Pekerjaan cetak pada printer \"Kartu\" digagalkan oleh sistem cetak; kartu tidak dicetak.", true, false,
     kAll, 1},
    // The printer's message when the scheduler has none for the job.
    {"processing then stopped", Step::None, {},
     {{S::Processing, {}, false, {}}, {S::Stopped, {}, false, QStringLiteral("Kertas macet")}}, 0, 0, false,
     MsgIcon::Exclamation,
     "Pekerjaan cetak pada printer \"Kartu\" dihentikan oleh sistem cetak (Kertas macet); kartu belum dicetak.",
     true, false, kAll, 1},
    // The job's own message before the printer's.
    {"processing then aborted with its message", Step::None, {},
     {{S::Processing, {}, false, {}}, {S::Processing, {}, false, {}},
      {S::Aborted, QStringLiteral("Printer tidak menjawab"), false, QStringLiteral("Siap")}},
     0, 0, false, MsgIcon::Exclamation,
     "Pekerjaan cetak pada printer \"Kartu\" digagalkan oleh sistem cetak (Printer tidak menjawab); kartu tidak "
     "dicetak.",
     true, false, kAll, 2},
    {"processing then cancelled", Step::None, {}, {{S::Processing, {}, false, {}}, {S::Cancelled, {}, false, {}}},
     0, 0, false, MsgIcon::Exclamation, "Pekerjaan cetak pada printer \"Kartu\" dibatalkan; kartu tidak dicetak.",
     true, false, kAll, 1},
    // The printer stops on the job's fault; the job waits again.
    {"processing then the queue stopped", Step::None, {},
     {{S::Processing, {}, false, {}}, {S::Pending, {}, true, {}}}, 0, 0, false, MsgIcon::Exclamation,
     "Printer \"Kartu\" sedang dihentikan; kartu akan dicetak setelah printer dijalankan kembali.", true, false,
     kAll, 1},
    // The fault in the job's message when the queue has none yet.
    {"processing then the queue stopped, the job's message", Step::None, {},
     {{S::Processing, {}, false, {}}, {S::Pending, QStringLiteral("Kertas macet"), true, {}}}, 0, 0, false,
     MsgIcon::Exclamation,
     "Printer \"Kartu\" sedang dihentikan (Kertas macet); kartu akan dicetak setelah printer dijalankan kembali.",
     true, false, kAll, 1},
    {"processing then completed", Step::None, {}, {{S::Processing, {}, false, {}}, {S::Completed, {}, false, {}}}, 0,
     0, true, MsgIcon::Information, nullptr, true, false, kAll, 1},
    {"pending, processing, completed", Step::None, {},
     {{S::Pending, {}, false, {}}, {S::Processing, {}, false, {}}, {S::Completed, {}, false, {}}}, 0, 0, true,
     MsgIcon::Information, nullptr, true, false, kAll, 2},
    // The print system gone while the job is watched: its end is unknown,
    // never a good print; the operating system's error text is no reason
    // for the operator.
    {"connection lost at the first read", Step::None, {}, {{S::Unreachable, kBadFd, false, {}}}, 0, 0, false,
     MsgIcon::Exclamation, kLostText, true, false, kAll, 0},
    {"connection lost after a read", Step::None, {},
     {{S::Processing, {}, false, {}}, {S::Unreachable, kBadFd, false, {}}}, 0, 0, false, MsgIcon::Exclamation,
     kLostText, true, false, kAll, 1},
    {"connection lost after two reads", Step::None, {},
     {{S::Pending, {}, false, {}}, {S::Processing, {}, false, {}}, {S::Unreachable, kBadFd, false, {}}}, 0, 0, false,
     MsgIcon::Exclamation, kLostText, true, false, kAll, 2},
    // A scheduler that still answers but gives no state (a finished job it
    // keeps no history of): the job went to the printer.
    {"state not given by a scheduler that answers", Step::None, {QStringLiteral("The job does not exist."), false},
     {{S::Unknown, {}, false, {}}}, 0, 0, true, MsgIcon::Information, nullptr, true, false, kAll, 0},
};

// The students of the pages of a PDF, page by page.
QStringList studentsOf(const QString& pdf)
{
    QStringList out;
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString& page : text.split(QLatin1Char('\f'), Qt::SkipEmptyParts))
        if (!page.trimmed().isEmpty())
            out << page.trimmed();
    return out;
}

TEST_F(ReportPrintTest, EveryAnswerOfThePrintSystemToTheJobIsTold)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils missing";
    const QPageSize cr80(QSizeF(153, 243), QPageSize::Point, QStringLiteral("CR80"), QPageSize::ExactMatch);
    for (const JobCase& c : kJobCases) {
        SCOPED_TRACE(c.name);
        FakePrintSystem fake;
        fake.offered = PrinterPapers{{cr80}, false, cr80};
        fake.refuseAt = c.refuseAt;
        fake.error = c.error;
        fake.states.assign(c.states.begin(), c.states.end());
        prompts.messages.clear();
        QPrinter printer(QPrinter::HighResolution);
        FakePrintSystem::onQueue(printer);
        printer.setCopyCount(2);
        printer.setCollateCopies(true);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        EXPECT_EQ(preview.printOn(printer), c.printed);
        if (c.text) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages.front().text, QString::fromUtf8(c.text));
            EXPECT_EQ(prompts.messages.front().icon, c.icon);
            EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Cetak"));
        } else {
            EXPECT_TRUE(prompts.messages.empty());
        }
        EXPECT_LE(fake.waits, 9); // two seconds at most
        EXPECT_EQ(fake.waits, c.waits);
        EXPECT_EQ(fake.reads, c.refuseAt == Step::None ? c.waits + 1 : 0);
        if (c.refuseAt == Step::Create) {
            EXPECT_TRUE(fake.jobs.empty());
            continue;
        }
        ASSERT_EQ(fake.jobs.size(), 1u);
        const FakePrintSystem::Job& job = fake.jobs.front();
        EXPECT_EQ(job.queue, QStringLiteral("Kartu"));
        EXPECT_EQ(job.finished, c.finished);
        EXPECT_EQ(job.cancelled, c.cancelled);
        // The paper as the printer has it set up (a printer of Qt's own has
        // no name for the card's size).
        const QByteArray media = printer.pageLayout().pageSize().key().toLocal8Bit();
        EXPECT_EQ(job.options,
                  (JobOptions{{"media", media}, {"copies", "2"}, {"Collate", "True"}, {"sides", "one-sided"},
                              {"landscape", ""}}));
        if (c.pages.isEmpty())
            continue;
        QFile sent(file(QStringLiteral("sent.pdf")));
        ASSERT_TRUE(sent.open(QIODevice::WriteOnly));
        sent.write(job.pdf);
        sent.close();
        EXPECT_EQ(studentsOf(sent.fileName()), c.pages);
    }
}

TEST_F(ReportPrintTest, AJobIsWatchedTwoSecondsHoweverLongItsReadsTake)
{
    // Each read of the job's state takes 700 ms: after the second the time
    // is up, and the job still printing is taken as printed.
    system.readMs = 700;
    system.states = {{S::Processing, {}, false, {}}};
    QPrinter printer(QPrinter::HighResolution);
    FakePrintSystem::onQueue(printer);
    EXPECT_TRUE(preview.printOn(printer));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(system.reads, 2);
    EXPECT_EQ(system.waits, 1);
    EXPECT_LE(system.clock, 2000);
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

TEST_F(ReportPrintTest, APrintStoppedByTheOperatorIsWithdrawnWhereverItWas)
{
    // Stopped at each step of the job: nothing reaches the print system
    // before the job is made; after, the job is withdrawn from it.
    const std::vector<JobStatus> printing{{S::Processing, {}, false, {}}};
    const PrintSystemError kPrinting{QStringLiteral("job printing"), false};
    struct Case {
        const char* name;
        bool before;    // stopped before the first page is drawn
        Step at;        // else at this step (None: during a read of the job's state)
        bool refuseCancel;
        PrintOutcome::Kind outcome;
        bool made;      // a job was made
        const char* text;
        std::vector<JobStatus> states; // as the reads find the job (none: printing)
        bool withdrawn;                // the program asked to withdraw it
        PrintSystemError error;
    } cases[] = {
        {"before the first page", true, Step::None, false, PrintOutcome::Kind::Cancelled, false,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {}, true, kPrinting},
        {"as the job is made", false, Step::Create, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {}, true, kPrinting},
        {"as the cards are sent", false, Step::Write, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {}, true, kPrinting},
        {"as the job is handed on", false, Step::Finish, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {}, true, kPrinting},
        {"while the job is watched", false, Step::None, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {}, true, kPrinting},
        {"too late to withdraw", false, Step::None, true, PrintOutcome::Kind::Warning, true,
         "Pekerjaan cetak pada printer \"Kartu\" tidak dapat dibatalkan lagi (job printing); kartu tetap dicetak.",
         {}, true, kPrinting},
        // Whatever the read finds, the job is withdrawn: it would print later.
        {"during a read of a paused queue", false, Step::None, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {{S::Pending, {}, true, QStringLiteral("Paused")}}, true,
         kPrinting},
        {"during a read of a held job", false, Step::None, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {{S::Held, QStringLiteral("job-hold-until"), false, {}}},
         true, kPrinting},
        {"during a read of a stopped job", false, Step::None, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {{S::Stopped, {}, false, QStringLiteral("Kertas macet")}},
         true, kPrinting},
        {"during a read that finds it done", false, Step::None, true, PrintOutcome::Kind::Warning, true,
         "Pekerjaan cetak pada printer \"Kartu\" tidak dapat dibatalkan lagi (job printing); kartu tetap dicetak.",
         {{S::Completed, {}, false, {}}}, true, kPrinting},
        // A job the print system ended itself prints nothing: nothing to withdraw.
        {"during a read of a job the printer aborted", false, Step::None, false, PrintOutcome::Kind::Cancelled, true,
         "Pencetakan dibatalkan; kartu tidak dicetak.", {{S::Aborted, {}, false, {}}}, false, kPrinting},
        {"during a read that loses the print system", false, Step::None, true, PrintOutcome::Kind::Warning, true,
         "Pencetakan tidak dapat dibatalkan: sistem cetak tidak dapat dihubungi; kartu mungkin tetap dicetak.",
         {{S::Unreachable, kBadFd, false, {}}}, true, {kBadFd, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrintSystem fake;
        const std::vector<JobStatus>& states = c.states.empty() ? printing : c.states;
        fake.states.assign(states.begin(), states.end());
        fake.refuseCancel = c.refuseCancel;
        fake.error = c.error;
        JobControl control;
        if (c.before)
            control.stop();
        else
            fake.onStep = [&](Step step) {
                if (step == c.at)
                    control.stop();
            };
        QPrinter printer(QPrinter::HighResolution);
        FakePrintSystem::onQueue(printer);
        const PaperChoice choice = choosePaper(QSizeF(doc->pageWidth, doc->pageHeight), fake.papers(printer));
        const PrintOutcome outcome = printDocument(*doc, printer, choice, 0, 0, &control);
        EXPECT_EQ(outcome.kind, c.outcome);
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.text));
        ASSERT_EQ(fake.jobs.size(), c.made ? 1u : 0u);
        if (c.made) {
            EXPECT_EQ(fake.jobs.front().cancelled, c.withdrawn && !c.refuseCancel);
            EXPECT_EQ(fake.cancels, c.withdrawn ? 1 : 0);
        }
    }
}

// "Batal" clicked after the job's last look at it, before the outcome is
// told: a job that may still print is withdrawn then; one done is told as
// too late.
TEST_F(ReportPrintTest, BatalAfterTheWatchEndedStillWithdrawsAJobThatWouldPrint)
{
    struct Case {
        const char* name;
        std::vector<JobStatus> states;
        bool refuseCancel;
        bool printed;
        const char* text;
        int cancels;
    } cases[] = {
        {"a paused queue", {{S::Pending, {}, true, QStringLiteral("Paused")}}, false, false,
         "Pencetakan dibatalkan; kartu tidak dicetak.", 1},
        {"still waiting when the watch ends", {{S::Pending, {}, false, {}}}, false, false,
         "Pencetakan dibatalkan; kartu tidak dicetak.", 1},
        {"a held job the print system keeps", {{S::Held, {}, false, {}}}, true, false,
         "Pekerjaan cetak pada printer \"Kartu\" tidak dapat dibatalkan lagi (job printing); kartu tetap dicetak.",
         1},
        {"printed", {}, false, true, "Pencetakan tidak dapat dibatalkan lagi; kartu tetap dicetak.", 0},
    };
    preview.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrintSystem fake;
        fake.states.assign(c.states.begin(), c.states.end());
        fake.refuseCancel = c.refuseCancel;
        fake.error = {QStringLiteral("job printing"), false};
        prompts.messages.clear();
        // The job, once ended, waits until Batal was clicked on its progress.
        bool clicked = false;
        {
            JobGate gate(setJobEndHook);
            QTimer look;
            whenProgressShows(look, [&](QProgressDialog* progress) {
                if (auto* batal = progress->findChild<QPushButton*>()) {
                    QTest::mouseClick(batal, Qt::LeftButton);
                    clicked = true;
                }
                gate.open();
            });
            QPrinter printer(QPrinter::HighResolution);
            FakePrintSystem::onQueue(printer);
            EXPECT_EQ(preview.printOn(printer), c.printed);
        }
        EXPECT_TRUE(clicked);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages.front().text, QString::fromUtf8(c.text));
        ASSERT_EQ(fake.jobs.size(), 1u);
        EXPECT_EQ(fake.cancels, c.cancels);
        EXPECT_EQ(fake.jobs.front().cancelled, c.cancels > 0 && !c.refuseCancel);
    }
}

TEST_F(ReportPrintTest, APrintIntoAFileStoppedByTheOperatorLeavesNoFile)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "printed");
        QPrinter printer(QPrinter::HighResolution);
        printInto(printer, QStringLiteral("cards.pdf"));
        JobControl control;
        if (stopped)
            control.stop();
        const PaperChoice choice = choosePaper(QSizeF(doc->pageWidth, doc->pageHeight), system.papers(printer));
        const PrintOutcome outcome = printDocument(*doc, printer, choice, 0, 0, &control);
        EXPECT_EQ(outcome.kind, stopped ? PrintOutcome::Kind::Cancelled : PrintOutcome::Kind::Printed);
        EXPECT_EQ(QFileInfo::exists(file(QStringLiteral("cards.pdf"))), !stopped);
        EXPECT_EQ(control.done(), stopped ? 0 : 3);
        EXPECT_EQ(control.total(), 3);
        QFile::remove(file(QStringLiteral("cards.pdf")));
    }
}

// The PDF a print job hands on, written where the temporary files go, meets
// a full disk: the print is told as failed with the reason, and no job is
// made of the part written.
TEST_F(ReportPrintTest, APrintWhoseFileForThePrintSystemCannotBeWrittenSendsNothing)
{
    CardPages noisy(QSize(600, 600)); // three cards of about a megabyte each
    const DocumentPtr large = noisy.run();
    QPrinter printer(QPrinter::HighResolution);
    FakePrintSystem::onQueue(printer);
    const PaperChoice choice = choosePaper(QSizeF(large->pageWidth, large->pageHeight), system.papers(printer));
    PrintOutcome outcome;
    {
        FileSizeLimit full(kFileSizeLimitBytes);
        ASSERT_TRUE(full.set());
        outcome = printDocument(*large, printer, choice);
    }
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Failed);
    EXPECT_EQ(outcome.text.toStdString(), "berkas cetak sementara tidak dapat ditulis (disk tujuan penuh)");
    EXPECT_TRUE(system.jobs.empty());
}

// The PDF a print hands on has no name while it is written and sent: the
// folder for temporary files shows nothing new. What killed prints left
// there (a spool of the old name, unlocked) goes; a spool a running print
// holds and any other file stay.
TEST_F(ReportPrintTest, ThePdfForThePrintSystemHasNoNameAndWhatAKilledPrintLeftGoes)
{
    const OwnTemporaryFolder temporary;
    const QStringList others = {QStringLiteral("lumadex-abcdef.pdf.bak"), QStringLiteral("lumadex-abcde.pdf"),
                                QStringLiteral("other.pdf")};
    for (const QString& name : others + QStringList{QStringLiteral("lumadex-AbC123.pdf")}) {
        QFile f(QDir(temporary.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 left");
    }
    const LockedFile running(QDir(temporary.path()).filePath(QStringLiteral("lumadex-Run001.pdf")));
    ASSERT_TRUE(running.held());
    QStringList stays = others + QStringList{QStringLiteral("lumadex-Run001.pdf")};
    stays.sort();
    std::vector<QStringList> whileSent;
    system.onStep = [&](FakePrintSystem::Step step) {
        if (step == FakePrintSystem::Step::Write)
            whileSent.push_back(temporary.entries());
    };
    QPrinter printer(QPrinter::HighResolution);
    FakePrintSystem::onQueue(printer);
    const PaperChoice choice = choosePaper(QSizeF(doc->pageWidth, doc->pageHeight), system.papers(printer));
    const PrintOutcome outcome = printDocument(*doc, printer, choice);
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Printed) << outcome.text.toStdString();
    ASSERT_EQ(system.jobs.size(), 1u);
    EXPECT_TRUE(system.jobs[0].pdf.startsWith("%PDF-"));
    ASSERT_FALSE(whileSent.empty());
    for (const QStringList& seen : whileSent)
        EXPECT_EQ(seen.join(QLatin1Char(' ')).toStdString(), stays.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(temporary.entries().join(QLatin1Char(' ')).toStdString(), stays.join(QLatin1Char(' ')).toStdString());
}

// A print, as the program started (on a file system with files without
// names or without them), killed once its PDF for the print system is
// whole, before the job is made.
TEST_F(ReportPrintTest, DISABLED_IsKilledWhilePrinting)
{
    std::optional<ProgramUnderFault> fault;
    const std::optional<FaultOrder> order = startUnderFault(fault);
    if (!order)
        GTEST_SKIP() << "run by ReportPrintTest.APrintKilledAtAnyMomentLeavesNothingInTheFolderForTemporaryFiles";
    // The folder for temporary files the parent looks at; the test's own
    // folders stay where they were made.
    qputenv("TMPDIR", QFile::encodeName(order->path));
    system.onStep = [](FakePrintSystem::Step step) {
        if (step == FakePrintSystem::Step::Create)
            std::raise(SIGKILL);
    };
    QPrinter printer(QPrinter::HighResolution);
    FakePrintSystem::onQueue(printer);
    const PaperChoice choice = choosePaper(QSizeF(doc->pageWidth, doc->pageHeight), system.papers(printer));
    printDocument(*doc, printer, choice);
    passToParent({QStringLiteral("not killed")});
}

TEST_F(ReportPrintTest, APrintKilledAtAnyMomentLeavesNothingInTheFolderForTemporaryFiles)
{
    const struct {
        const char* system;
        WriteFault kind;
    } cases[] = {
        {"with files without names", WriteFault(0)},
        {"without files without names", WriteFault::NoNamelessFiles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        QTemporaryDir temporary;
        const ChildRun run = runUnderFault(QStringLiteral("ReportPrintTest.DISABLED_IsKilledWhilePrinting"),
                                           {c.kind, dir.path(), temporary.path()});
        if (!run.skipped.isEmpty())
            GTEST_SKIP() << "not set up on this system: " << run.skipped.toStdString();
        EXPECT_FALSE(run.ended) << run.output.toStdString();
        EXPECT_TRUE(run.texts.isEmpty()) << run.output.toStdString();
        EXPECT_EQ(QDir(temporary.path())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .join(QLatin1Char(' '))
                      .toStdString(),
                  "");
    }
}

// Save PDF and a print into a file, as the program started under a fault of
// the disk: they write their files into the folder the parent names, and
// hand back what they said.
TEST_F(ReportPrintTest, DISABLED_WritesPdfsUnderAFault)
{
    const std::optional<FaultOrder> order = faultOrder();
    if (!order)
        GTEST_SKIP() << "run by ReportPrintTest.AFaultOfTheDiskIsToldInTheProgramsWordsAndLeavesNothingBehind";
    CardPages noisy(QSize(600, 600)); // three cards of about a megabyte each
    const DocumentPtr large = noisy.run();
    ProgramUnderFault fault(order->fault);
    if (!fault.notSet().isEmpty()) {
        passSkipToParent(fault.notSet());
        return;
    }
    QString saved;
    large->writePdf(QDir(order->path).filePath(QStringLiteral("cards.pdf")), &saved);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(order->path).filePath(QStringLiteral("printed.pdf")));
    const PaperChoice choice = choosePaper(QSizeF(large->pageWidth, large->pageHeight), system.papers(printer));
    const PrintOutcome printed = printDocument(*large, printer, choice);
    passToParent({saved, printed.text});
}

// A disk that cannot take the PDF (the program started under a file-size
// limit smaller than the PDF, a read-only disk, a folder without write
// permission): Save PDF and a print into a file tell it in the program's own
// words, and the folder holds what it held, the files of those names as
// they were.
TEST_F(ReportPrintTest, AFaultOfTheDiskIsToldInTheProgramsWordsAndLeavesNothingBehind)
{
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QStringList skipped;
    for (const DestinationFault& c : kDestinationFaults) {
        SCOPED_TRACE(c.fault);
        QTemporaryDir dest;
        for (const char* name : {"cards.pdf", "printed.pdf"}) {
            QFile earlier(QDir(dest.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier PDF");
        }
        ASSERT_TRUE(QFile::setPermissions(dest.path(), c.closed ? open & ~QFile::WriteOwner
                                                                 : open | QFile::WriteGroup | QFile::WriteOther));
        const ChildRun run = runUnderFault(QStringLiteral("ReportPrintTest.DISABLED_WritesPdfsUnderAFault"),
                                           {c.kind, dir.path(), dest.path()});
        ASSERT_TRUE(run.ended) << "the PDF ended the program\n" << run.output.toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        if (!run.skipped.isEmpty()) {
            skipped << QStringLiteral("%1: %2").arg(QString::fromLatin1(c.fault), run.skipped);
            continue;
        }
        ASSERT_EQ(run.texts.size(), 2) << run.output.toStdString();
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(run.texts[0].toStdString(),
                  QStringLiteral("%1/cards.pdf tidak dapat ditulis: %2").arg(dest.path(), reason).toStdString());
        EXPECT_EQ(run.texts[1].toStdString(),
                  QStringLiteral("%1/printed.pdf tidak dapat ditulis: %2").arg(dest.path(), reason).toStdString());
        EXPECT_EQ(QDir(dest.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("cards.pdf"), QStringLiteral("printed.pdf")}));
        for (const char* name : {"cards.pdf", "printed.pdf"}) {
            QFile earlier(QDir(dest.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), QByteArray("an earlier PDF")) << name;
        }
        ASSERT_TRUE(QFile::setPermissions(dest.path(), open));
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not set up on this system: " << skipped.join(QStringLiteral("; ")).toStdString();
}
