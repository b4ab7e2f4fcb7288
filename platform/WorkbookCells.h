#pragma once
// Inside the workbook readers (platform/WorkbookReader.h): what the .xlsx and
// .xls readers share. Not for use elsewhere.

#include "platform/Logging.h"
#include "platform/WorkbookReader.h"

namespace lumadex::workbook {

// What a cell's number format makes of its number.
enum class NumberKind { Plain, Date, Time };

// The kind of a built-in number format id, or of a format code.
NumberKind numberKindOfBuiltIn(int formatId);
NumberKind numberKindOfCode(const QString& code);

// A date serial number as text: dd/MM/yyyy, with " HH:mm:ss" when it has a
// time of day (Date), or HH:mm:ss (Time). "" for a serial outside the
// calendar (the caller shows the number instead).
QString serialDateText(double serial, bool date1904, NumberKind kind);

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
