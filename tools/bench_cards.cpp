// lumadex-bench-cards: how the card reports cope with a large school.
//
// For each number of students, paper type and report it lays out a program
// folder (database, default card pictures, a full layout with both
// barcodes), makes that many students, each with a photo of its own (a
// different 600 x 800 JPEG, as the camera's crop gives), then
//   - writes every card to a PDF (without a window), and
//   - takes the path the windows take: prints them to the preview
//     (offscreen) until it has drawn its first page whole, shows every page
//     one after the other, saves the PDF from the preview ("Save PDF…") and
//     prints from it to a printer that writes a PDF file ("Print…").
// The card report prints every student as "All" does; the queue report
// prints the same students handed over as the print queue's "Cetak Kartu"
// hands them (records under "1", "2", ... in number order), so the two
// reports are measured side by side.
// Every case runs in a process of its own; its peak memory is measured from
// the end of the set-up, so it is the print's own.
//
//   lumadex-bench-cards [--students 1000,5000,20000] [--paper A4,CR80] [--report card,queue] [--keep FOLDER]
//                       [--photos small|baseline|progressive|deep|FOLDER]
//                       [--card-pictures default|baseline|progressive]
//                       [--every-page]
//   lumadex-bench-cards --large
//
// --photos gives every student a camera photo of 8256 x 5504 (45
// megapixels) as a baseline or a progressive JPEG in place of the small
// one; --photos deep makes the first student's photo a 16-bit interlaced
// PNG of 10,000 x 10,000 with transparency (800 MB as decoded) and the
// second's a progressive 45-megapixel JPEG, the others small; --photos
// FOLDER gives every student one of that folder's .jpg and .png photos in
// turn, by its own extension. --card-pictures makes the seven card pictures
// and the placeholder such JPEGs too; --every-page counts every page of the
// preview in the preview's peak. --large runs the large-picture cases: 40
// students with baseline and with progressive photos, all card pictures
// large too, and 200 students with small photos and large card pictures,
// each through the card report on A4. --keep FOLDER keeps the PDFs of each
// case there: written without a window, saved from the preview, printed.
//
// Prints per case a line: report, paper, cards, seconds to PDF, cards per
// second to PDF, the processor time (all threads) that cost per card,
// seconds until the preview shows its first page, peak memory, PDF size, PDF
// bytes per card beyond a one-card print (which holds the shared pictures),
// and the one-card PDF's size. Then a line of the windows' path: for each of
// its steps (the preview until its first page shows, every page, Save PDF,
// Print) its time, its processor time, the share of it that the window's
// thread took, and the photo files read; the longest the window's thread
// went without handling its events; the peak memory of the whole path.

#include "cardreport/CardReport.h"
#include "layout/CardLayout.h"
#include "layout/LabelNumbering.h"
#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileSizeSignal.h"
#include "platform/Heap.h"
#include "platform/IniFile.h"
#include "platform/report/Pictures.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ReportPreview.h"
#include "queuereport/QueueCardReport.h"
#include "tools/BenchSupport.h"
#include "tools/DefaultPictures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QEventLoop>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <time.h>
#include <vector>
#include <zlib.h>

using namespace lumadex;
using namespace lumadex::bench;

namespace {

// Processor time of the whole process so far, in seconds (all threads).
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A camera-like portrait: a graded backdrop, shoulders, a face, and sensor
// noise, all different for every student.
QImage portrait(int student)
{
    QRandomGenerator rng(quint32(student) * 7919u + 17u);
    QImage img(600, 800, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 800);
    const int hue = (student * 37) % 360;
    bg.setColorAt(0, QColor::fromHsv(hue, 90, 235));
    bg.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 140, 150));
    p.fillRect(img.rect(), bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((hue + 180) % 360, 120, 90 + int(rng.bounded(60))));
    p.drawEllipse(QPointF(300, 860), 290, 260); // shoulders
    p.setBrush(QColor(225 - int(rng.bounded(60)), 180 - int(rng.bounded(50)), 150 - int(rng.bounded(50))));
    p.drawEllipse(QPointF(300 + rng.bounded(30) - 15, 380), 150, 195); // face
    p.setBrush(QColor(40 + int(rng.bounded(40)), 30, 20));
    p.drawChord(QRectF(140, 160, 320, 260), 0, 180 * 16); // hair
    p.end();
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(13)) - 6;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return img;
}

