// The workbook readers (.xlsx and .xls) run over arbitrary bytes.
//
// Built with -DLUMADEX_FUZZ=ON (clang): a libFuzzer target under AddressSanitizer
// and UndefinedBehaviorSanitizer; every input goes through readFirstWorksheet,
// which tells the format by the first bytes.
//
// Built without it: a plain driver over files and folders of inputs,
//   workbook_fuzz [--expect read|FAULT|any] [-v] PATH...
// printing each file's outcome. With --expect read every file must be read;
// with --expect <fault> every file must be refused with that fault. Exit 1
// when a file does not meet the expectation.
//   workbook_fuzz --make-seeds DIR
// writes the .xlsx seeds of tests/data/workbook-corpus with the program's own
// XlsxWriter.

#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace lumadex;

namespace {

// Gives the fault names that the driver prints and that --expect is compared with. Only the plain
// driver calls it, which is why the libFuzzer build may leave it unused. A value outside the
// switch gives "?".
[[maybe_unused]] const char* faultName(WorkbookFault fault)
{
    switch (fault) {
    case WorkbookFault::Unreadable: return "Unreadable";
    case WorkbookFault::NotWorkbook: return "NotWorkbook";
    case WorkbookFault::Damaged: return "Damaged";
    case WorkbookFault::Encrypted: return "Encrypted";
    case WorkbookFault::NoWorksheet: return "NoWorksheet";
    case WorkbookFault::TooLarge: return "TooLarge";
    case WorkbookFault::CellTooLong: return "CellTooLong";
    case WorkbookFault::Cancelled: return "Cancelled";
    case WorkbookFault::Unsupported: return "Unsupported";
    }
    return "?";
}

// The result of one read: an empty fault means the reader returned, and rows then holds the size
// of the first worksheet it gave back.
struct Outcome {
    std::optional<WorkbookFault> fault; // none: read
    std::size_t rows = 0;
};

// Runs readFirstWorksheet with a progress callback that always returns true, so nothing here
// cancels a read. A WorkbookError is caught and only its fault is kept. Any other exception leaves
// this function, so under libFuzzer it ends the run on that input.
Outcome readWorkbook(const QString& path)
{
    Outcome outcome;
    SheetReading reading;
    reading.progress = [](double) { return true; };
    try {
        outcome.rows = readFirstWorksheet(path, reading).size();
    } catch (const WorkbookError& e) {
        outcome.fault = e.fault();
    }
    return outcome;
}

// Switches off every logging category under "lumadex.", so reader warnings do not bury the output.
// The driver skips this when -v is given.
void quietLogs()
{
    QLoggingCategory::setFilterRules(QStringLiteral("lumadex.*=false"));
}

} // namespace

#ifdef LUMADEX_LIBFUZZER

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quietLogs();
    return 0;
}

