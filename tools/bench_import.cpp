// lumadex-bench-import: how the Excel import and the photo import keep up
// with a whole school.
//
// It lays out a program folder with an empty register and measures, on the
// real windows (offscreen unless QT_QPA_PLATFORM names another platform):
//   read      reading the preview of a 20,000-row .xlsx (first sheet,
//             shared strings, a date column), without the window; and of
//             the same rows as .xls (Excel 97-2003)
//   preview   "Browser" on that workbook until the list shows its rows
//   import    "Import " of the previewed rows into the empty register, until
//             the summary (one transaction)
//   photos    "Import" of a folder of 1,000 photos of 600 x 800 (noisy
//             JPEGs, as cameras give them) into an empty photos/, until
//             "Foto Berhasil di import"
//   large     "Import" of a photographer's folder: 16 photos of 8256 x 5504
//             (45 megapixels, as full-frame cameras write them), a small
//             photo and three 334-byte PNGs whose text chunk claims 1.7 GB
//             (refused, the import going on), with every core; its time and
//             the peak memory of the process during it
//   claims    "Import" of a folder of pictures that would take memory their
//             pixels do not need: a 74-byte icon holding a PNG whose text
//             chunk claims 1.7 GB (named .png), a 270 KB PNG of 35 zTXt
//             chunks of 7.9 MB each, four 24 KB 1-bit palette PNGs of
//             14,142 x 14,142 with a transparent colour (named .jpg), a
//             progressive JPEG whose frame claims 14,142 x 14,142 cut 40
//             bytes into its first scan after 400 KB of comments, and a
//             small JPEG: the icon and the cut JPEG refused, the rest
//             stored (the PNG of texts without them); its time and peak
// Each figure is the median of several runs; the photo import is run with
// every core and, for comparison, with one. The last lines give the targets.
//
//   lumadex-bench-import [--rows 20000] [--photos 1000] [--large-photos 16] [--claims-runs 1] [--runs 3]

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileSizeSignal.h"
#include "platform/WorkbookReader.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "register/ExcelImport.h"
#include "register/ExcelImportWindow.h"
#include "register/PhotoImportWindow.h"
#include "tests/support/PictureFixtures.h"
#include "tools/BenchSupport.h"
#include "tools/BenchXls.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lumadex;
using namespace lumadex::bench;