QString studentNumber(int i)
{
    return QStringLiteral("%1/B/2024").arg(i, 5, 10, QLatin1Char('0'));
}

// Every student's photo, made on all cores.
bool writePortraits(int students)
{
    std::atomic<int> next{1};
    std::atomic<bool> ok{true};
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    for (int t = 0; t < pool.maxThreadCount(); ++t)
        pool.start([&] {
            for (int i = next++; i <= students && ok; i = next++) {
                const QString photo =
                    QDir(photosFolder()).filePath(PrintPictures::photoName(studentNumber(i)) + QStringLiteral(".jpg"));
                if (!portrait(i).save(photo, "JPEG", 85))
                    ok = false;
            }
        });
    pool.waitForDone();
    return ok;
}

// A camera's picture of 8256 x 5504 (45 megapixels): a gradient with sensor
// noise, as a JPEG written by libjpeg, baseline or progressive. Empty when it
// could not be written.
QByteArray cameraJpeg(bool progressive, int seed)
{
    QImage img(8256, 5504, QImage::Format_RGB32);
    QRandomGenerator noise{quint32(seed)};
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(noise.bounded(24));
            line[x] = qRgb((x / 32 + n + seed * 40) % 256, (y / 22 + n) % 256, (x + y + n) / 54 % 256);
        }
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(img)) {
        std::fprintf(stderr, "camera picture: %s\n", qPrintable(writer.errorString()));
        return QByteArray();
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every student's photo a 45-megapixel JPEG: four different ones, in turn.
bool writeCameraPhotos(int students, bool progressive)
{
    QByteArray photos[4];
    for (int k = 0; k < 4; ++k)
        if ((photos[k] = cameraJpeg(progressive, k + 1)).isEmpty())
            return false;
    for (int i = 1; i <= students; ++i)
        if (!writeFile(QDir(photosFolder()).filePath(PrintPictures::photoName(studentNumber(i)) + QStringLiteral(".jpg")),
                       photos[i % 4]))
            return false;
    return true;
}

// A PNG of 10,000 x 10,000 pixels (100 megapixels) at 16 bits a colour with
// transparency, interlaced (Adam7), as a scanner or an editor writes one:
// bands of colour 500 lines high, the lines of a band alike. 800 MB as
// decoded; a few megabytes as a file. Empty when it could not be made.
QByteArray deepPng()
{
    constexpr int side = 10000;
    const auto big = [](QByteArray& to, quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        to.append(b, 4);
    };
    const auto chunk = [&](QByteArray& to, const char* type, const QByteArray& data) {
        big(to, quint32(data.size()));
        const QByteArray typed = QByteArray(type, 4) + data;
        to += typed;
        big(to, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    };
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        return QByteArray();
    QByteArray data;
    std::vector<Bytef> out(1 << 20);
    bool ok = true;
    const auto feed = [&](const QByteArray& line, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(line.constData()));
        z.avail_in = uInt(line.size());
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR)
                ok = false;
            data.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    // Adam7: each pass's first column and line, and its steps.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : passes) {
        const int across = (side - pass[0] + pass[2] - 1) / pass[2];
        int lastBand = -1;
        for (int y = pass[1]; y < side; y += pass[3]) {
            const int band = y / 500;
            QByteArray line(1 + qsizetype(across) * 8, '\0');
            if (band != lastBand) {
                // filter None: the band's colours
                for (int i = 0; i < across; ++i) {
                    const int x = pass[0] + i * pass[2];
                    const quint16 c[4] = {quint16(x * 65535LL / (side - 1)), quint16(band * 6553 % 65536),
                                          quint16(65535 - x * 65535LL / (side - 1)),
                                          quint16(x / 1000 % 2 == 0 ? 65535 : 40000)};
                    for (int k = 0; k < 4; ++k) {
                        line[1 + i * 8 + k * 2] = char(c[k] >> 8);
                        line[2 + i * 8 + k * 2] = char(c[k]);
                    }
                }
                lastBand = band;
            } else {
                line[0] = 2; // filter Up: the line above again
            }
            feed(line, Z_NO_FLUSH);
        }
    }
    feed(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    if (!ok)
        return QByteArray();
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    big(header, side);
    big(header, side);
    header.append("\x10\x06\x00\x00\x01", 5); // 16 bits, RGBA, deflate, no filter choice, Adam7
    chunk(png, "IHDR", header);
    for (qsizetype at = 0; at < data.size(); at += 1 << 20)
        chunk(png, "IDAT", data.mid(at, 1 << 20));
    chunk(png, "IEND", QByteArray());
    return png;
}

// The first student's photo the 100-megapixel 16-bit PNG (deepPng), the
// second's a progressive 45-megapixel JPEG, the others small.
bool writeDeepPhotos(int students)
{
    if (!writePortraits(students))
        return false;
    const QByteArray png = deepPng();
    const QByteArray jpeg = cameraJpeg(true, 1);
    if (png.isEmpty() || jpeg.isEmpty())
        return false;
    const auto photo = [](int student) {
        return QDir(photosFolder()).filePath(PrintPictures::photoName(studentNumber(student)) + QStringLiteral(".jpg"));
    };
    return writeFile(photo(1), png) && (students < 2 || writeFile(photo(2), jpeg));
}

// Every student one of the photos of `folder` in turn (its .jpg and .png
// files, as the program names photos), under the student's photo name with
// the photo's own extension: a link to it, so that a print of thousands of
// students needs no copies.
bool linkFolderPhotos(int students, const QString& folder)
{
    QStringList photos;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        const QString ext = f.suffix().toLower();
        if (ext == QLatin1String("jpg") || ext == QLatin1String("png"))
            photos << f.absoluteFilePath();
        else
            std::fprintf(stderr, "%s: not a .jpg or .png, not given to a student\n", qPrintable(f.fileName()));
    }
    if (photos.isEmpty()) {
        std::fprintf(stderr, "%s holds no .jpg or .png photo\n", qPrintable(folder));
        return false;
    }
    for (int i = 1; i <= students; ++i) {
        const QString photo = photos.at((i - 1) % photos.size());
        const QString name = PrintPictures::photoName(studentNumber(i)) + QLatin1Char('.') + QFileInfo(photo).suffix();
        if (!QFile::link(photo, QDir(photosFolder()).filePath(name)))
            return false;
    }
    return true;
}