// readFirstWorksheet takes a path, so each input is first written into one temporary file,
// truncated every time. A failed open or short write aborts, so a stale file from an earlier input
// is never read in its place.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once per process; the pid in the name keeps parallel fuzzing processes from writing
    // the same file.
    static const QString path =
        QDir::temp().filePath(QStringLiteral("lumadex-workbook-fuzz-%1.bin").arg(::getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    readWorkbook(path);
    return 0;
}

#else

namespace {

// The .xlsx seeds: small workbooks of the program's own writer.
bool makeSeeds(const QString& folder)
{
    // An XlsxError from any of the three workbooks prints its description and returns false, so
    // main exits with 1.
    try {
        {
            XlsxWorkbook book(QDir(folder).filePath(QStringLiteral("template.xlsx")));
            XlsxSheet sheet = book.addSheet();
            const QStringList header = {QStringLiteral("No"), QStringLiteral("NIS"), QStringLiteral("NISN"),
                                        QStringLiteral("Nama"), QStringLiteral("Tempat, Tgl Lahir"),
                                        QStringLiteral("Agama"), QStringLiteral("L/P"), QStringLiteral("Alamat"),
                                        QStringLiteral("Kelas"), QStringLiteral("Data 8"), QStringLiteral("Data 9"),
                                        QStringLiteral("Filter")};
            for (int c = 0; c < header.size(); ++c)
                sheet.writeText(0, c, header[c]);
            // The "@" format is applied to column 1 only, so those cells are text that looks like
            // a number.
            const XlsxFormat text = book.numberFormat(QStringLiteral("@"));
            for (int r = 1; r <= 3; ++r) {
                sheet.writeNumber(r, 0, r);
                sheet.writeText(r, 1, QStringLiteral("2024/%1").arg(r, 3, 10, QLatin1Char('0')), text);
                // 9912345670.0 + r gives the ten-digit numbers 9912345671 to 9912345673, stored as
                // doubles.
                sheet.writeNumber(r, 2, 9912345670.0 + r);
                sheet.writeText(r, 3, QStringLiteral("Siswa Nur'aini %1").arg(r));
                sheet.writeText(r, 4, QStringLiteral("Garut, 1 Mei 2009"));
                sheet.writeText(r, 11, QStringLiteral("Kelas 7A"));
            }
            book.save();
        }
        {
            XlsxWorkbook book(QDir(folder).filePath(QStringLiteral("dates-two-sheets.xlsx")));
            XlsxSheet first = book.addSheet(QStringLiteral("Data"));
            const XlsxFormat date = book.numberFormat(QStringLiteral("dd/mm/yyyy"));
            first.writeText(0, 0, QStringLiteral("No"));
            first.writeNumber(1, 0, 1);
            // The number is written with a date format, so the reader meets a numeric cell
            // formatted as a date.
            first.writeNumber(1, 4, 39887, date);
            first.writeNumber(1, 9, 3.5);
            // A second sheet, so the seed holds more than the one worksheet that
            // readFirstWorksheet is asked for.
            XlsxSheet second = book.addSheet(QStringLiteral("Lain"));
            second.writeText(1, 1, QStringLiteral("bukan"));
            book.save();
        }
        {
            // One sheet with no cells at all.
            XlsxWorkbook book(QDir(folder).filePath(QStringLiteral("empty.xlsx")));
            book.addSheet();
            book.save();
        }
    } catch (const XlsxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return false;
    }
    return true;
}

// A directory adds its files sorted by name, without going into subdirectories. Any other path is
// kept as given, even a missing one, and reading it then reports its fault.
QStringList inputFiles(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        } else {
            files << path;
        }
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList paths;
    QString expect = QStringLiteral("any");
    bool verbose = false;
    // --make-seeds returns at once and ignores any later argument. If --make-seeds or --expect is
    // the last argument and has no value, it is taken as a path.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--make-seeds") && i + 1 < argc)
            return makeSeeds(QString::fromLocal8Bit(argv[++i])) ? 0 : 1;
        if (arg == QLatin1String("--expect") && i + 1 < argc)
            expect = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("-v"))
            verbose = true;
        else
            paths << arg;
    }
    if (!verbose)
        quietLogs();
    const QStringList files = inputFiles(paths);
    // Exit code 2 tells a usage error apart from unmet expectations, which give 1.
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: workbook_fuzz [--expect read|FAULT|any] [-v] PATH... | --make-seeds DIR\n");
        return 2;
    }
    int failed = 0;
    for (const QString& file : files) {
        const Outcome outcome = readWorkbook(file);
        const QString result = outcome.fault ? QString::fromLatin1(faultName(*outcome.fault))
                                             : QStringLiteral("read %1 rows").arg(outcome.rows);
        // "any" accepts every outcome and "read" accepts any outcome without a fault. Any other
        // value is compared with the whole result text, so a fault name matches only that fault
        // and "read 3 rows" matches only that exact count.
        const bool met = expect == QLatin1String("any")
            || (expect == QLatin1String("read") ? !outcome.fault : result == expect);
        if (!met)
            ++failed;
        std::printf("%s: %s%s\n", qPrintable(file), qPrintable(result), met ? "" : "  <-- not as expected");
    }
    // The size is cast to long long to match %lld, whatever integer type the list's size has.
    std::printf("%lld files, %d not as expected\n", static_cast<long long>(files.size()), failed);
    return failed ? 1 : 0;
}

#endif
