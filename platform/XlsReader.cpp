// The .xls reader (Excel 97-2003): libfreexl reads the cells of the first
// worksheet, its shared strings and its dates. libfreexl passes over the
// cached values of formulas and over truth values, so the workbook stream
// is also walked here, record by record, for those cells alone (FORMULA with
// its STRING, BOOLERR), with the formats (FORMAT, XF) that tell a date.
//
// libfreexl trusts the file: sizes, counts and string lengths are taken as
// they stand and read from its buffers without a bound. So every file is
// walked here in full before libfreexl opens it, and a file the walk finds
// damaged never reaches libfreexl:
// - the compound document: header, FAT, DIFAT, directory and the workbook
//   stream's sector chain, each chain bounded, free of loops and exactly as
//   long as its stream;
// - every record of the workbook stream, as libfreexl reads it (from the
//   first record to the end, or to an empty record of type 0): no record
//   runs past the stream, and every field libfreexl reads from a record
//   lies within it (sheet names, formats, labels, the shared strings with
//   their continuations); sheet sizes within a sheet's bounds; no more cell
//   formats than libfreexl holds; dates within the calendar.
// Every loop of the walk consumes a record or a sector, so it ends with the
// stream.

#include "platform/WorkbookCells.h"

#include <freexl.h>

#include <QDate>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <optional>

namespace lumadex::workbook {

namespace {

quint16 u16(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

[[noreturn]] void damaged(const char* what)
{
    fail(WorkbookFault::Damaged, QLatin1String(what));
}

// ---- The compound document --------------------------------------------------------

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr qint64 kMiniStreamCutoff = 4096;

struct DirectoryEntry {
    QString name; // up to its first NUL
    int type = 0; // 0 unused, 1 storage, 2 stream, 5 root
    quint32 start = 0;
    quint64 size = 0;
    bool inFirstSector = false; // within the directory's first sector
};

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& bytes)
        : bytes_(bytes)
    {
        if (bytes_.size() < 512 || workbookFormat(bytes_.left(8)) != WorkbookFormat::Xls)
            bad("no header");
        if (u16(bytes_, 28) != 0xFFFE)
            bad("byte order");
        // Sizes are given as exponents of two; each is checked before it
        // is used.
        const quint16 shift = u16(bytes_, 30);
        if (shift != 9 && shift != 12)
            bad("sector size");
        sector_ = shift == 9 ? 512 : 4096;
        if (u16(bytes_, 32) != 6)
            bad("mini sector size");
        if (u32(bytes_, 56) != kMiniStreamCutoff)
            bad("mini stream cutoff");
        miniFatSectors_ = u32(bytes_, 64);
        const qint64 whole = bytes_.size() / sector_; // the header fills the first
        sectors_ = whole > 1 ? quint32(whole - 1) : 0;
        const int perSector = sector_ / 4;

        // The FAT's own sectors: the first 109 in the header, the rest in
        // the DIFAT chain; every entry past the count is free.
        const quint32 fatCount = u32(bytes_, 44);
        if (fatCount > sectors_ / quint32(perSector) + 2)
            bad("FAT larger than the file");
        QVector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(bytes_, 76 + 4 * i);
            if (quint32(i) < fatCount)
                fatSectors << s;
            else if (s != kFreeSector)
                bad("FAT sector past the count");
        }
        const quint32 difatCount = u32(bytes_, 72);
        std::vector<bool> seen(sectors_);
        quint32 difat = u32(bytes_, 68);
        for (quint32 n = 0; n < difatCount; ++n) {
            const qint64 at = offsetOf(difat);
            if (seen[difat])
                bad("DIFAT chain loops");
            seen[difat] = true;
            for (int i = 0; i < perSector - 1; ++i) {
                const quint32 s = u32(bytes_, at + 4 * i);
                if (quint32(fatSectors.size()) < fatCount)
                    fatSectors << s;
                else if (s != kFreeSector)
                    bad("DIFAT entry past the count");
            }
            difat = u32(bytes_, at + sector_ - 4);
        }
        if (quint32(fatSectors.size()) < fatCount)
            bad("DIFAT shorter than the FAT");
        // Entries for sectors past the end of the file are not kept: a chain
        // that reaches one is broken.
        for (const quint32 s : fatSectors) {
            const qint64 at = offsetOf(s);
            for (int i = 0; i < perSector && quint32(fat_.size()) < sectors_; ++i)
                fat_ << u32(bytes_, at + 4 * i);
        }

