#pragma once
// Excel workbooks (.xlsx, Office Open XML) written by the program itself,
// over libxlsxwriter: sheets of text and number cells, number formats such
// as the text format "@", and column widths. No spreadsheet program is
// needed to write one.
//
// A workbook is written whole by save(): first into a new file beside the
// destination (platform/WholeFile.h: one without a name where the file
// system has such files, else a locked ".lumadex-XXXXXX.part"), which then
// replaces the destination, so a failed or killed write leaves no partial
// file and an existing file stays as it was.

#include <QString>

#include <memory>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace lumadex {

class WholeFileWriter;

class XlsxError : public std::runtime_error {
public:
    // Whose refusal it is: the library's, or the destination's (the disk
    // or folder the workbook goes to would not take it).
    enum class Source { Library, Destination };

    XlsxError(int code, const QString& description, Source source = Source::Library)
        : std::runtime_error(description.toStdString()), code_(code), source_(source) {}
    // The library's error number (its lxw_error), or the system's errno
    // where the destination refused the file.
    int code() const { return code_; }
    // The library's description; of a destination's refusal, the
    // operator's words: "<file> tidak dapat ditulis: <reason>" as
    // writeFailureReason (platform/FileCopy.h) gives it.
    QString description() const { return QString::fromStdString(what()); }
    bool refusedByDestination() const { return source_ == Source::Destination; }

private:
    int code_;
    Source source_;
};

// A cell format of one workbook; the default one is the sheet's general format.
class XlsxFormat {
public:
    XlsxFormat() = default;

private:
    friend class XlsxSheet;
    friend class XlsxWorkbook;
    explicit XlsxFormat(lxw_format* f) : f_(f) {}
    lxw_format* f_ = nullptr;
};

// One sheet of a workbook; valid while the workbook lives. Rows and columns
// count from 0 (cell A1 is 0, 0). Throws XlsxError for a cell the sheet
// cannot hold (past the sheet's last row or column, a text over
// kMaxCellCharacters of platform/WorkbookReader.h, textTooLongError's).
class XlsxSheet {
public:
    // Any text reads back as itself: a character XML cannot hold (a control
    // character such as the carriage return of a line break, U+0000,
    // U+FFFE, U+FFFF, a surrogate not in a pair) is written as the format's
    // escape _xHHHH_ of its UTF-16 code, and text that itself has that form
    // ("_x0041_") is escaped in turn. A text's length is counted as a
    // spreadsheet counts it, in UTF-16 code units of the text itself (an
    // emoji is two, an escape in the file one): any text of up to
    // kMaxCellCharacters is written.
    void writeText(int row, int column, const QString& text, XlsxFormat format = {});
    void writeNumber(int row, int column, double value, XlsxFormat format = {});
    // Width in characters of the default font, and the format of the
    // columns' cells.
    void setColumns(int first, int last, double width, XlsxFormat format = {});

private:
    friend class XlsxWorkbook;
    explicit XlsxSheet(lxw_worksheet* s) : s_(s) {}
    void writeInlineText(int row, int column, const QString& text, XlsxFormat format);
    lxw_worksheet* s_ = nullptr;
};

class XlsxWorkbook {
public:
    // How the sheets are filled. RowByRow: each sheet is written from its
    // first row down, a row at a time (a cell of an earlier row can no
    // longer be written), and each row goes straight to the file's working
    // copy: for large sheets, quick and small in memory. AnyOrder: cells in
    // any order, all kept in memory until save().
    enum class Filling { AnyOrder, RowByRow };

    // A new workbook that save() writes to path. Throws XlsxError when the
    // library cannot start one, or no new file can be made beside path.
    explicit XlsxWorkbook(const QString& path, Filling filling = Filling::AnyOrder);
    ~XlsxWorkbook(); // without save(): nothing is written
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Adds a sheet; an empty name gives "Sheet1", "Sheet2", ...
    XlsxSheet addSheet(const QString& name = QString());
    // A cell format with that number format ("@" is text).
    XlsxFormat numberFormat(const QString& code);

    // Writes the file. Throws XlsxError; then nothing is left beside the
    // destination and the destination is untouched. At most once. A write
    // the destination refused is told with its reason (the library's own
    // text goes to the log).
    void save();

private:
    QString path_;
    std::unique_ptr<WholeFileWriter> file_;
    lxw_workbook* wb_ = nullptr;
};

// The error of a text longer than a cell holds (over kMaxCellCharacters
// UTF-16 code units), as writeText throws it, with that description: the
// library's error number for it.
XlsxError textTooLongError(const QString& description);

// The value a spreadsheet makes of a text typed into a cell of general
// format, as far as plain decimal numbers go ("12", "-3.5", "007"): true
// with the number in value. Texts of more than 15 digits stay text, since a
// spreadsheet's number would lose their last digits.
bool plainDecimalNumber(const QString& text, double* value);

// The column width in characters that fits a text of that many characters,
// as a spreadsheet's fit to contents gives it (at most 255).
double fittedColumnWidth(int characters);

} // namespace lumadex