// The seven card pictures and the placeholder 45-megapixel JPEGs.
bool writeCameraCardPictures(bool progressive)
{
    const QByteArray bytes = cameraJpeg(progressive, 9);
    if (bytes.isEmpty())
        return false;
    for (const char* name : {"logo.gif", "logo2.gif", "ttd.gif", "lain.gif", "stempel.gif", kFrontBackgroundFile,
                             kBackBackgroundFile, "temp.jpg"})
        if (!writeFile(QDir(imagesFolder()).filePath(QLatin1String(name)), bytes))
            return false;
    return true;
}

// Lays out the program folder: tables, default pictures, settings, photos.
bool setUp(const QString& folder, int students, const QString& paper, const QString& photos,
           const QString& cardPictures)
{
    try {
        auto c = createProgramFolder(folder);
        Transaction t(*c);
        for (int i = 1; i <= students; ++i)
            c->execute(QStringLiteral("INSERT INTO tblanggota (NIS, nisn, Nama, ttl, agama, kelamin, alamat, kelas, "
                                      "textdata8, textdata9, KELAS2, status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {studentNumber(i), QStringLiteral("00%1").arg(9000000 + i), QStringLiteral("Siswa Nomor %1").arg(i),
                        QStringLiteral("Bandung, 1 Januari 2010"), QStringLiteral("Islam"), QStringLiteral("L"),
                        QStringLiteral("Jl. Merdeka No. %1").arg(i), QStringLiteral("X IPA %1").arg(i % 5 + 1),
                        QStringLiteral("Pramuka"), QStringLiteral("Dokter"), QStringLiteral("G1"),
                        QStringLiteral("0")});
        t.commit();
        setDbConnection(std::move(c));
    } catch (const DbError& e) {
        std::fprintf(stderr, "database: %s\n", e.what());
        return false;
    }
    writeDefaultPictures(imagesFolder());
    if (cardPictures != QLatin1String("default")
        && !writeCameraCardPictures(cardPictures == QLatin1String("progressive")))
        return false;
    if (QFileInfo(photos).isDir() ? !linkFolderPhotos(students, photos)
        : photos == QLatin1String("deep") ? !writeDeepPhotos(students)
        : photos == QLatin1String("small")
            ? !writePortraits(students)
            : !writeCameraPhotos(students, photos == QLatin1String("progressive")))
        return false;

    const QString section = QString::fromLatin1(kCardSection);
    writeIni(section, QString::fromLatin1(key::PaperType), paper == QLatin1String("CR80") ? QStringLiteral("ID Card CR80i")
                                                                                        : QStringLiteral("A4 HVS"));
    writeIni(section, QString::fromLatin1(key::Barcode1Type), QString::fromLatin1(kBarcodeCode128));
    writeIni(section, QString::fromLatin1(key::Barcode2Type), QString::fromLatin1(kBarcodeQr));
    writeIni(section, QString::fromLatin1(key::Barcode1Width), 2000);
    writeIni(section, QString::fromLatin1(key::Barcode1Height), 420);
    writeIni(section, QString::fromLatin1(key::Barcode2Width), 900);
    writeIni(section, QString::fromLatin1(key::Barcode2Height), 900);

    // The full layout: every picture shown, both barcodes on the key field.
    CardLayout& l = sharedLayout();
    for (PictureId id : {PictureId::Photo, PictureId::Logo, PictureId::Logo2, PictureId::Signature,
                         PictureId::Stamp, PictureId::Extra})
        l.setPictureShown(id, true);
    l.barcode(1).left = 200;
    l.barcode(1).top = 2500;
    l.barcode(2).left = 9500;
    l.barcode(2).top = 200;
    l.chooseBarcodeValue(1, l.text3(0));
    l.chooseBarcodeValue(2, l.text3(0));
    return l.barcode(1).type == QLatin1String(kBarcodeCode128) && l.barcode(2).type == QLatin1String(kBarcodeQr);
}