        const QByteArray directory = chain(u32(bytes_, 48));
        for (qint64 at = 0; at + 128 <= directory.size(); at += 128) {
            DirectoryEntry e;
            const int nameBytes = u16(directory, at + 64);
            if (nameBytes > 64 || nameBytes % 2)
                bad("directory entry name size");
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + at), nameBytes / 2);
            const int nul = e.name.indexOf(QChar(0));
            if (nul >= 0)
                e.name.truncate(nul);
            e.type = quint8(directory[at + 66]);
            if (e.type != 0 && e.type != 1 && e.type != 2 && e.type != 5)
                bad("directory entry type");
            e.start = u32(directory, at + 116);
            e.size = qFromLittleEndian<quint64>(directory.constData() + at + 120);
            if (sector_ == 512)
                e.size &= 0xFFFFFFFFu;
            e.inFirstSector = at < sector_;
            entries_ << e;
        }
        if (entries_.isEmpty() || entries_.first().type != 5)
            bad("no root entry");
    }

    bool has(const QString& name) const
    {
        for (const DirectoryEntry& e : entries_)
            if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // The workbook stream as libfreexl finds it: the first entry of the
    // directory's first sector named "Workbook" (or "Book", Excel 5).
    std::optional<DirectoryEntry> workbook() const
    {
        for (const DirectoryEntry& e : entries_) {
            if (!e.inFirstSector)
                break;
            if (e.name == QLatin1String("Workbook") || e.name == QLatin1String("Book"))
                return e;
        }
        return std::nullopt;
    }

    // The bytes of the workbook stream, read where libfreexl reads them.
    QByteArray stream(const DirectoryEntry& e) const
    {
        if (e.type != 2)
            bad("workbook entry is not a stream");
        if (e.size > quint64(bytes_.size()))
            bad("stream larger than the file");
        const qint64 size = qint64(e.size);
        if (miniFatSectors_ > 0 && size <= kMiniStreamCutoff)
            return miniStream(e);
        QByteArray data = chain(e.start);
        const qint64 needed = (size + sector_ - 1) / sector_ * sector_;
        if (data.size() < needed)
            bad("stream cut short");
        if (data.size() > needed)
            bad("sector chain longer than its stream");
        data.truncate(qsizetype(size));
        return data;
    }

private:
    [[noreturn]] static void bad(const char* what)
    {
        fail(WorkbookFault::Damaged, QStringLiteral("compound document: ") + QLatin1String(what));
    }
    qint64 offsetOf(quint32 sector) const
    {
        if (sector >= sectors_)
            bad("sector outside the file");
        return (qint64(sector) + 1) * sector_;
    }
    // A small workbook stream in the mini stream. libfreexl reads it from
    // the start of the mini stream on, so it must lie there, its mini
    // sectors first and in order.
    QByteArray miniStream(const DirectoryEntry& e) const
    {
        const qint64 size = qint64(e.size);
        if (size == kMiniStreamCutoff) // a stream of this size lies in the FAT's sectors
            bad("workbook stream of the mini stream cutoff's size");
        const DirectoryEntry& root = entries_.first();
        if (root.name != QLatin1String("Root Entry"))
            bad("root entry without its name");
        for (int i = 1; i < entries_.size() && entries_[i].inFirstSector; ++i)
            if (entries_[i].name == QLatin1String("Root Entry"))
                bad("a second root entry");
        if (root.size > quint64(bytes_.size()) || qint64(root.size) < size)
            bad("mini stream size");
        const QByteArray container = chain(root.start);
        if (container.size() != (qint64(root.size) + sector_ - 1) / sector_ * sector_)
            bad("mini stream chain of another length");
        const QByteArray miniFat = chain(u32(bytes_, 60));
        if (miniFat.size() / sector_ != qint64(miniFatSectors_))
            bad("mini FAT of another length");
        const quint32 count = quint32((size + 63) / 64);
        if (e.start != 0 || qint64(count) * 4 > miniFat.size())
            bad("workbook stream not at the start of the mini stream");
        for (quint32 i = 0; i < count; ++i)
            if (u32(miniFat, 4 * qint64(i)) != (i + 1 < count ? i + 1 : kEndOfChain))
                bad("workbook stream not in order in the mini stream");
        return container.left(qsizetype(size));
    }

    // The sectors of a chain, each at most once.
    QByteArray chain(quint32 start) const
    {
        QByteArray out;
        std::vector<bool> seen(std::size_t(fat_.size()));
        for (quint32 s = start; s != kEndOfChain; s = fat_[int(s)]) {
            if (s >= quint32(fat_.size()))
                bad("broken sector chain");
            if (seen[s])
                bad("sector chain loops");
            seen[s] = true;
            out.append(bytes_.constData() + offsetOf(s), sector_);
        }
        return out;
    }

    const QByteArray& bytes_;
    int sector_ = 512;
    quint32 sectors_ = 0;
    quint32 miniFatSectors_ = 0;
    QVector<quint32> fat_;
    QVector<DirectoryEntry> entries_;
};

