/*
 * Reads the first worksheet of a workbook file and holds what the .xlsx and .xls readers share.
 * readFirstWorksheet reads up to eight leading bytes, workbookFormat tells the two formats apart
 * by them, and the matching reader does the reading. While they read, the readers call on the
 * helpers here: fault reasons in the operator's words, thrown as WorkbookError; cell names for
 * messages; number formats; and SheetRows, which collects cell texts within the reading's bounds.
 * A format is sorted once, by numberFormatOfCode or numberFormatOfBuiltIn, into plain, date, time
 * or elapsed, and then applied to each number by numberCellText, which falls back to
 * spreadsheetNumberText whenever the formatted text comes out empty.
 */
#include "platform/WorkbookReader.h"

#include "platform/WorkbookCells.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace lumadex {

namespace workbook {

namespace {

// The final return is reached only for a value outside the enumerators.
QString reasonOf(WorkbookFault fault)
{
    switch (fault) {
    case WorkbookFault::Unreadable: return QStringLiteral("file tidak dapat dibuka");
    case WorkbookFault::NotWorkbook: return QStringLiteral("file ini bukan file Excel (.xls atau .xlsx)");
    case WorkbookFault::Damaged: return QStringLiteral("file Excel rusak atau tidak lengkap");
    case WorkbookFault::Encrypted:
        return QStringLiteral("file Excel dilindungi kata sandi; buka di Excel, hapus kata sandinya, lalu simpan "
                              "kembali");
    case WorkbookFault::NoWorksheet: return QStringLiteral("file Excel tidak memiliki worksheet");
    case WorkbookFault::TooLarge:
        return QStringLiteral("isi file Excel lebih dari %1 MB setelah dibuka").arg(kMaxWorkbookBytes / 1000000);
    case WorkbookFault::CellTooLong:
        return QStringLiteral("sebuah sel berisi lebih dari %1 karakter").arg(kMaxCellCharacters);
    case WorkbookFault::Cancelled: return QStringLiteral("pembacaan dibatalkan");
    case WorkbookFault::Unsupported: return QStringLiteral("file Excel ini tidak dapat dibaca");
    }
    return QString();
}

} // namespace

// The detail always goes to the log beside the reason, but only an Unreadable fault also carries
// it in the thrown reason, as "file tidak dapat dibuka (<detail>)".
void fail(WorkbookFault fault, const QString& detail)
{
    if (!detail.isEmpty())
        qCInfo(lcWorkbook) << reasonOf(fault) << "-" << detail;
    QString reason = reasonOf(fault);
    if (fault == WorkbookFault::Unreadable && !detail.isEmpty())
        reason += QStringLiteral(" (") + detail + QLatin1Char(')');
    throw WorkbookError(fault, reason);
}

void failUnsupported(const QString& why, const QString& detail)
{
    // why and detail both reach the log; only why goes to the operator, followed by the advice to
    // save the file as .xlsx.
    qCInfo(lcWorkbook) << reasonOf(WorkbookFault::Unsupported) << "-" << why << "-" << detail;
    throw WorkbookError(WorkbookFault::Unsupported,
                        why + QStringLiteral("; buka file di Excel atau LibreOffice, simpan sebagai Excel Workbook "
                                             "(.xlsx), lalu pilih file .xlsx itu"));
}

void failCellTooLong(int row, int column)
{
    throw WorkbookError(WorkbookFault::CellTooLong, QStringLiteral("sel %1 berisi lebih dari %2 karakter")
                                                        .arg(cellName(row, column))
                                                        .arg(kMaxCellCharacters));
}

QString cellName(int row, int column)
{
    QString letters;
    // Bijective base 26 from a zero-based column: column 0 gives c=1, "A"; column 26 gives c=27,
    // first 'A' from (27-1)%26, then c=26/26=1, another 'A', so "AA"; with row 6 shown as 7, (6,
    // 1) is "B7".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

namespace {

bool isElapsedUnit(QChar c)
{
    const char16_t u = c.toLower().unicode();
    return u == u'h' || u == u'm' || u == u's';
}

// Whether the text inside a pair of brackets of a format code is an
// elapsed time's unit: [h], [hh], [mm], [ss] and the like.
bool isElapsedBracket(QStringView inside)
{
    // Every character must be the same letter, case ignored: "[hh]", "[MM]" and "[s]" count,
    // "[hm]" and "[Red]" do not.
    return !inside.isEmpty() && isElapsedUnit(inside[0])
        && std::all_of(inside.begin(), inside.end(), [&](QChar k) { return k.toLower() == inside[0].toLower(); });
}

NumberKind numberKindOfCode(const QString& code)
{
    // Only the first section is looked at; quoted text, escaped and padding characters, brackets
    // and "General" are stepped over, and the remaining letters set the flags.
    bool date = false;
    bool time = false;
    bool elapsed = false;
    bool month = false;
    const int n = code.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u'"') { // a literal text
            while (++i < n && code[i] != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') { // an escaped or padding character
            ++i;
        } else if (c == u'[') { // colour, condition, locale, or an elapsed time [h] [mm] [ss]
            const int end = code.indexOf(u']', i);
            // With no ']' after it, the rest of the code is taken as the bracket's inside and the
            // scan stops.
            if (isElapsedBracket(QStringView(code).mid(i + 1, end < 0 ? -1 : end - i - 1)))
                elapsed = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == u';') { // the first section decides
            break;
        } else if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            i += 6;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0
                   || code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            time = true;
            // The match guarantees code[i+1] exists: "A/P" steps two more, "AM/PM" four, the
            // loop's ++i taking the last.
            i += code[i + 1] == u'/' ? 2 : 4;
        } else {
            switch (c.toLower().unicode()) {
            case u'd':
            case u'y': date = true; break;
            case u'h':
            case u's': time = true; break;
            case u'm': month = true; break;
            default: break;
            }
        }
    }
    // A date letter wins over an elapsed bracket, which wins over time letters, so "[h]:mm" is
    // Elapsed but "d [h]" is Date.
    if (date)
        return NumberKind::Date;
    if (elapsed)
        return NumberKind::Elapsed;
    if (time)
        return NumberKind::Time; // "m" beside "h" or "s" is minutes
    // An m with no d, y, h or s beside it is a month: "mmmm" alone is Date.
    return month ? NumberKind::Date : NumberKind::Plain;
}

// A date serial number as text: dd/MM/yyyy, with " HH:mm:ss" when it has a
// time of day (Date), or HH:mm:ss (Time). "" for a serial outside the
// calendar.
QString serialDateText(double serial, bool date1904, NumberKind kind)
{
    // The calendar ends with 31/12/9999.
    if (!(serial >= 0) || serial >= (date1904 ? 2957004.0 : 2958466.0))
        return QString();
    // Rounding to whole seconds comes before days and time of day are split, so 0.99999999 rounds
    // to 86400 seconds and reads as day 1 at 00:00:00, never 23:59:60.
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const QString clock = QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
    if (kind == NumberKind::Time)
        return clock;
    QString day;
    // In the 1904 system day 0 is 01/01/1904. In the 1900 system days below 60 count from
    // 31/12/1899, so 1 is 01/01/1900; day 60 is the spreadsheet's 29 February; from 61 they count
    // from 30/12/1899, so 61 is 01/03/1900.
    if (date1904)
        day = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("dd/MM/yyyy"));
    else if (days == 60) // the spreadsheet's own 29 February 1900
        day = QStringLiteral("29/02/1900");
    else
        day = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("dd/MM/yyyy"));
    // A serial with no time of day shows the date alone.
    return seconds % 86400 ? day + QLatin1Char(' ') + clock : day;
}