namespace {

bool makeProgramFolder(const QString& folder)
{
    try {
        setDbConnection(createProgramFolder(folder));
    } catch (const DbError& e) {
        std::fprintf(stderr, "database: %s\n", e.what());
        return false;
    }
    return true;
}

// A filled template of `rows` students as a school fills it in: row 1 the
// captions, then a student a row.
std::vector<std::vector<BenchCell>> filledForm(int rows)
{
    static const char* const first[] = {"Budi", "Siti", "Andi", "Dewi", "Rina", "Agus", "Eko", "Sri", "Putri", "Rizki"};
    static const char* const last[] = {"Santoso", "Pratama", "Kusuma", "Nugroho", "Lestari", "Wibowo", "Hidayat"};
    static const char* const towns[] = {"Bandung", "Garut", "Cimahi", "Bogor", "Sumedang", "Tasikmalaya"};
    static const char* const faiths[] = {"Islam", "Kristen", "Katolik", "Hindu", "Buddha"};
    const auto text = [](const QString& s) { return BenchCell{BenchCell::Text, s, 0}; };
    const auto number = [](double v) { return BenchCell{BenchCell::Number, QString(), v}; };
    std::vector<std::vector<BenchCell>> form;
    form.reserve(std::size_t(rows) + 1);
    form.emplace_back();
    for (const char* caption : {"No", "NIS", "NISN", "Nama", "Tgl Lahir", "Agama", "JK", "Alamat", "Kelas",
                                "Gol. Darah", "Telepon", "Filter"})
        form.back().push_back(text(QLatin1String(caption)));
    for (int i = 0; i < rows; ++i) {
        const QDate born(2008 + i % 3, 1 + i % 12, 1 + i % 28);
        form.push_back({
            number(i + 1),
            text(QStringLiteral("2024/%1").arg(i + 1, 5, 10, QLatin1Char('0'))),
            text(QStringLiteral("00%1").arg(91000000 + i * 7)),
            text(QStringLiteral("%1 %2").arg(QLatin1String(first[i % 10]), QLatin1String(last[(i / 10) % 7]))),
            BenchCell{BenchCell::Date, QString(), double(QDate(1899, 12, 30).daysTo(born))},
            text(QLatin1String(faiths[i % 5])),
            text(i % 3 ? QStringLiteral("L") : QStringLiteral("P")),
            text(QStringLiteral("Jl. %1 No. %2").arg(QLatin1String(towns[i % 6])).arg(i % 300 + 1)),
            text(QStringLiteral("X-%1").arg(i % 8 + 1)),
            text(QStringLiteral("O")),
            number(81200000000.0 + i),
            text(QStringLiteral("Kelas %1").arg(i % 30 + 1)),
        });
    }
    return form;
}

// The form as an Excel 2007+ workbook.
bool writeXlsx(const QString& path, const std::vector<std::vector<BenchCell>>& form)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    for (std::size_t r = 0; r < form.size(); ++r) {
        for (std::size_t c = 0; c < form[r].size(); ++c) {
            const BenchCell& cell = form[r][c];
            const lxw_row_t row = lxw_row_t(r);
            const lxw_col_t column = lxw_col_t(c);
            switch (cell.kind) {
            case BenchCell::Text: worksheet_write_string(ws, row, column, cell.text.toUtf8().constData(), nullptr); break;
            case BenchCell::Number: worksheet_write_number(ws, row, column, cell.number, nullptr); break;
            case BenchCell::Date: worksheet_write_number(ws, row, column, cell.number, date); break;
            case BenchCell::Empty: break;
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Photos as a camera gives them: a gradient with noise, so they do not
// compress to nothing.
bool writePhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        numbers[std::size_t(i)] = i;
    QtConcurrent::blockingMap(numbers, [&](int i) {
        QImage img(600, 800, QImage::Format_RGB32);
        QRandomGenerator noise(quint32(i + 1));
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int n = int(noise.bounded(24));
                line[x] = qRgb((x / 3 + n + i) % 256, (y / 4 + n) % 256, (x + y + n) / 6 % 256);
            }
        }
        img.save(QDir(folder).filePath(QStringLiteral("2024-%1.jpg").arg(i + 1, 5, 10, QLatin1Char('0'))), "JPG", 92);
    });
    return QDir(folder).entryList(QDir::Files).size() == count;
}

// A photographer's folder: `large` photos of 8256 x 5504 (each file a copy
// of one, with a gradient and noise as a camera gives it), a small photo,
// and three 334-byte PNGs whose text chunk claims 1.7 GB. The number of
// pictures that make photos.
int writeLargePhotos(const QString& folder, int large)
{
    QDir().mkpath(folder);
    QImage img(8256, 5504, QImage::Format_RGB32);
    QRandomGenerator noise(45);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(noise.bounded(24));
            line[x] = qRgb((x / 32 + n) % 256, (y / 22 + n) % 256, (x + y + n) / 54 % 256);
        }
    }
    const QString first = QDir(folder).filePath(QStringLiteral("B45-001.jpg"));
    if (!img.save(first, "JPG", 92))
        return -1;
    img = QImage();
    for (int i = 2; i <= large; ++i)
        if (!QFile::copy(first, QDir(folder).filePath(QStringLiteral("B45-%1.jpg").arg(i, 3, 10, QLatin1Char('0')))))
            return -1;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (!write(QStringLiteral("kecil.jpg"), test::noisyPictureBytes("jpeg", QSize(600, 800))))
        return -1;
    for (int i = 1; i <= 3; ++i)
        if (!write(QStringLiteral("teks-%1.png").arg(i), test::pngClaimingLongText()))
            return -1;
    return large + 1;
}