// ---- The workbook stream ------------------------------------------------------

enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecDimensions = 0x0200,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

// The longest record data a BIFF8 stream holds.
constexpr int kMaxRecordBytes = 8224;

struct Record {
    quint16 type = 0;
    qint64 at = 0; // offset of its header in the stream
    QByteArray data;
};

class Records {
public:
    explicit Records(const QByteArray& stream) : s_(stream) {}
    // The next record; false at the end of the stream: fewer than four
    // bytes left, or the empty record of type 0 with which a stream padded
    // with zeros ends (libfreexl stops there too). A record longer than a
    // record can be, or running past the end of the stream, is damage.
    bool next(Record& r)
    {
        if (at_ + 4 > s_.size())
            return false;
        const quint16 type = u16(s_, at_);
        const quint16 length = u16(s_, at_ + 2);
        if (type == 0 && length == 0)
            return false;
        if (length > kMaxRecordBytes)
            damaged("record longer than 8224 bytes");
        if (at_ + 4 + length > s_.size())
            damaged("record runs past the end of the workbook stream");
        r.type = type;
        r.at = at_;
        r.data = s_.mid(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    // The type of the record that follows, 0 at the end.
    quint16 peek() const { return at_ + 4 <= s_.size() ? u16(s_, at_) : 0; }
    // The part of the stream read, 0 to 1.
    double done() const { return s_.isEmpty() ? 1.0 : double(at_) / double(s_.size()); }

private:
    const QByteArray& s_;
    qint64 at_ = 0;
};

// An XLUnicodeString (cch, flags, characters) starting at `at`, its
// characters possibly going on in CONTINUE records, each with a new flags
// byte. cchBytes is 2 for a 16-bit count, 1 for an 8-bit one.
QString unicodeString(const QByteArray& data, int at, int cchBytes, Records* more = nullptr)
{
    if (at + cchBytes + 1 > data.size())
        return QString();
    int left = cchBytes == 2 ? u16(data, at) : quint8(data[at]);
    QByteArray part = data.mid(at + cchBytes);
    QString text;
    for (;;) {
        const bool wide = quint8(part[0]) & 1;
        const int available = int((part.size() - 1) / (wide ? 2 : 1));
        const int take = std::min(left, available);
        if (wide)
            text += QString::fromUtf16(reinterpret_cast<const char16_t*>(part.constData() + 1), take);
        else
            text += QString::fromLatin1(part.constData() + 1, take);
        left -= take;
        if (left <= 0 || !more || more->peek() != RecContinue)
            return text;
        Record r;
        if (!more->next(r) || r.data.isEmpty())
            return text;
        part = r.data;
    }
}

// The bytes before the characters of a string whose flags byte is
// `flags`: the flags byte, and the run count and phonetic size it
// announces.
int stringHeaderBytes(quint8 flags)
{
    return 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
}

// The shared strings (SST and its CONTINUE records) followed as libfreexl
// reads them: every string header and every string's characters must lie
// within the record that libfreexl takes them from.
class SharedStrings {
public:
    void read(const Record& r)
    {
        const QByteArray& d = r.data;
        const qint64 size = d.size();
        qint64 p = 0;
        if (!started_) {
            started_ = true;
            if (size < 8)
                damaged("SST record too short");
            count_ = u32(d, 4);
            if (count_ > 1024 * 1024)
                fail(WorkbookFault::TooLarge, QStringLiteral("%1 shared strings").arg(count_));
            p = 8;
        } else if (length_ > 0) { // the rest of a string begun in the record before
            if (size < 1)
                damaged("empty CONTINUE record in the shared strings");
            const bool wide = quint8(d[0]) & 1;
            p = 1 + qint64(length_ - done_) * (wide ? 2 : 1);
            if (p > size)
                damaged("shared string runs past its CONTINUE record");
            p += skip_;
            skip_ = p >= size ? p - size : 0; // lost by libfreexl: kept apart from the next skip
            nextSkip_ = 0;
            length_ = 0;
            done_ = 0;
            ++index_;
        }
        for (; index_ < count_; ++index_) {
            if (p >= size)
                return;
            p += nextSkip_;
            if (p + 3 > size)
                damaged("shared string header outside its record");
            const quint32 length = u16(d, p);
            const quint8 flags = quint8(d[p + 2]);
            // libfreexl reads half of the phonetic size and makes up the rest.
            if (flags & 0x04)
                damaged("shared string with phonetic text");
            p += 2 + stringHeaderBytes(flags);
            if (p > size)
                damaged("shared string header outside its record");
            skip_ = (flags & 0x08) ? qint64(u16(d, p - 2)) * 4 : 0;
            nextSkip_ = 0;
            const bool wide = flags & 1;
            const qint64 required = qint64(length) * (wide ? 2 : 1);
            const qint64 available = size - p;
            if (required > available) { // goes on in the next CONTINUE record
                length_ = length;
                done_ = quint32(wide ? available / 2 : available);
                return;
            }
            if (length == 0)
                damaged("empty shared string");
            p += required + skip_;
            nextSkip_ = p >= size ? p - size : 0;
            skip_ = 0;
        }
    }

private:
    bool started_ = false;
    quint32 count_ = 0;
    quint32 index_ = 0;
    quint32 length_ = 0; // of the string begun and not finished, else 0
    quint32 done_ = 0;   // its characters read
    qint64 skip_ = 0;
    qint64 nextSkip_ = 0;
};

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
    }
}

