#include "platform/XlsxWriter.h"

#include "platform/Logging.h"
#include "platform/WholeFile.h"
#include "platform/WorkbookReader.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumadex {

namespace {

[[noreturn]] void fail(lxw_error e, const QString& where = QString())
{
    QString text = QString::fromUtf8(lxw_strerror(e));
    if (!where.isEmpty())
        text = where + QStringLiteral(": ") + text;
    throw XlsxError(static_cast<int>(e), text);
}

void check(lxw_error e)
{
    if (e != LXW_NO_ERROR)
        fail(e);
}

lxw_row_t rowOf(int row)
{
    if (row < 0 || row >= LXW_ROW_MAX)
        fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    return static_cast<lxw_row_t>(row);
}

lxw_col_t columnOf(int column)
{
    if (column < 0 || column >= LXW_COL_MAX)
        fail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    return static_cast<lxw_col_t>(column);
}

// A control character other than tab and line feed, which the library
// writes as _xHHHH_ (XML cannot hold it, or would not keep a carriage
// return).
bool isEscapedControl(QChar c)
{
    return c.unicode() != 0 && c.unicode() < 0x20 && c != u'\t' && c != u'\n';
}

// A character of the text at i that XML cannot hold and the library would
// pass on as it stands: U+0000 (which would end the library's text), U+FFFE,
// U+FFFF and a surrogate not in a pair (which UTF-8 cannot hold either). It
// is written as _xHHHH_ here, its UTF-16 code as the format escapes it, and
// reads back as itself.
bool isEscapedHere(const QString& text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (u == 0 || u == 0xFFFE || u == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(u))
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(u))
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Who escapes the control characters of a text: the library, as it does
// for a text handed to worksheet_write_string, or the writer itself.
enum class Controls { ByTheLibrary, Here };

// Text for the library, so that the file reads back as the text itself. The
// library escapes control characters as _xHHHH_ (unless `controls` says
// they are escaped here); the characters it would write as they stand
// although XML cannot hold them are escaped here. Text that has the form of
// an escape would be decoded by a reader: the underscore that begins "_x"
// and four hex digits followed by "_", or by a character written escaped
// (whose escape begins with one), is written as the escape of an
// underscore, _x005F_.
QString escapedText(const QString& text, Controls controls = Controls::ByTheLibrary)
{
    const auto escapedAt = [&](qsizetype i) { return isEscapedControl(text[i]) || isEscapedHere(text, i); };
    const auto escapedHere = [&](qsizetype i) {
        return isEscapedHere(text, i) || (controls == Controls::Here && isEscapedControl(text[i]));
    };
    const auto beginsEscape = [&](qsizetype i) {
        if (i + 6 >= text.size() || text[i + 1] != u'x')
            return false;
        for (qsizetype k = i + 2; k < i + 6; ++k)
            if (!isHexDigit(text[k]))
                return false;
        return text[i + 6] == u'_' || escapedAt(i + 6);
    };
    qsizetype first = 0; // the first character written otherwise than it stands
    while (first < text.size() && !escapedHere(first) && !(text[first] == u'_' && beginsEscape(first)))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 7);
    for (qsizetype i = first; i < text.size(); ++i) {
        if (escapedHere(i))
            out += QLatin1String("_x") + QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, u'0')
                + QLatin1Char('_');
        else if (text[i] == u'_' && beginsEscape(i))
            out += QLatin1String("_x005F_");
        else
            out += text[i];
    }
    return out;
}

} // namespace

// ---- Sheet -------------------------------------------------------------------

void XlsxSheet::writeText(int row, int column, const QString& text, XlsxFormat format)
{
    if (text.size() > kMaxCellCharacters)
        throw textTooLongError(QString::fromUtf8(lxw_strerror(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)));
    const QByteArray utf8 = escapedText(text).toUtf8();
    // The library counts the characters it is handed, each escape made here
    // seven: 5,000 x U+FFFF would be 35,000. Such a text goes in as an
    // inline string, past the library's count.
    if (lxw_utf8_strlen(utf8.constData()) <= std::size_t(kMaxCellCharacters))
        check(worksheet_write_string(s_, rowOf(row), columnOf(column), utf8.constData(), format.f_));
    else
        writeInlineText(row, column, text, format);
}

// The library has no call that writes a text without counting it. The
// cell is made through it as a number, with its format, so that the
// library checks the place and keeps its rows; the cell then becomes an
// inline string, which the library writes as it writes one of its own
// (<is><t>, the XML's own characters escaped) in either filling, and
// frees with the cell. Every escape is made here, the control characters'
// too, as the library makes those only in worksheet_write_string.
void XlsxSheet::writeInlineText(int row, int column, const QString& text, XlsxFormat format)
{
    const QByteArray utf8 = escapedText(text, Controls::Here).toUtf8();
    const lxw_row_t r = rowOf(row);
    const lxw_col_t c = columnOf(column);
    check(worksheet_write_number(s_, r, c, 0, format.f_));
    lxw_cell* cell = s_->optimize ? s_->array[c] : lxw_worksheet_find_cell_in_row(lxw_worksheet_find_row(s_, r), c);
    if (!cell || cell->type != NUMBER_CELL || cell->row_num != r || cell->col_num != c)
        fail(LXW_ERROR_PARAMETER_VALIDATION, QStringLiteral("cell %1,%2 not made").arg(row).arg(column));
    char* copy = static_cast<char*>(std::malloc(std::size_t(utf8.size()) + 1));
    if (!copy)
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    std::memcpy(copy, utf8.constData(), std::size_t(utf8.size()) + 1);
    cell->type = INLINE_STRING_CELL;
    cell->u.string = copy;
}