// The folder of pictures that claim more than their pixels need. The
// number of pictures that make photos.
int writeClaimingPictures(const QString& folder)
{
    QDir().mkpath(folder);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(name));
        return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QByteArray palette = test::palettePngWithTransparency(QSize(14142, 14142));
    bool ok = write(QStringLiteral("ikon.png"), test::icoHoldingPngClaimingLongText())
        && write(QStringLiteral("teks.png"), test::pngWithCompressedTexts("zTXt", 35, 7'900'000))
        && write(QStringLiteral("terpotong.jpg"),
                 test::jpegCutAndPadded(test::noisyPictureBytes("jpeg", QSize(64, 64), true), QSize(14142, 14142), 40,
                                        400'000))
        && write(QStringLiteral("kecil.jpg"), test::noisyPictureBytes("jpeg", QSize(600, 800)));
    for (int i = 1; i <= 4; ++i)
        ok = ok && write(QStringLiteral("100%1.jpg").arg(i), palette);
    return ok ? 6 : -1;
}

class BenchPrompts : public Prompts {
public:
    QString file;
    QString folder;
    QString lastMessage;
    bool goOn = false; // the answer to "Continue?"
    MsgResult message(QWidget*, const QString& text, MsgIcon, const QString&, MsgButtons b) override
    {
        lastMessage = text;
        if (b == MsgButtons::YesNo)
            return goOn ? MsgResult::Yes : MsgResult::No;
        return MsgResult::Ok;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&) override { return folder; }
};

bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The Excel import and the photo import at a whole school."));
    cli.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Students in the workbook."),
                                        QStringLiteral("n"), QStringLiteral("20000"));
    const QCommandLineOption photosOption(QStringLiteral("photos"), QStringLiteral("Photos in the folder."),
                                          QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption largeOption(QStringLiteral("large-photos"),
                                         QStringLiteral("45-megapixel photos in the photographer's folder (0: none)."),
                                         QStringLiteral("n"), QStringLiteral("16"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Measured runs per figure."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption claimsOption(QStringLiteral("claims-runs"),
                                          QStringLiteral("Runs of the folder of pictures that claim more than their "
                                                         "pixels need (0: none)."),
                                          QStringLiteral("n"), QStringLiteral("1"));
    cli.addOptions({rowsOption, photosOption, largeOption, claimsOption, runsOption});
    cli.process(app);
    const int rows = std::max(1, cli.value(rowsOption).toInt());
    const int photos = std::max(1, cli.value(photosOption).toInt());
    const int large = std::max(0, cli.value(largeOption).toInt());
    const int runs = std::max(1, cli.value(runsOption).toInt());
    const int claimsRuns = std::max(0, cli.value(claimsOption).toInt());

    QTemporaryDir dir;
    if (!dir.isValid() || !makeProgramFolder(dir.filePath(QStringLiteral("program")))) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    const QString workbook = dir.filePath(QStringLiteral("siswa.xlsx"));
    const QString xlsWorkbook = dir.filePath(QStringLiteral("siswa.xls"));
    const QString photoFolder = dir.filePath(QStringLiteral("foto"));
    const QString largeFolder = dir.filePath(QStringLiteral("foto-besar"));
    const QString claimsFolder = dir.filePath(QStringLiteral("foto-klaim"));
    std::fprintf(stderr, "writing a workbook of %d students and %d photos ...\n", rows, photos);
    const std::vector<std::vector<BenchCell>> form = filledForm(rows);
    const int largeStored = large > 0 ? writeLargePhotos(largeFolder, large) : 0;
    const int claimsStored = claimsRuns > 0 ? writeClaimingPictures(claimsFolder) : 0;
    if (!writeXlsx(workbook, form) || !writeBenchXls(xlsWorkbook, form) || !writePhotos(photoFolder, photos)
        || largeStored < 0 || claimsStored < 0) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    BenchPrompts answers;
    answers.file = workbook;
    setPrompts(&answers);

    std::vector<double> read, readXls, preview, import, photosAll, photosOne;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const ImportPreview p = readImportPreview(workbook);
        read.push_back(ms(timer));
        if (int(p.rows.size()) != rows) {
            std::fprintf(stderr, "the preview read %zu rows\n", p.rows.size());
            return 1;
        }
        try {
            timer.restart();
            const ImportPreview fromXls = readImportPreview(xlsWorkbook);
            readXls.push_back(ms(timer));
            if (fromXls.numbers != p.numbers || fromXls.header != p.header) {
                std::fprintf(stderr, "the .xls preview read other rows than the .xlsx\n");
                return 1;
            }
        } catch (const WorkbookError& e) {
            std::fprintf(stderr, "the .xls preview failed: %s\n", e.what());
            return 1;
        }

        ExcelImportWindow window;
        window.show();
        QCoreApplication::processEvents();
        timer.restart();
        QTest::mouseClick(form::find<QPushButton>(&window, excelimportwindow::CmdCariFileExcel), Qt::LeftButton);
        if (!waitFor([&] { return !window.isReading(); }) || window.list()->count() != rows) {
            std::fprintf(stderr, "the preview showed %d rows\n", window.list()->count());
            return 1;
        }
        window.list()->viewport()->repaint();
        preview.push_back(ms(timer));

        dbConnection().execute(QStringLiteral("DELETE FROM tblanggota"));
        dbConnection().execute(QStringLiteral("DELETE FROM t_kelas"));
        timer.restart();
        QTest::mouseClick(form::find<QPushButton>(&window, excelimportwindow::CmdImportToAccess), Qt::LeftButton);
        import.push_back(ms(timer));
        const int added = dbConnection().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt();
        if (added != rows) {
            std::fprintf(stderr, "the import added %d students: %s\n", added, qPrintable(answers.lastMessage));
            return 1;
        }
    }

    // The photo import of a folder into an empty photos/: its time, or -1
    // when it did not end with the success message and `stored` photos.
    QStringList notImported;
    ImportHooks hooks;
    hooks.showList = [&](QWidget*, const QString&, const QString&, const QStringList& lines) { notImported = lines; };
    const auto importPhotos = [&](const QString& folder, int stored) {
        QDir(photosFolder()).removeRecursively();
        notImported.clear();
        PhotoImportWindow window(hooks);
        window.show();
        form::find<QLineEdit>(&window, photoimportwindow::Text1)->setText(folder);
        QCoreApplication::processEvents();
        answers.lastMessage.clear();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(form::find<QPushButton>(&window, photoimportwindow::Cmdimport), Qt::LeftButton);
        if (!waitFor([&] { return !window.isImporting(); })
            || answers.lastMessage != QLatin1String("Foto Berhasil di import")
            || QDir(photosFolder()).entryList(QDir::Files).size() != stored
            || notImported.size() != QDir(folder).entryList(QDir::Files).size() - stored) {
            std::fprintf(stderr, "the photo import of %s failed: %s\n", qPrintable(folder),
                         qPrintable(answers.lastMessage));
            return -1.0;
        }
        return ms(timer);
    };
    const int cores = QThreadPool::globalInstance()->maxThreadCount();
    for (const int threads : {cores, 1}) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        for (int run = 0; run < runs; ++run) {
            const double took = importPhotos(photoFolder, photos);
            if (took < 0)
                return 1;
            (threads == cores ? photosAll : photosOne).push_back(took);
            if (threads == 1)
                break; // one run is enough for the comparison
        }
    }
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    const long peakBefore = statusKb("VmHWM:");
    std::vector<double> largeAll;
    long largePeak = 0;
    answers.goOn = true; // past the three PNGs
    for (int run = 0; large > 0 && run < runs; ++run) {
        QDir(photosFolder()).removeRecursively();
        resetPeak();
        const double took = importPhotos(largeFolder, largeStored);
        if (took < 0)
            return 1;
        largeAll.push_back(took);
        largePeak = std::max(largePeak, statusKb("VmHWM:"));
        for (const QFileInfo& photo : QDir(photosFolder()).entryInfoList({QStringLiteral("B45-*")}, QDir::Files)) {
            if (QImageReader(photo.filePath()).size() != QSize(8256, 5504)) {
                std::fprintf(stderr, "%s is not stored whole\n", qPrintable(photo.fileName()));
                return 1;
            }
        }
    }
    std::vector<double> claimsAll;
    long claimsPeak = 0;
    for (int run = 0; run < claimsRuns; ++run) {
        resetPeak();
        const double took = importPhotos(claimsFolder, claimsStored);
        if (took < 0)
            return 1;
        claimsAll.push_back(took);
        claimsPeak = std::max(claimsPeak, statusKb("VmHWM:"));
        const QString texts = QDir(photosFolder()).filePath(QStringLiteral("teks.png"));
        if (QFileInfo(texts).size() >= 20'000 || !QImageReader(texts).textKeys().isEmpty()) {
            std::fprintf(stderr, "teks.png is stored with its texts (%lld bytes)\n", QFileInfo(texts).size());
            return 1;
        }
        for (int i = 1; i <= 4; ++i) {
            const QString stored = QDir(photosFolder()).filePath(QStringLiteral("100%1.jpg").arg(i));
            if (QImageReader(stored).size() != QSize(14142, 14142)) {
                std::fprintf(stderr, "%s is not stored whole\n", qPrintable(stored));
                return 1;
            }
        }
        if (notImported.size() != 2 || !notImported[0].contains(QLatin1String("ikon.png"))
            || !notImported[1].contains(QLatin1String("terpotong.jpg"))) {
            std::fprintf(stderr, "not imported: %s\n", qPrintable(notImported.join(QLatin1Char('\n'))));
            return 1;
        }
    }
    setPrompts(nullptr);

    std::printf("%-34s %10s %10s\n", "figure (median)", "ms", "target ms");
    std::printf("%-34s %10.1f %10s\n", qPrintable(QStringLiteral("read %1 rows (no window)").arg(rows)), median(read), "-");
    std::printf("%-34s %10.1f %10s\n", qPrintable(QStringLiteral("read %1 rows .xls (no window)").arg(rows)),
                median(readXls), "-");
    std::printf("%-34s %10.1f %10d\n", qPrintable(QStringLiteral("preview %1 rows").arg(rows)), median(preview), 1500);
    std::printf("%-34s %10.1f %10d\n", qPrintable(QStringLiteral("import %1 rows").arg(rows)), median(import), 1000);
    std::printf("%-34s %10.1f %10d\n", qPrintable(QStringLiteral("photos %1, %2 threads").arg(photos).arg(cores)),
                median(photosAll), 5000);
    std::printf("%-34s %10.1f %10s\n", qPrintable(QStringLiteral("photos %1, 1 thread").arg(photos)),
                median(photosOne), "-");
    if (large > 0) {
        std::printf("%-34s %10.1f %10s\n",
                    qPrintable(QStringLiteral("large photos %1, %2 threads").arg(large).arg(cores)), median(largeAll),
                    "-");
        std::printf("peak memory of the large photos' import %.1f MB (target 1,500 MB)\n", largePeak / 1024.0);
    }
    if (claimsRuns > 0) {
        std::printf("%-34s %10.1f %10s\n",
                    qPrintable(QStringLiteral("claiming pictures, %1 threads").arg(cores)), median(claimsAll), "-");
        std::printf("peak memory of the claiming pictures' import %.1f MB (target 1,500 MB)\n", claimsPeak / 1024.0);
    }
    std::printf("peak memory %.1f MB\n", std::max({peakBefore, largePeak, claimsPeak}) / 1024.0);
    closeDbConnection();
    return 0;
}