struct StreamCells {
    QString firstSheet; // name of the first worksheet
    bool encrypted = false;
    QHash<quint64, QString> texts; // by row << 16 | column: cached formula values and truth values
};

quint64 key(int row, int column)
{
    return (quint64(row) << 16) | quint64(column);
}

// What libfreexl holds: cell formats, cells of every sheet, days counted
// one by one for every date.
constexpr int kMaxCellFormats = 8192;
constexpr qint64 kMaxSheetRows = 65536;
constexpr qint64 kMaxSheetColumns = 256;
constexpr qint64 kMaxCellBytes = 16; // libfreexl's cell
constexpr double kLastSerialDay = 2958465; // 31/12/9999
constexpr double kMaxDateDays = 2e9;

// What libfreexl takes a format code for, by the letters it holds: a date
// (with or without a time of day), a time, or neither.
NumberKind libraryKindOfCode(const QByteArray& code)
{
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    for (const char c : code) {
        switch (c) {
        case 'y': case 'Y': ++y; break;
        case 'm': case 'M': ++m; break;
        case 'd': case 'D': ++d; break;
        case 'h': case 'H': ++h; break;
        case 's': case 'S': ++s; break;
        default: break;
        }
    }
    if ((y && m) || (m && d))
        return NumberKind::Date;
    return (h && m) || (m && s) ? NumberKind::Time : NumberKind::Plain;
}

// What libfreexl takes a format for: the built-in dates and times, or a
// format code of the workbook (`codes`).
NumberKind libraryKindOfFormat(int id, const QHash<int, NumberKind>& codes)
{
    if ((id >= 14 && id <= 17) || id == 22)
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberKind::Time;
    return codes.value(id, NumberKind::Plain);
}

// The value of an RK number.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

class StreamWalk {
public:
    StreamWalk(const QByteArray& stream, const SheetRows& rows, const SheetReading& reading)
        : records_(stream), rows_(rows), reading_(reading) {}

    StreamCells run()
    {
        Record r;
        if (!records_.next(r) || r.type != RecBof)
            damaged("workbook stream without BOF");
        biff8_ = !(r.data.size() >= 2 && u16(r.data, 0) == 0x0500);
        checkLength(r, 4);
        for (qint64 n = 1; records_.next(r); ++n) {
            if (n % 4096 == 0 && reading_.progress && !reading_.progress(0.5 * records_.done()))
                fail(WorkbookFault::Cancelled);
            if (!dispatch(r) || out_.encrypted)
                break;
        }
        endOfSubstream();
        if (!out_.encrypted)
            checkSheetSizes();
        return std::move(out_);
    }

private:
    // One record of the stream in its turn; false when the walk ends.
    bool dispatch(const Record& r)
    {
        if (r.type == RecContinue) { // goes on with the record before it
            if (lastType_ == RecSst)
                strings_.read(r);
            return true;
        }
        lastType_ = r.type;
        return record(r);
    }