// The first section of an elapsed time's format code, as parts: the units
// of time, bracketed ([h], [mm]) or not (mm, ss), each with at least as
// many digits as its letters; the fraction of a second its zeros ask for
// ("ss.00"); literal text, quoted or escaped, and separators as they stand;
// colours, conditions and fill left out, room for a character a blank.
NumberFormat elapsedFormat(const QString& code)
{
    NumberFormat f;
    f.kind = NumberKind::Elapsed;
    std::vector<ElapsedPart>& parts = f.elapsed;
    const auto unitOf = [](QChar c) -> qint64 {
        const char16_t u = c.toLower().unicode();
        return u == u'h' ? 3600 : u == u'm' ? 60 : 1;
    };
    const auto unit = [&](QChar letter, int digits) {
        ElapsedPart p;
        p.kind = ElapsedPart::Unit;
        p.seconds = unitOf(letter);
        p.digits = digits;
        parts.push_back(p);
    };
    // Adjacent literal pieces merge into one Text part, so ":" after a quoted text joins it.
    const auto literal = [&](QStringView text) {
        if (parts.empty() || parts.back().kind != ElapsedPart::Text)
            parts.emplace_back();
        parts.back().text += text;
    };
    const int n = code.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u';') {
            break;
        } else if (c == u'"') {
            const int end = code.indexOf(u'"', i + 1);
            literal(QStringView(code).mid(i + 1, end < 0 ? n - i - 1 : end - i - 1));
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\') {
            if (++i < n)
                literal(QStringView(code).mid(i, 1));
        } else if (c == u'_') {
            // "_x" keeps room for x: one blank stands for it and x itself is skipped.
            ++i;
            literal(u" ");
        } else if (c == u'*') {
            // A fill "*x" shows nothing; its character is skipped.
            ++i;
        } else if (c == u'[') {
            const int end = code.indexOf(u']', i);
            const QStringView inside = QStringView(code).mid(i + 1, end < 0 ? n - i - 1 : end - i - 1);
            // A bracketed unit gets at least as many digits as its letters: "[hh]" of 5 hours is
            // "05".
            if (isElapsedBracket(inside))
                unit(inside[0], int(inside.size()));
            if (end < 0)
                break;
            i = end;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0
                   || code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const int length = code[i + 1] == u'/' ? 3 : 5;
            literal(QStringView(code).mid(i, length));
            i += length - 1;
        } else if (isElapsedUnit(c)) {
            // A run of one letter, case ignored, is one unit; m is always minutes here, never a
            // month.
            int run = 1;
            while (i + run < n && code[i + run].toLower() == c.toLower())
                ++run;
            unit(c, run);
            i += run - 1;
        } else if (c == u'.' && i + 1 < n && code[i + 1] == u'0' && !parts.empty()
                   && parts.back().kind == ElapsedPart::Unit && parts.back().seconds == 1) {
            ElapsedPart p;
            p.kind = ElapsedPart::Fraction;
            while (i + 1 < n && code[i + 1] == u'0') {
                ++i;
                ++p.digits;
            }
            // "ss.0000" keeps three digits.
            p.digits = std::min(p.digits, 3); // a spreadsheet shows milliseconds at most
            f.fractionDigits = std::max(f.fractionDigits, p.digits);
            parts.push_back(p);
        } else {
            literal(QStringView(&c, 1));
        }
    }
    // Each unit's modulo is the next larger unit shown over its own length: in "[h]:mm:ss" h finds
    // none and counts the whole time, mm gets 3600/60=60 and ss 60/1=60; in "h:ss" ss gets 3600.
    for (ElapsedPart& p : parts) {
        if (p.kind != ElapsedPart::Unit)
            continue;
        qint64 larger = 0;
        for (const ElapsedPart& q : parts)
            if (q.kind == ElapsedPart::Unit && q.seconds > p.seconds && (larger == 0 || q.seconds < larger))
                larger = q.seconds;
        p.modulo = larger / p.seconds;
    }
    return f;
}

