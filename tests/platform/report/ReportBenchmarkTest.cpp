// A benchmark, not a test: 1,000 cards with a different photo each into a PDF.
// Run by hand:
//   platform_tests --gtest_also_run_disabled_tests --gtest_filter='*CardsIntoPdf*'
#include "platform/report/Barcodes.h"
#include "platform/report/Pictures.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

using namespace lumadex::report;

namespace {

// CPU time of this thread in ms: steadier than wall time on a busy machine.
double threadCpuMs()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread; seconds and nanoseconds are joined into
    // milliseconds.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// A 600 x 800 picture whose gradient hues come from the seed (seed 7 gives 7 * 37 % 360 = 259),
// with an ellipse and the seed's number drawn on it.
QImage fakePhoto(int seed)
{
    QImage img(600, 800, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 600, 800);
    g.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 230));
    g.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 90));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(230, 190, 160));
    p.drawEllipse(QPoint(300, 330), 170, 220);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    p.drawText(img.rect(), Qt::AlignBottom | Qt::AlignHCenter, QString::number(seed));
    p.end();
    // Some sensor noise so that the picture compresses like a photo.
    // LUMADEX_BENCH_NOISE: its amplitude (default 8, a grainy photo).
    const int amp = qEnvironmentVariableIntValue("LUMADEX_BENCH_NOISE") > 0
        ? qEnvironmentVariableIntValue("LUMADEX_BENCH_NOISE") : 8;
    // Each pixel gets one offset in -amp..amp, since bounded(2 * amp + 1) yields 0..2 * amp. The
    // same offset goes on all three channels, clamped to 0..255.
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < img.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, so a scan line can be walked as quint32.
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng->bounded(2 * amp + 1)) - amp;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return img;
}

// A report over count records that refills 55 labels, a barcode, a QR picture and a photo for each
// record, and times only the photo step.
class BenchCards : public Report {
public:
    QString photos;
    int count = 1000;
    QImage front, back, logo;
    // Total time spent setting photos, summed over every detailFormat call.
    qint64 decodeNs = 0;
    bool noDecode = qEnvironmentVariableIsSet("LUMADEX_BENCH_NODECODE");
    // 300 x 400 is the size the Pictures tests lead readPicture to give a 600 x 800 photo for this
    // photo box: printPixels(900, 1080) asks for 188 x 225, half of 600 x 800 covers that and a
    // quarter (150 x 200) does not.
    QImage decoded = fakePhoto(1).scaled(300, 400);
    BenchCards()
    {
        // Taking A4's width as 11906 twips, as the paper tests do, the two card sides end at 5699
        // + 4990 = 10689, inside the 10772 left between the 567 margins.
        pageSettings().setPaperSize(PaperA4);
        pageSettings().setTopMargin(200);
        pageSettings().setBottomMargin(0);
        pageSettings().setLeftMargin(567);
        pageSettings().setRightMargin(567);
        detail().setHeight(3285);
        // The card sides and the logo are scaled once here and reused for every card.
        front = fakePhoto(7).scaled(1000, 640);
        back = fakePhoto(8).scaled(1000, 640);
        logo = fakePhoto(9).scaled(120, 120);
        detail().addImage(QStringLiteral("front"), 0, 0, 4990, 3199);
        detail().addImage(QStringLiteral("image1"), 5699, 0, 4990, 3199);
        detail().addImage(QStringLiteral("logo"), 90, 360, 720, 720);
        detail().addImage(QStringLiteral("photo"), 360, 1530, 900, 1080).setBorderStyle(1);
        detail().addImage(QStringLiteral("ImageBack"), 3000, 2300, 900, 900).setBackStyle(Opaque);
        detail().addImage(QStringLiteral("ImageBarcode"), 3020, 2320, 860, 860).setSizeMode(SizeMode::Zoom);
        detail().addBarcode(QStringLiteral("Barcode1"), 180, 2700, 2000, 320);
        // Five columns of eleven labels: i = 23 lands in column 2 at x 5300, row 1 at y 350.
        for (int i = 0; i < 55; ++i)
            detail().addLabel(QStringLiteral("L%1").arg(i), 1300 + (i / 11) * 2000, 150 + (i % 11) * 200, 1900, 190,
                              QString()).font().size = 7;
    }
    // The report ends once the record number reaches count.
    void fetchData(bool& eof) override { eof = currentRecord() >= count; }
    void detailFormat() override
    {
        const int n = currentRecord();
        for (int i = 0; i < 55; ++i)
            detail().label(QStringLiteral("L%1").arg(i)).setCaption(QStringLiteral("Field %1 of student %2").arg(i).arg(n));
        // A zero-padded number, e.g. record 42 gives "2024/00042", which feeds both the barcode
        // and its QR picture.
        const QString nis = QStringLiteral("2024/%1").arg(n, 5, 10, QLatin1Char('0'));
        detail().barcode(QStringLiteral("Barcode1")).setText(nis);
        detail().image(QStringLiteral("ImageBarcode")).setPicture(barcodeImage(BarcodeStyle::QRCode, nis));
        // The timer covers only setting the photo, so decodeNs leaves out the labels and barcodes.
        QElapsedTimer t;
        t.start();
        Image& photo = detail().image(QStringLiteral("photo"));
        if (noDecode) // engine cost alone: a new picture of the decoded size each card
            photo.setPicture(decoded.copy());
        else
            photo.setPicture(readPicture(QDir(photos).filePath(QStringLiteral("%1.jpg").arg(n)),
                                         printPixels(QSizeF(photo.width(), photo.height()))));
        decodeNs += t.nsecsElapsed();
    }
    // The two card sides and the logo are set before each detail prints. Afterwards only front and
    // logo are cleared, and image1 stays set.
    void detailBeforePrint() override
    {
        detail().image(QStringLiteral("front")).setPicture(front);
        detail().image(QStringLiteral("image1")).setPicture(back);
        detail().image(QStringLiteral("logo")).setPicture(logo);
    }
    void detailAfterPrint() override
    {
        detail().image(QStringLiteral("front")).clearPicture();
        detail().image(QStringLiteral("logo")).clearPicture();
    }
};