    // One record; false when the walk ends.
    bool record(const Record& r)
    {
        const QByteArray& d = r.data;
        switch (r.type) {
        case RecBof:
            checkLength(r, 4);
            if (afterEof_) { // a sheet's substream begins
                afterEof_ = false;
                inFirstSheet_ = firstSheetAt_ >= 0 && r.at == firstSheetAt_;
                hasDimensions_ = false;
                for (const std::size_t at : cellsSeen_)
                    cellSeen_[at] = false;
                cellsSeen_.clear();
                activeSheet_ = -1;
                for (std::size_t i = 0; i < sheets_.size() && activeSheet_ < 0; ++i)
                    if (sheets_[i].at == r.at)
                        activeSheet_ = int(i);
            }
            break;
        case RecEof:
            endOfSubstream();
            afterEof_ = true;
            inFirstSheet_ = false;
            hasDimensions_ = false;
            break;
        case RecFilePass: out_.encrypted = true; return false;
        case RecDateMode:
            checkLength(r, 2);
            date1904_ = u16(d, 0) == 1;
            break;
        case RecCodePage: checkLength(r, 2); break;
        case RecSst: strings_.read(r); break;
        case RecBoundSheet: boundSheet(r); break;
        case RecFormat: format(r); break;
        case RecXf:
            checkLength(r, 4);
            if (++xfCount_ > kMaxCellFormats)
                damaged("more cell formats than a workbook holds");
            xfFormats_.push_back(u16(d, 2));
            break;
        case RecDimensions: dimensions(r); break;
        case RecNumber:
            checkLength(r, 14);
            cell(r);
            dateCell(u16(d, 4), qFromLittleEndian<double>(d.constData() + 6));
            break;
        case RecRk:
            checkLength(r, 10);
            cell(r);
            dateCell(u16(d, 4), rkValue(u32(d, 6)));
            break;
        case RecMulRk:
            checkLength(r, 4);
            cell(r);
            for (qint64 at = 4, column = u16(d, 2); at + 6 < d.size(); at += 6, ++column) {
                if (at > 4)
                    once(u16(d, 0), column);
                dateCell(u16(d, at), rkValue(u32(d, at + 2)));
            }
            break;
        case RecLabelSst: checkLength(r, 10); cell(r); break;
        case RecLabel: label(r); break;
        case RecBoolErr:
            checkLength(r, 8);
            cell(r);
            if (inFirstSheet_ && wanted(u16(d, 0), u16(d, 2)))
                out_.texts.insert(key(u16(d, 0), u16(d, 2)), d[7] ? errorText(quint8(d[6]))
                                                          : d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case RecFormula:
            if (inFirstSheet_ && d.size() >= 14)
                formula(r);
            break;
        default: break;
        }
        return true;
    }

    static void checkLength(const Record& r, int least)
    {
        if (r.data.size() < least)
            damaged("record shorter than its fields");
    }

    // A string of `length` characters whose flags byte is at `at`, as
    // libfreexl reads it: header and characters within the record.
    static void checkString(const Record& r, qint64 at, qint64 length)
    {
        if (at + 1 > r.data.size())
            damaged("string outside its record");
        const quint8 flags = quint8(r.data[at]);
        if (at + stringHeaderBytes(flags) + length * ((flags & 1) ? 2 : 1) > r.data.size())
            damaged("string runs past its record");
    }

    void boundSheet(const Record& r)
    {
        const QByteArray& d = r.data;
        checkLength(r, 7);
        const int length = quint8(d[6]);
        if (length == 0)
            damaged("sheet without a name");
        if (biff8_) {
            checkLength(r, 8);
            if (8 + qint64(length) * (d[7] ? 2 : 1) > d.size())
                damaged("sheet name runs past its record");
        } else if (7 + length > d.size()) {
            damaged("sheet name runs past its record");
        }
        sheets_.push_back({u32(d, 0), false});
        if (firstSheetAt_ < 0 && quint8(d[5]) == 0) { // the first worksheet
            firstSheetAt_ = u32(d, 0);
            if (biff8_)
                out_.firstSheet = unicodeString(d, 6, 1);
        }
    }

    void format(const Record& r)
    {
        const QByteArray& d = r.data;
        if (biff8_) {
            checkLength(r, 5);
            checkString(r, 4, u16(d, 2));
            const QString code = unicodeString(d, 2, 2);
            libraryKinds_.insert(u16(d, 0), libraryKindOfCode(code.toUtf8()));
            formatKinds_.insert(u16(d, 0), numberKindOfCode(code));
        } else {
            checkLength(r, 4);
            const int length = quint8(d[3]); // libfreexl takes its length from here
            if (3 + length > d.size())
                damaged("format runs past its record");
            libraryKinds_.insert(u16(d, 0), libraryKindOfCode(d.mid(3, length)));
        }
    }

    void label(const Record& r)
    {
        const QByteArray& d = r.data;
        checkLength(r, 8);
        cell(r);
        const quint16 length = u16(d, 6);
        if (biff8_)
            checkString(r, 8, length);
        else if (8 + qint64(length) > d.size())
            damaged("label runs past its record");
    }

    void dimensions(const Record& r)
    {
        const QByteArray& d = r.data;
        if (hasDimensions_) // libfreexl would lose the cells of the first
            damaged("a second DIMENSIONS record in a sheet");
        qint64 rows = 0;
        qint64 columns = 0;
        if (biff8_) {
            checkLength(r, 12);
            rows = u32(d, 4);
            columns = u16(d, 10);
            if (rows > kMaxSheetRows || columns > kMaxSheetColumns || u32(d, 0) > u32(d, 4) || u16(d, 8) > u16(d, 10))
                damaged("sheet size past a sheet's bounds");
        } else {
            checkLength(r, 8);
            rows = u16(d, 2);
            columns = u16(d, 6);
            if (columns > kMaxSheetColumns)
                damaged("sheet size past a sheet's bounds");
        }
        hasDimensions_ = true;
        dimensionRows_ = rows;
        dimensionColumns_ = columns;
        if (activeSheet_ >= 0)
            sheets_[std::size_t(activeSheet_)].sized = true;
        countCells(rows * columns);
    }

    // A cell record: libfreexl sizes a sheet without dimensions by its
    // cells, which therefore stay within a sheet's columns.
    void cell(const Record& r)
    {
        const qint64 row = u16(r.data, 0), column = u16(r.data, 2);
        once(row, column);
        if (hasDimensions_)
            return;
        if (column >= kMaxSheetColumns)
            damaged("cell past a sheet's last column");
        undeclaredRows_ = std::max(undeclaredRows_, row + 1);
        undeclaredColumns_ = std::max(undeclaredColumns_, column + 1);
    }

    void countCells(qint64 cells)
    {
        cellBytes_ += cells * kMaxCellBytes;
        if (cellBytes_ > kMaxWorkbookBytes)
            fail(WorkbookFault::TooLarge, QStringLiteral("sheets of %1 bytes of cells").arg(cellBytes_));
    }

    // A cell given a value: within the sheet's dimensions (libfreexl fails
    // on another, and loses its text's memory), and only once (libfreexl
    // would lose the first value's memory).
    void once(qint64 row, qint64 column)
    {
        if (activeSheet_ < 0)
            damaged("cell outside any sheet");
        if (hasDimensions_ && (row >= dimensionRows_ || column >= dimensionColumns_))
            damaged("cell outside the sheet's dimensions");
        if (row >= kMaxSheetRows || column >= kMaxSheetColumns)
            return; // refused by libfreexl
        const std::size_t at = std::size_t(row * kMaxSheetColumns + column);
        if (cellSeen_.empty())
            cellSeen_.resize(std::size_t(kMaxSheetRows * kMaxSheetColumns));
        if (cellSeen_[at])
            damaged("two values for one cell");
        cellSeen_[at] = true;
        cellsSeen_.push_back(at);
    }

    // libfreexl sizes a sheet without a DIMENSIONS record after reading
    // the stream, but makes the cells of the sheet it read last instead:
    // another sheet would lose its cells, or none be there to make. Such a
    // sheet can only be the sheet read last.
    void checkSheetSizes() const
    {
        for (std::size_t i = 0; i < sheets_.size(); ++i)
            if (!sheets_[i].sized && int(i) != activeSheet_)
                damaged("a sheet without its substream or dimensions");
    }

    // A substream without dimensions is as large as its cells.
    void endOfSubstream()
    {
        if (!hasDimensions_)
            countCells(undeclaredRows_ * undeclaredColumns_);
        undeclaredRows_ = 0;
        undeclaredColumns_ = 0;
    }

    // A number in a format libfreexl takes for a date or a time: it turns
    // the number into a whole count of days, and counts a date's days one
    // by one.
    void dateCell(int xf, double value)
    {
        if (xf >= int(xfFormats_.size()))
            return;
        const NumberKind kind = libraryKindOfFormat(xfFormats_[std::size_t(xf)], libraryKinds_);
        if (kind == NumberKind::Plain)
            return;
        if (!(value > -2147483648.0 && value < 2147483648.0))
            damaged("date or time outside the calendar");
        if (kind == NumberKind::Time || value < 1)
            return;
        if (value > kLastSerialDay + 1)
            damaged("date after the year 9999");
        dateDays_ += value;
        if (dateDays_ > kMaxDateDays)
            fail(WorkbookFault::TooLarge, QStringLiteral("dates of %1 days").arg(dateDays_));
    }

    bool wanted(int row, int column) const { return rows_.wantsRow(row) && rows_.wantsColumn(column); }

    NumberKind kindOfXf(int xf) const
    {
        if (xf >= int(xfFormats_.size()))
            return NumberKind::Plain;
        const int id = xfFormats_[std::size_t(xf)];
        return formatKinds_.contains(id) ? formatKinds_.value(id) : numberKindOfBuiltIn(id);
    }

    void formula(const Record& r)
    {
        const QByteArray& d = r.data;
        const int row = u16(d, 0), column = u16(d, 2), xf = u16(d, 4);
        if (!wanted(row, column))
            return;
        QString text;
        if (u16(d, 12) != 0xFFFF) {
            const double number = qFromLittleEndian<double>(d.constData() + 6);
            const NumberKind kind = kindOfXf(xf);
            if (kind != NumberKind::Plain)
                text = serialDateText(number, date1904_, kind);
            if (text.isEmpty())
                text = spreadsheetNumberText(number);
        } else {
            switch (quint8(d[6])) {
            case 0: { // a text: the STRING record after it
                Record string;
                // An array or shared formula may stand between them; every
                // turn consumes a record.
                while (records_.peek() != RecString && records_.peek() != RecFormula && records_.peek() != RecEof
                       && records_.next(string)) {
                    if (!dispatch(string))
                        return;
                }
                if (records_.peek() == RecString && records_.next(string)) {
                    lastType_ = string.type;
                    text = unicodeString(string.data, 0, 2, &records_);
                }
                break;
            }
            case 1: text = d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
            case 2: text = errorText(quint8(d[8])); break;
            default: break; // an empty text
            }
        }
        if (text.size() > kMaxCellCharacters)
            failCellTooLong(row, column);
        out_.texts.insert(key(row, column), text);
    }

    Records records_;
    const SheetRows& rows_;
    const SheetReading& reading_;
    StreamCells out_;
    bool biff8_ = true;
    bool date1904_ = false;
    bool afterEof_ = false;
    bool inFirstSheet_ = false;
    bool hasDimensions_ = false;
    qint64 dimensionRows_ = 0; // past the last row
    qint64 dimensionColumns_ = 0;
    qint64 firstSheetAt_ = -1;
    struct Sheet {
        quint32 at; // offset of its BOF
        bool sized; // a DIMENSIONS record in its substream
    };
    std::vector<Sheet> sheets_;
    int activeSheet_ = -1; // the sheet whose substream is being read, or was read last
    std::vector<bool> cellSeen_; // by row * 256 + column, in the substream being read
    std::vector<std::size_t> cellsSeen_;
    quint16 lastType_ = RecBof;
    int xfCount_ = 0;
    std::vector<quint16> xfFormats_;
    QHash<int, NumberKind> libraryKinds_; // of the workbook's format codes, as libfreexl takes them
    QHash<int, NumberKind> formatKinds_;
    SharedStrings strings_;
    qint64 cellBytes_ = 0;
    qint64 undeclaredRows_ = 0;
    qint64 undeclaredColumns_ = 0;
    double dateDays_ = 0;
};

// ---- Cells ---------------------------------------------------------------------------

QString isoText(const char* value, bool withTime)
{
    const QString v = QString::fromUtf8(value);
    const QDate day = QDate::fromString(v.left(10), Qt::ISODate);
    if (!day.isValid())
        return v;
    const QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
    if (!withTime || v.mid(11) == QLatin1String("00:00:00"))
        return text;
    return text + QLatin1Char(' ') + v.mid(11);
}

QString cellText(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return spreadsheetNumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE: return isoText(v.value.text_value, false);
    case FREEXL_CELL_DATETIME: return isoText(v.value.text_value, true);
    default: return QString();
    }
}