// An elapsed time (days) as its format shows it: the largest unit counts
// the whole time ([h] of 1.5 days is 36), each smaller one what is left
// over below the next larger unit shown; rounded to the smallest part the
// format can show, the second or its fraction, and a negative time carries
// a minus. "" for a time of more days than the calendar has.
QString elapsedTimeText(double days, const NumberFormat& f)
{
    if (!(std::abs(days) < 2958466.0))
        return QString();
    qint64 scale = 1;
    for (int k = 0; k < f.fractionDigits; ++k)
        scale *= 10;
    // The time is rounded once at the finest digit shown: 1.5 days with no fraction is 129600
    // seconds, giving [h] 36, mm 129600/60%60=0, ss 0, "36:00:00"; with "ss.00" the scale is 100
    // and total counts hundredths.
    const qint64 total = std::llround(std::abs(days) * 86400.0 * double(scale));
    const qint64 seconds = total / scale;
    // The minus goes only on a nonzero rounded total, so a time that rounds to zero shows none.
    QString text = total != 0 && days < 0 ? QStringLiteral("-") : QString();
    for (const ElapsedPart& p : f.elapsed) {
        switch (p.kind) {
        case ElapsedPart::Text: text += p.text; break;
        case ElapsedPart::Unit: {
            qint64 value = seconds / p.seconds;
            if (p.modulo != 0)
                value %= p.modulo;
            // Padding never cuts: 123 hours in [hh] shows "123".
            text += QString::number(value).rightJustified(p.digits, u'0');
            break;
        }
        case ElapsedPart::Fraction: {
            qint64 fraction = total % scale;
            // A fraction with fewer digits than the widest drops the low ones: with three in all,
            // 0.456 s gives total%scale 456, and a one-digit part shows 4.
            for (int k = p.digits; k < f.fractionDigits; ++k)
                fraction /= 10;
            text += QLatin1Char('.') + QString::number(fraction).rightJustified(p.digits, u'0');
            break;
        }
        }
    }
    return text;
}

} // namespace