// Processor time of the calling thread so far, in seconds.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Waits, handling events, until `done` says yes.
void waitUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    loop.exec();
}

// Photo files the report engine reads (files of photos/).
std::atomic<int> photosRead{0};

// One step of the windows' path: its time, the processor time of the whole
// process and of the window's thread, the photo files it read, and the
// longest the window's thread went without handling its events.
struct Step {
    double seconds = -1, cpu = 0, windowCpu = 0;
    int photos = 0;
    double unansweredMs = 0;

    QString text() const
    {
        return QStringLiteral("%1 s (processor %2 s, window's thread %3 %, %4 photo files read, unanswered at most "
                              "%5 ms)")
            .arg(seconds, 0, 'f', 2)
            .arg(cpu, 0, 'f', 2)
            .arg(cpu > 0 ? 100 * windowCpu / cpu : 0, 0, 'f', 0)
            .arg(photos)
            .arg(unansweredMs, 0, 'f', 0);
    }
};

// Measures steps; the window's thread answers as long as its timer keeps
// its beat.
class StepMeter {
public:
    StepMeter()
    {
        beat_.setInterval(10);
        QObject::connect(&beat_, &QTimer::timeout, [this] { beat(); });
        sinceBeat_.start();
        beat_.start();
    }
    void start()
    {
        beat();
        unansweredMs_ = 0;
        timer_.start();
        cpu_ = cpuSeconds();
        windowCpu_ = threadCpuSeconds();
        photos_ = photosRead.load();
    }
    Step stop()
    {
        beat();
        return {timer_.nsecsElapsed() / 1e9, cpuSeconds() - cpu_, threadCpuSeconds() - windowCpu_,
                photosRead.load() - photos_, unansweredMs_};
    }

private:
    void beat()
    {
        unansweredMs_ = std::max(unansweredMs_, sinceBeat_.nsecsElapsed() / 1e6);
        sinceBeat_.restart();
    }

