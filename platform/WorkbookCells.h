#pragma once
// Inside the workbook readers (platform/WorkbookReader.h): what the .xlsx and
// .xls readers share. Not for use elsewhere.

#include "platform/Logging.h"
#include "platform/WorkbookReader.h"

#include <vector>

namespace lumadex::workbook {

// What a cell's number format makes of its number.
enum class NumberKind { Plain, Date, Time, Elapsed };

// One part of an elapsed time's format ("[h]:mm:ss"): a unit of time, the
// fraction of a second, or literal text.
struct ElapsedPart {
    enum Kind { Text, Unit, Fraction } kind = Text;
    QString text; // Text
    qint64 seconds = 0; // Unit: its length in seconds
    qint64 modulo = 0; // Unit: how many of it make the next larger unit shown; 0 for the largest, which counts the whole time
    int digits = 0; // Unit: at least so many; Fraction: so many
};

struct NumberFormat {
    NumberKind kind = NumberKind::Plain;
    // Elapsed: the parts of the format's first section, read once, and the
    // digits of its fraction of a second.
    std::vector<ElapsedPart> elapsed;
    int fractionDigits = 0;
};

// The number format of a built-in number format id (one for the
// workbook's life), or of a format code.
const NumberFormat& numberFormatOfBuiltIn(int formatId);
NumberFormat numberFormatOfCode(const QString& code);

// A number cell's text in its format: a date as dd/MM/yyyy, with
// " HH:mm:ss" when it has a time of day (Date), a time of day as HH:mm:ss
// (Time), an elapsed time as its format shows the whole time, "36:00:00"
// for 1.5 in [h]:mm:ss (Elapsed); the number itself (spreadsheetNumberText)
// in a plain format and where the value is no day of the calendar or
// longer than its days.
QString numberCellText(double value, bool date1904, const NumberFormat& format);

// The memory a text of `length` characters takes once read and kept: its
// characters, the string's own header and the allocation's, and the string
// object itself. Counted against kMaxWorkbookBytes where a reader keeps
// texts a cell may never use.
constexpr qint64 keptTextBytes(qint64 length)
{
    return qint64(sizeof(QString)) + (length > 0 ? 2 * (length + 1) + 32 : 0);
}

// The rows being read: texts set by row and column (from 0) within the
// reading's bounds; rows without values at the end are dropped by take().
class SheetRows {
public:
    explicit SheetRows(const SheetReading& reading) : reading_(reading) {}
    // Whether a row (from 0) lies within the rows read.
    bool wantsRow(qint64 row) const { return row >= 0 && (reading_.rows <= 0 || row < reading_.rows); }
    bool wantsColumn(qint64 column) const { return column >= 0 && column < reading_.columns; }
    // Sets a cell's text, replacing what an earlier value set; refuses one
    // over kMaxCellCharacters.
    void set(int row, int column, const QString& text);
    std::vector<QStringList> take();

private:
    const SheetReading& reading_;
    std::vector<QStringList> rows_;
};

// The reference of a cell, "B7", for messages.
QString cellName(int row, int column);

// Throws the fault with its reason in the operator's words; `detail` goes
// to the log only.
[[noreturn]] void fail(WorkbookFault fault, const QString& detail = QString());
[[noreturn]] void failCellTooLong(int row, int column);
// A sound workbook the reader cannot read: `why` in the operator's words
// goes into the reason, which advises saving the file as .xlsx.
[[noreturn]] void failUnsupported(const QString& why, const QString& detail);

std::vector<QStringList> readXlsx(const QString& path, const SheetReading& reading);
std::vector<QStringList> readXls(const QString& path, const SheetReading& reading);

} // namespace lumadex::workbook