const NumberFormat& numberFormatOfBuiltIn(int id)
{
    // Built once and returned by reference, so a caller may keep the reference; an id not listed
    // here is plain.
    static const NumberFormat plain;
    static const NumberFormat date{NumberKind::Date, {}, 0};
    static const NumberFormat time{NumberKind::Time, {}, 0};
    static const NumberFormat elapsed = elapsedFormat(QStringLiteral("[h]:mm:ss"));
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36)
        || (id >= 50 && id <= 58))
        return date;
    if (id == 46)
        return elapsed;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || id == 45 || id == 47)
        return time;
    return plain;
}

NumberFormat numberFormatOfCode(const QString& code)
{
    const NumberKind kind = numberKindOfCode(code);
    // Only an elapsed format needs its parts; the other kinds carry their kind alone.
    if (kind == NumberKind::Elapsed)
        return elapsedFormat(code);
    NumberFormat f;
    f.kind = kind;
    return f;
}

QString numberCellText(double value, bool date1904, const NumberFormat& format)
{
    QString text;
    if (format.kind == NumberKind::Elapsed)
        text = elapsedTimeText(value, format);
    else if (format.kind != NumberKind::Plain)
        text = serialDateText(value, date1904, format.kind);
    // An empty text, from a plain format or a value out of range, falls back to the number itself.
    return text.isEmpty() ? spreadsheetNumberText(value) : text;
}

void SheetRows::set(int row, int column, const QString& text)
{
    // A cell outside the bounds is dropped silently; a text too long throws before anything is
    // stored.
    if (!wantsRow(row) || !wantsColumn(column))
        return;
    if (text.size() > kMaxCellCharacters)
        failCellTooLong(row, column);
    // An empty text never adds rows or cells; it only clears a cell that is already there.
    if (text.isEmpty()) { // a cell given an empty value after another keeps the empty one
        if (std::size_t(row) < rows_.size() && column < rows_[std::size_t(row)].size())
            rows_[std::size_t(row)][column].clear();
        return;
    }
    // Rows and cells grow with empty texts up to the one set: setting (2, 3) on an empty sheet
    // gives three rows, the last of four cells.
    if (rows_.size() <= std::size_t(row))
        rows_.resize(std::size_t(row) + 1);
    QStringList& cells = rows_[std::size_t(row)];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

std::vector<QStringList> SheetRows::take()
{
    // A last row whose values were all emptied again holds none.
    while (!rows_.empty()
           && std::all_of(rows_.back().cbegin(), rows_.back().cend(), [](const QString& t) { return t.isEmpty(); }))
        rows_.pop_back();
    // The rows are moved out and rows_ is left empty.
    std::vector<QStringList> rows = std::move(rows_);
    rows_.clear();
    return rows;
}

} // namespace workbook

WorkbookFormat workbookFormat(const QByteArray& first)
{
    if (first.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return WorkbookFormat::Xlsx;
    if (first.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return WorkbookFormat::Xls;
    return WorkbookFormat::Unknown;
}

std::vector<QStringList> readFirstWorksheet(const QString& path, const SheetReading& reading)
{
    // The file is opened only for its first bytes and closed at the end of the block, before the
    // reader opens it again by path; a shorter file yields fewer bytes.
    QByteArray first;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            workbook::fail(WorkbookFault::Unreadable, file.errorString());
        first = file.read(8);
    }
    switch (workbookFormat(first)) {
    case WorkbookFormat::Xlsx: return workbook::readXlsx(path, reading);
    case WorkbookFormat::Xls: return workbook::readXls(path, reading);
    case WorkbookFormat::Unknown: break;
    }
    // fail never returns, so nothing follows; the log shows the first bytes in hex.
    workbook::fail(WorkbookFault::NotWorkbook, QStringLiteral("first bytes %1 of %2")
                                                   .arg(QString::fromLatin1(first.toHex(' ')), path));
}

QString spreadsheetNumberText(double value)
{
    // -0 compares equal to 0, so both give "0".
    if (value == 0)
        return QStringLiteral("0"); // also -0
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("#NUM!");
    // Fifteen significant digits; 'g' turns very large or small values to an exponent, and its 'e'
    // is made 'E': 1e20 gives "1E+20".
    QString text = QString::number(value, 'g', 15);
    const int e = text.indexOf(u'e');
    if (e >= 0)
        text[e] = u'E';
    return text;
}

} // namespace lumadex