void XlsxSheet::writeNumber(int row, int column, double value, XlsxFormat format)
{
    check(worksheet_write_number(s_, rowOf(row), columnOf(column), value, format.f_));
}

void XlsxSheet::setColumns(int first, int last, double width, XlsxFormat format)
{
    check(worksheet_set_column(s_, columnOf(first), columnOf(last), width, format.f_));
}

// ---- Workbook ----------------------------------------------------------------

XlsxWorkbook::XlsxWorkbook(const QString& path, Filling filling)
    : path_(path), file_(std::make_unique<WholeFileWriter>())
{
    // The new file is begun before any cell: a destination that takes no
    // file is told before the work.
    if (!file_->begin(path)) {
        qCWarning(lcFiles) << "workbook" << path << "cannot be begun:" << file_->systemReason();
        throw XlsxError(file_->errorCode(), file_->failureText(), XlsxError::Source::Destination);
    }
    lxw_workbook_options options = {};
    options.constant_memory = filling == Filling::RowByRow ? LXW_TRUE : LXW_FALSE;
    // The library opens the new file by a name of its own.
    wb_ = workbook_new_opt(file_->pathForWriting().constData(), &options);
    if (!wb_)
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (wb_)
        lxw_workbook_free(wb_);
}

XlsxSheet XlsxWorkbook::addSheet(const QString& name)
{
    if (!wb_)
        fail(LXW_ERROR_NULL_PARAMETER_IGNORED, QStringLiteral("workbook already saved"));
    const QByteArray utf8 = name.toUtf8();
    lxw_worksheet* s = workbook_add_worksheet(wb_, name.isEmpty() ? nullptr : utf8.constData());
    if (!s) {
        const lxw_error why = name.isEmpty() ? LXW_ERROR_MEMORY_MALLOC_FAILED
                                             : workbook_validate_sheet_name(wb_, utf8.constData());
        fail(why == LXW_NO_ERROR ? LXW_ERROR_MEMORY_MALLOC_FAILED : why, name);
    }
    return XlsxSheet(s);
}

XlsxFormat XlsxWorkbook::numberFormat(const QString& code)
{
    if (!wb_)
        fail(LXW_ERROR_NULL_PARAMETER_IGNORED, QStringLiteral("workbook already saved"));
    lxw_format* f = workbook_add_format(wb_);
    if (!f)
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    if (code == QLatin1String("@"))
        format_set_num_format_index(f, 49); // the spreadsheet's own text format
    else
        format_set_num_format(f, code.toUtf8().constData());
    return XlsxFormat(f);
}

void XlsxWorkbook::save()
{
    if (!wb_)
        fail(LXW_ERROR_NULL_PARAMETER_IGNORED, QStringLiteral("workbook already saved"));
    errno = 0;
    const lxw_error e = workbook_close(wb_); // writes and frees, success or not
    // The library leaves the errno of a refused opening or write of its
    // file (its ZIP_ERRNO) as the system set it.
    const int sysErr = errno;
    wb_ = nullptr;
    if (e != LXW_NO_ERROR) {
        qCWarning(lcFiles) << "workbook" << path_ << "not written:" << lxw_strerror(e)
                           << (sysErr != 0 ? std::strerror(sysErr) : "");
        if ((e == LXW_ERROR_ZIP_FILE_OPERATION || e == LXW_ERROR_CREATING_XLSX_FILE) && sysErr != 0) {
            file_->refuse(sysErr);
            file_->discard();
            throw XlsxError(sysErr, file_->failureText(), XlsxError::Source::Destination);
        }
        file_->discard();
        fail(e, QDir::toNativeSeparators(path_));
    }
    if (!file_->commit()) {
        qCWarning(lcFiles) << "workbook" << path_ << "not written:" << file_->systemReason();
        throw XlsxError(file_->errorCode(), file_->failureText(), XlsxError::Source::Destination);
    }
}

// ---- Values --------------------------------------------------------------------

XlsxError textTooLongError(const QString& description)
{
    return XlsxError(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, description);
}

bool plainDecimalNumber(const QString& text, double* value)
{
    int i = 0;
    const int n = text.size();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0 || digits > 15)
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok); // C locale: "." is the decimal point
    if (!ok)
        return false;
    if (value)
        *value = v;
    return true;
}

double fittedColumnWidth(int characters)
{
    if (characters <= 0)
        return 2.0;
    return std::min(255.0, characters * 1.1 + 1.0);
}

} // namespace lumadex
