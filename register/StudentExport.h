#pragma once
// The Excel export of the student list: what the list shows, headers and
// rows in its order, as one sheet of an .xlsx workbook that any spreadsheet
// program opens.
//
// The sheet "Sheet1" holds the headers in row 1 and one row per list row
// below. Columns A-D and J (number, nisn, name, place and date of birth,
// the second extra field) carry the text format "@" and keep every value as
// the list shows it; in the other columns a plain decimal number is written
// as a number, as a spreadsheet converts typed input, and everything else as
// text. Every column is as wide as its longest text.

#include <QDate>
#include <QString>

class QWidget;

namespace lumadex {

class FileOpener;
class ListModel;

// The name the save dialog offers: "Export" + caption + the day as ddmmyyyy.
QString offeredExportName(const QString& windowCaption, const QDate& day);
// The file written for a path the save dialog returned: a name ending in
// ".xls" ends in ".xlsx" instead; ".xlsx" is added to any other name that
// does not already end so.
QString exportFilePath(const QString& chosen);
// Whether sheet column c (from 0) carries the text format.
bool isTextExportColumn(int column);

// Writes the list to path (replacing a file there). Throws XlsxError; a
// failed write leaves no file behind. A value longer than a cell holds
// (over kMaxCellCharacters UTF-16 code units, as spreadsheets count) is
// found before the file is begun: the error (textTooLongError's) names the
// student, by the number and name the list shows, and the column.
void writeStudentWorkbook(const QString& path, const ListModel& list);

enum class ExportOutcome { NoData, Cancelled, Failed, Saved };

// The export button: "No data to export" for an empty list; the save dialog
// (cancelling it shows "you cancelled the dialog box"); the workbook;
// "Export Completed"; then the saved file handed to opener, as
// openWrittenWorkbook does. A disk or folder that would not take the file
// shows "<file> tidak dapat ditulis: <reason>" as Save PDF does; any other
// failure "Unexpected error. Err <number> : <reason>". Messages carry the window's caption as their title where they
// have one.
ExportOutcome exportStudentList(QWidget* owner, const ListModel& list, const QString& windowCaption,
                                FileOpener& opener);

// Hands a written workbook to opener and returns at once. Where it opens
// nothing (no program for the type, an opener that fails or cannot start), a
// message titled `title` over owner (or over no window, when owner has
// closed meanwhile) says where the file is.
void openWrittenWorkbook(QWidget* owner, const QString& path, FileOpener& opener, const QString& title);

// The user's documents folder, else the home folder.
QString userDocumentsFolder();

} // namespace lumadex