    QTimer beat_;
    QElapsedTimer sinceBeat_;
    double unansweredMs_ = 0;
    QElapsedTimer timer_;
    double cpu_ = 0, windowCpu_ = 0;
    int photos_ = 0;
};

// Answers the preview's file dialog with `pdf` and notes its messages.
class BenchPrompts : public Prompts {
public:
    QString pdf;
    QStringList messages;
    MsgResult message(QWidget*, const QString& text, MsgIcon, const QString&, MsgButtons buttons) override
    {
        messages << text;
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return pdf; }
    QString chooseFolder(QWidget*, const QString&) override { return QString(); }
};

// The path the windows take, measured: the print formatted for the preview
// until its first page shows whole; every page shown, one after the other;
// Save PDF from the preview; Print from it to a printer that writes a PDF
// file. Also the peak memory at the first page shown and at the end.
struct WindowPath {
    Step first, everyPage, savePdf, print;
    long firstPeakKb = 0, peakKb = 0;
    qint64 pdfBytes = 0, printBytes = 0;
    QStringList messages;
};

WindowPath windowPath(const std::function<void()>& print, const QString& folder)
{
    WindowPath w;
    BenchPrompts prompts;
    prompts.pdf = QDir(folder).filePath(QStringLiteral("preview.pdf"));
    const QString printed = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    setPrompts(&prompts);

    StepMeter meter;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<report::ReportPreview*>(QApplication::activeModalWidget());
        if (!preview || !preview->pageView()->pageShown())
            return;
        poll.stop();
        w.first = meter.stop();
        w.firstPeakKb = statusKb("VmHWM:");
        report::PageView* view = preview->pageView();
        meter.start();
        for (int page = 1; page < preview->pageCount(); ++page) {
            preview->goToPage(page);
            waitUntil([view] { return view->pageShown(); });
        }
        w.everyPage = meter.stop();
        meter.start();
        preview->savePdf();
        w.savePdf = meter.stop();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        meter.start();
        preview->printOn(printer);
        w.print = meter.stop();
        preview->accept();
    });
    poll.start();
    meter.start();
    print();
    setPrompts(nullptr);
    w.peakKb = statusKb("VmHWM:");
    w.pdfBytes = QFileInfo(prompts.pdf).size();
    w.printBytes = QFileInfo(printed).size();
    w.messages = prompts.messages;
    return w;
}