// Photos already in the folder are kept, so a folder named by LUMADEX_BENCH_PHOTOS is filled only
// on its first run.
TEST(ReportBenchmark, DISABLED_CardsIntoPdf)
{
    QTemporaryDir dir;
    BenchCards r;
    // LUMADEX_BENCH_PHOTOS names a folder that keeps the photos between runs.
    r.photos = qEnvironmentVariable("LUMADEX_BENCH_PHOTOS", dir.filePath(QStringLiteral("photos")));
    QDir().mkpath(r.photos);
    for (int i = 1; i <= r.count; ++i) {
        const QString f = QDir(r.photos).filePath(QStringLiteral("%1.jpg").arg(i));
        if (!QFileInfo::exists(f))
            fakePhoto(i).save(f, "JPEG", 90);
    }
    // The folder's total size, later divided by count to give KB per photo on disk.
    qint64 photoBytes = 0;
    for (const QFileInfo& f : QDir(r.photos).entryInfoList(QDir::Files))
        photoBytes += f.size();

    {
        QElapsedTimer s;
        s.start();
        // Scaling one copy 300 times and dividing by 300 gives the cost of scaling a single photo
        // to the box's print pixels.
        for (int i = 0; i < 300; ++i)
            (void)r.decoded.copy().scaled(188, 225, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::printf("one photo scaling: %.3f ms\n", s.nsecsElapsed() / 300.0 / 1e6);
    }
    QElapsedTimer t;
    t.start();
    // Wall time and thread CPU time are taken around run() (formatting) and around writePdf
    // separately.
    const double cpu0 = threadCpuMs();
    DocumentPtr doc = r.run();
    const qint64 formatMs = t.elapsed();
    const double cpu1 = threadCpuMs();
    // LUMADEX_BENCH_KEEP names a file to keep the PDF in.
    const QString pdf = qEnvironmentVariable("LUMADEX_BENCH_KEEP", dir.filePath(QStringLiteral("cards.pdf")));
    t.restart();
    ASSERT_TRUE(doc->writePdf(pdf));
    const qint64 pdfMs = t.elapsed();
    const double cpu2 = threadCpuMs();
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const qint64 size = QFileInfo(pdf).size();
    std::printf("cards %d, pages %d, photos on disk %.1f KB each\n", r.count, doc->pageCount(),
                photoBytes / 1024.0 / r.count);
    std::printf("format %lld ms, pdf %lld ms, %.0f cards/s\n", formatMs, pdfMs,
                r.count * 1000.0 / std::max<qint64>(1, formatMs + pdfMs));
    std::printf("cpu of the ui thread: format %.0f ms, pdf %.0f ms, %.0f cards/s\n", cpu1 - cpu0, cpu2 - cpu1,
                r.count * 1000.0 / (cpu2 - cpu0));
    std::printf("of which photo decoding %lld ms\n", r.decodeNs / 1000000);
    std::printf("pdf %.1f MB, %.1f KB per card, peak memory %.0f MB\n", size / 1048576.0,
                size / 1024.0 / r.count, ru.ru_maxrss / 1024.0);
}

} // namespace