class FreeXl {
public:
    ~FreeXl()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

WorkbookFault faultOfOpen(int rc)
{
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND: return WorkbookFault::Unreadable;
    case FREEXL_INSUFFICIENT_MEMORY: return WorkbookFault::TooLarge;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return WorkbookFault::NotWorkbook;
    default: return WorkbookFault::Damaged;
    }
}

} // namespace

std::vector<QStringList> readXls(const QString& path, const SheetReading& reading)
{
    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(WorkbookFault::Unreadable, file.errorString());
        if (file.size() > kMaxWorkbookBytes)
            fail(WorkbookFault::TooLarge, QStringLiteral("%1 bytes").arg(file.size()));
        bytes = file.readAll();
    }

    // The walk's verdict is final: libfreexl opens only a file found sound.
    SheetRows rows(reading);
    StreamCells extra;
    {
        const CompoundFile compound(bytes);
        if (compound.has(QStringLiteral("EncryptedPackage")))
            fail(WorkbookFault::Encrypted, QStringLiteral("an encrypted Office package"));
        const std::optional<DirectoryEntry> book = compound.workbook();
        if (!book)
            fail(WorkbookFault::NotWorkbook, QStringLiteral("compound document without a workbook stream"));
        const QByteArray stream = compound.stream(*book);
        extra = StreamWalk(stream, rows, reading).run();
    }
    if (extra.encrypted)
        fail(WorkbookFault::Encrypted, QStringLiteral("FILEPASS record"));
    bytes.clear();

    FreeXl xls;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (rc != FREEXL_OK)
        fail(faultOfOpen(rc), QStringLiteral("freexl_open: %1").arg(rc));
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        fail(WorkbookFault::Encrypted, QStringLiteral("obfuscated"));
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        fail(WorkbookFault::NoWorksheet);
    unsigned short sheet = 0;
    if (!extra.firstSheet.isEmpty()) {
        for (unsigned short i = 0; i < sheets; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(xls.handle, i, &name) == FREEXL_OK && name
                && QString::fromUtf8(name) == extra.firstSheet) {
                sheet = i;
                break;
            }
        }
    }
    if (freexl_select_active_worksheet(xls.handle, sheet) != FREEXL_OK)
        fail(WorkbookFault::NoWorksheet);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rowCount, &columnCount) != FREEXL_OK)
        fail(WorkbookFault::Damaged, QStringLiteral("no dimensions"));
    if (rowCount > kMaxSheetRows || columnCount > kMaxSheetColumns)
        fail(WorkbookFault::Damaged, QStringLiteral("dimensions %1 x %2").arg(rowCount).arg(columnCount));

    const unsigned int lastRow = reading.rows > 0 ? std::min(rowCount, unsigned(reading.rows)) : rowCount;
    const unsigned short lastColumn = std::min<unsigned short>(columnCount, reading.columns);
    for (unsigned int row = 0; row < lastRow; ++row) {
        for (unsigned short column = 0; column < lastColumn; ++column) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(xls.handle, row, column, &v) != FREEXL_OK)
                continue;
            // libfreexl gives a truth value as the number 1 or 0, and no
            // value for a formula: the walk has their texts.
            const auto walked = extra.texts.constFind(key(int(row), column));
            rows.set(int(row), column, walked != extra.texts.constEnd() ? *walked : cellText(v));
        }
        if (reading.progress && row % 256 == 0 && !reading.progress(0.5 + 0.5 * double(row) / lastRow))
            fail(WorkbookFault::Cancelled);
    }
    if (reading.progress && !reading.progress(1.0))
        fail(WorkbookFault::Cancelled);
    return rows.take();
}

} // namespace lumadex::workbook