// The students as the print queue hands them to its report: the first
// `limit` (all when negative) in number order under "1", "2", ...
StudentRecordCollection queuedStudents(int limit)
{
    StudentRecordCollection records;
    const Recordset rs = dbConnection().query(QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"));
    for (int i = 0; i < rs.recordCount() && (limit < 0 || i < limit); ++i) {
        const QVector<QVariant>& row = rs.row(i);
        const auto text = [&](const char* column) { return row.value(rs.fieldIndex(QLatin1String(column))).toString(); };
        StudentRecord m;
        m.setNis(text("NIS"));
        m.setNisn(text("nisn"));
        m.setNama(text("Nama"));
        m.setTtl(text("ttl"));
        m.setAgama(text("agama"));
        m.setKelamin(text("kelamin"));
        m.setAlamat(text("alamat"));
        m.setKelas(text("kelas"));
        m.setData8(text("textdata8"));
        m.setData9(text("textdata9"));
        records.add(QString::number(i + 1), m);
    }
    return records;
}

// How a case prints: all cards or the first one to a PDF, and all cards to
// the preview.
struct Prints {
    std::function<bool(const QString& path, bool oneCard, QString* error, int* cards)> pdf;
    std::function<void()> preview;
};

Prints printsOf(const QString& report)
{
    if (report == QLatin1String("queue")) {
        auto all = std::make_shared<StudentRecordCollection>(queuedStudents(-1));
        auto one = std::make_shared<StudentRecordCollection>(queuedStudents(1));
        return {[all, one](const QString& path, bool oneCard, QString* error, int* cards) {
                    return writeQueueCardsPdf(path, oneCard ? *one : *all, error, cards);
                },
                [all] { printQueueCards(nullptr, *all); }};
    }
    const QString sql = QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS");
    return {[sql](const QString& path, bool oneCard, QString* error, int* cards) {
                return writeCardsPdf(path, oneCard ? sql + QStringLiteral(" LIMIT 1") : sql, {}, error, cards);
            },
            [sql] { printCards(nullptr, sql); }};
}

// One case in this process: prints one line of results.
struct Pictures {
    QString photos = QStringLiteral("small");
    QString cardPictures = QStringLiteral("default");
    bool everyPage = false;
};

int runOne(int students, const QString& paper, const QString& report, const QString& keep, const Pictures& pictures)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !setUp(dir.path(), students, paper, pictures.photos, pictures.cardPictures)) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    // The set-up wrote the photos on threads of its own; what their arenas
    // hold free goes back, so that the process holds what the program would
    // when a print begins (the register and the card layout loaded).
    giveBackFreeHeap();
    const Prints prints = printsOf(report);
    QString error;
    int cards = 0;

    // A one-card print: what every print stores once (the shared pictures).
    const QString onePath = dir.filePath(QStringLiteral("one.pdf"));
    if (!prints.pdf(onePath, true, &error, &cards)) {
        std::fprintf(stderr, "one-card print failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 oneBytes = QFileInfo(onePath).size();

    // Every card to a PDF.
    resetPeak();
    const long before = statusKb("VmRSS:");
    const QString path = dir.filePath(QStringLiteral("cards.pdf"));
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuSeconds();
    const bool ok = prints.pdf(path, false, &error, &cards);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    if (!ok) {
        std::fprintf(stderr, "print failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 bytes = QFileInfo(path).size();
    const long pdfPeak = statusKb("VmHWM:");

    // The same cards along the windows' path: the preview, every page of
    // it, Save PDF and Print from it.
    resetPeak();
    report::watchPictureFiles([folder = QDir(photosFolder()).absolutePath() + QLatin1Char('/')](const QString& path) {
        if (QFileInfo(path).absoluteFilePath().startsWith(folder))
            ++photosRead;
    });
    const WindowPath window = windowPath(prints.preview, dir.path());
    report::watchPictureFiles({});
    const double preview = window.first.seconds;
    const long previewPeak = pictures.everyPage ? window.peakKb : window.firstPeakKb;
    const long peak = std::max(pdfPeak, previewPeak);

    const double perCard = cards > 1 ? double(bytes - oneBytes) / (cards - 1) : double(bytes);
    if (pictures.photos != QLatin1String("small") || pictures.cardPictures != QLatin1String("default"))
        std::printf("photos %s, card pictures %s%s: ", qPrintable(pictures.photos), qPrintable(pictures.cardPictures),
                    pictures.everyPage ? ", every page of the preview" : "");
    std::printf("%-5s %-5s %6d cards  PDF %6.2f s %6.0f cards/s (%4.2f ms processor time a card)  "
                "preview shown after %6.2f s  peak %4.0f MB (PDF %4.0f, preview %4.0f; %4.0f MB held before)  "
                "pdf %6.1f MB  %5.1f KB/card  one-card pdf %5.1f KB\n",
                qPrintable(report), qPrintable(paper), cards, seconds, cards / seconds,
                cpu * 1000 / std::max(1, cards), preview, peak / 1024.0, pdfPeak / 1024.0, previewPeak / 1024.0,
                before / 1024.0,
                bytes / 1048576.0, perCard / 1024.0, oneBytes / 1024.0);
    std::printf("      the windows' path: preview shown after %s; every page %s; Save PDF %s, %.1f MB; "
                "Print to a PDF printer %s, %.1f MB; peak %.0f MB%s%s\n",
                qPrintable(window.first.text()), qPrintable(window.everyPage.text()),
                qPrintable(window.savePdf.text()), window.pdfBytes / 1048576.0, qPrintable(window.print.text()),
                window.printBytes / 1048576.0, window.peakKb / 1024.0,
                window.messages.isEmpty() ? "" : "; told: ", qPrintable(window.messages.join(QStringLiteral(" | "))));
    std::fflush(stdout);
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        const QString name = report == QLatin1String("queue") ? QStringLiteral("queue") : QStringLiteral("cards");
        // The PDF written without a window, and those of the preview's Save
        // PDF and Print.
        const struct {
            QString from;
            const char* suffix;
        } kept[] = {{path, ""},
                    {dir.filePath(QStringLiteral("preview.pdf")), "-saved"},
                    {dir.filePath(QStringLiteral("printed.pdf")), "-printed"}};
        for (const auto& k : kept) {
            const QString target = QDir(keep).filePath(
                QStringLiteral("%1-%2-%3%4.pdf").arg(name, paper).arg(students).arg(QLatin1String(k.suffix)));
            QFile::remove(target);
            QFile::copy(k.from, target);
        }
    }
    closeDbConnection();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList counts{QStringLiteral("1000"), QStringLiteral("5000"), QStringLiteral("20000")};
    QStringList papers{QStringLiteral("A4")};
    QStringList reports{QStringLiteral("card"), QStringLiteral("queue")};
    QString keep;
    bool one = false;
    bool large = false;
    Pictures pictures;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--students")) {
            counts = next.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ++i;
        } else if (a == QLatin1String("--paper")) {
            papers = next.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ++i;
        } else if (a == QLatin1String("--report")) {
            reports = next.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ++i;
        } else if (a == QLatin1String("--keep")) {
            keep = QDir(next).absolutePath();
            ++i;
        } else if (a == QLatin1String("--one")) {
            one = true;
        } else if (a == QLatin1String("--photos")
                   && QStringList{QStringLiteral("small"), QStringLiteral("baseline"), QStringLiteral("progressive"),
                                  QStringLiteral("deep")}
                          .contains(next)) {
            pictures.photos = next;
            ++i;
        } else if (a == QLatin1String("--photos") && QFileInfo(next).isDir()) {
            pictures.photos = QFileInfo(next).absoluteFilePath();
            ++i;
        } else if (a == QLatin1String("--card-pictures")
                   && QStringList{QStringLiteral("default"), QStringLiteral("baseline"), QStringLiteral("progressive")}
                          .contains(next)) {
            pictures.cardPictures = next;
            ++i;
        } else if (a == QLatin1String("--every-page")) {
            pictures.everyPage = true;
        } else if (a == QLatin1String("--large")) {
            large = true;
        } else {
            std::fprintf(stderr, "usage: lumadex-bench-cards [--students 1000,5000,20000] [--paper A4,CR80] "
                                 "[--report card,queue] [--keep FOLDER] [--photos small|baseline|progressive|deep|FOLDER] "
                                 "[--card-pictures default|baseline|progressive] [--every-page] | --large\n");
            return 2;
        }
    }
    for (const QString& r : reports)
        if (r != QLatin1String("card") && r != QLatin1String("queue")) {
            std::fprintf(stderr, "unknown report %s (card or queue)\n", qPrintable(r));
            return 2;
        }
    if (one)
        return runOne(counts.value(0).toInt(), papers.value(0), reports.value(0), keep, pictures);

    int failures = 0;
    const auto runChild = [&](const QString& n, const QString& paper, const QString& report, const Pictures& p) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList childArgs{QStringLiteral("--one"), QStringLiteral("--students"), n,
                              QStringLiteral("--paper"), paper, QStringLiteral("--report"), report,
                              QStringLiteral("--photos"), p.photos, QStringLiteral("--card-pictures"), p.cardPictures};
        if (p.everyPage)
            childArgs << QStringLiteral("--every-page");
        if (!keep.isEmpty())
            childArgs << QStringLiteral("--keep") << keep;
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            ++failures;
    };
    if (large) {
        std::printf("%d cores\n", QThread::idealThreadCount());
        const QString a4 = QStringLiteral("A4"), card = QStringLiteral("card");
        runChild(QStringLiteral("40"), a4, card, {QStringLiteral("baseline"), QStringLiteral("baseline"), true});
        runChild(QStringLiteral("40"), a4, card, {QStringLiteral("progressive"), QStringLiteral("progressive"), true});
        runChild(QStringLiteral("200"), a4, card, {QStringLiteral("small"), QStringLiteral("progressive"), true});
        return failures == 0 ? 0 : 1;
    }
    for (const QString& paper : papers)
        for (const QString& n : counts)
            for (const QString& report : reports)
                runChild(n, paper, report, pictures);
    return failures == 0 ? 0 : 1;
}
