#pragma once
// Reading the cells of a spreadsheet workbook, as the Excel import needs
// them: the first worksheet of an Excel 2007+ workbook (.xlsx, over minizip
// and QXmlStreamReader) or of an Excel 97-2003 workbook (.xls, read by the
// program's own reader). The format is told by the file's first bytes,
// never by its name.
//
// Each cell comes as text, as a spreadsheet shows its value: a text as it
// stands (rich text joined); a number in its shortest form with at most 15
// significant digits, an integral number without ".0" ("12", "3.5"); a
// number in a date format as dd/MM/yyyy (with " HH:mm:ss" when it has a
// time of day), in a time format as HH:mm:ss, and as the number where it
// is no day of the calendar (negative, past 31/12/9999); a number in an
// elapsed-time format ([h]:mm:ss, [mm]:ss, [ss]) as the format shows the
// whole time, whole days counted in ("36:00:00" for 1.5 days in [h]:mm:ss,
// "-36:00:00" for -1.5), rounded to the second; a truth value as
// "TRUE" or "FALSE"; an error as its code ("#DIV/0!"). A formula gives its
// cached value. An empty cell gives "".
//
// Reading is bounded: a workbook whose parts unpack to more than
// kMaxWorkbookBytes (an .xls: whose shared strings, all kept while its
// first worksheet is read, take more memory than that), or a cell longer
// than kMaxCellCharacters, is refused rather than read, so a crafted file
// cannot exhaust memory. Reading may run
// on any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace lumadex {

// The most a workbook's parts may unpack to, in bytes.
inline constexpr qint64 kMaxWorkbookBytes = 200LL * 1000 * 1000;
// The longest cell text a spreadsheet holds.
inline constexpr int kMaxCellCharacters = 32767;

enum class WorkbookFormat { Unknown, Xlsx, Xls };

// The format of a file that begins with these bytes (eight are enough):
// a zip archive is taken for .xlsx, a compound document for .xls.
WorkbookFormat workbookFormat(const QByteArray& firstBytes);

// Why a workbook was not read.
enum class WorkbookFault {
    Unreadable,  // the file cannot be opened or read
    NotWorkbook, // not a workbook at all
    Damaged,     // a workbook, cut short or corrupt
    Encrypted,   // protected by a password
    NoWorksheet, // a workbook without any worksheet
    TooLarge,    // unpacks to more than kMaxWorkbookBytes
    CellTooLong, // a cell over kMaxCellCharacters
    Unsupported, // sound, but in a form the reader cannot read (the reason says which)
    Cancelled,   // the progress callback asked to stop
};

class WorkbookError : public std::runtime_error {
public:
    // reason: in the operator's words, without the file's name.
    WorkbookError(WorkbookFault fault, const QString& reason)
        : std::runtime_error(reason.toStdString()), fault_(fault) {}
    WorkbookFault fault() const { return fault_; }
    QString reason() const { return QString::fromStdString(what()); }

private:
    WorkbookFault fault_;
};

struct SheetReading {
    // Columns read, from column A; cells further right are passed over.
    int columns = 12;
    // Rows read, from row 1; 0 reads every row.
    int rows = 0;
    // Called now and then with the part done (0 to 1); returning false
    // stops the reading with WorkbookFault::Cancelled.
    std::function<bool(double done)> progress;
};

// The cell texts of the first worksheet, row by row from row 1: element r
// holds row r + 1, `columns` texts from column A. Rows after the last row
// holding a cell are left out. Throws WorkbookError.
std::vector<QStringList> readFirstWorksheet(const QString& path, const SheetReading& reading = {});

// A spreadsheet's text of a number as described above (no date format).
QString spreadsheetNumberText(double value);

} // namespace lumadex
