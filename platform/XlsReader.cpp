// The .xls reader (Excel 97-2003): libfreexl reads the cells of the first
// worksheet and its dates. libfreexl passes over the cached values of
// formulas and over truth values, so the workbook stream is also walked
// here, record by record, for those cells (FORMULA with its STRING,
// BOOLERR), with the formats (FORMAT, XF) that tell a date, and for the
// shared strings (SST with its CONTINUE records), which libfreexl follows
// through one CONTINUE record only: the walk reads them all, and libfreexl
// reads a copy of the file, in memory, whose strings are stand-ins.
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
//   lies within it (sheet names, formats, labels); every shared string
//   within the SST and its CONTINUE records, and every cell's string among
//   them; sheet sizes within a sheet's bounds; no more cell formats than
//   libfreexl holds; dates within the calendar.
// Every loop of the walk consumes a record, a sector or a byte, so it ends
// with the stream. A sound file that libfreexl still refuses is not called
// damaged: the reason advises saving it as .xlsx.

#include "platform/WorkbookCells.h"

#include <freexl.h>

#include <QDate>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>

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
    QByteArray stream(const DirectoryEntry& e)
    {
        if (e.type != 2)
            bad("workbook entry is not a stream");
        if (e.size > quint64(bytes_.size()))
            bad("stream larger than the file");
        const qint64 size = qint64(e.size);
        if (miniFatSectors_ > 0 && size <= kMiniStreamCutoff)
            return miniStream(e);
        QByteArray data = chain(e.start, &streamSectors_);
        const qint64 needed = (size + sector_ - 1) / sector_ * sector_;
        if (data.size() < needed)
            bad("stream cut short");
        if (data.size() > needed)
            bad("sector chain longer than its stream");
        data.truncate(qsizetype(size));
        return data;
    }

    // Where a byte of the stream read last lies in the file.
    qint64 fileOffset(qint64 streamAt) const
    {
        return offsetOf(streamSectors_[int(streamAt / sector_)]) + streamAt % sector_;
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
    QByteArray miniStream(const DirectoryEntry& e)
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
        const QByteArray container = chain(root.start, &streamSectors_);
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

    // The sectors of a chain, each at most once; their numbers in
    // `sectors` when given.
    QByteArray chain(quint32 start, QVector<quint32>* sectors = nullptr) const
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
            if (sectors)
                *sectors << s;
        }
        return out;
    }

    const QByteArray& bytes_;
    int sector_ = 512;
    quint32 sectors_ = 0;
    quint32 miniFatSectors_ = 0;
    QVector<quint32> fat_;
    QVector<DirectoryEntry> entries_;
    QVector<quint32> streamSectors_; // of the stream read last (of the mini stream for a small one)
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

// The shared strings: the SST record and the CONTINUE records right after
// it, gathered and read once the next record comes. A string may run on
// through any number of CONTINUE records: where its characters go on, the
// record begins with a byte of its own telling whether they are one or two
// bytes wide; where its header, formatting runs or phonetic data go on,
// they simply continue.
class SharedStrings {
public:
    void begin(const Record& r)
    {
        if (begun_)
            damaged("a second SST record");
        begun_ = true;
        at_ = r.at;
        parts_.push_back(r.data);
        end_ = r.at + 4 + r.data.size();
    }
    void add(const Record& r)
    {
        parts_.push_back(r.data);
        end_ = r.at + 4 + r.data.size();
    }
    bool begun() const { return begun_; }
    // Where the SST and its CONTINUE records lie in the stream.
    qint64 at() const { return at_; }
    qint64 end() const { return end_; }

    void read()
    {
        if (!begun_ || read_)
            return;
        read_ = true;
        if (parts_.front().size() < 8)
            damaged("SST record too short");
        const quint32 count = u32(parts_.front(), 4);
        if (count > 1024 * 1024)
            fail(WorkbookFault::TooLarge, QStringLiteral("%1 shared strings").arg(count));
        part_ = 0;
        pos_ = 8;
        // Each string takes at least three bytes, so the loop ends with
        // the records. Strings the count announces but the records lack
        // are refused where a cell asks for one.
        while (quint32(strings_.size()) < count && !atEnd()) {
            const int length = int(number(2));
            const quint8 flags = quint8(byte());
            qint64 extra = 0;
            if (flags & 0x08)
                extra += 4 * qint64(number(2));
            if (flags & 0x04)
                extra += qint64(number(4));
            strings_.push_back(characters(length, flags & 1));
            skip(extra);
        }
        parts_.clear();
    }

    quint32 count() const { return quint32(strings_.size()); }
    bool has(quint32 index) const { return index < quint32(strings_.size()); }
    const QString& at(quint32 index) const { return strings_[index]; }

private:
    [[noreturn]] static void runsPast() { damaged("shared string runs past the last CONTINUE record"); }

    // Past the records' last byte; passes over records read to their end.
    bool atEnd()
    {
        while (part_ < parts_.size() && pos_ >= parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
        return part_ >= parts_.size();
    }
    int byte()
    {
        if (atEnd())
            runsPast();
        return quint8(parts_[part_][pos_++]);
    }
    // A little-endian number of `size` bytes.
    quint32 number(int size)
    {
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value |= quint32(byte()) << (8 * i);
        return value;
    }
    void skip(qint64 bytes)
    {
        while (bytes > 0) {
            if (atEnd())
                runsPast();
            const qint64 take = std::min<qint64>(bytes, parts_[part_].size() - pos_);
            pos_ += take;
            bytes -= take;
        }
    }
    QString characters(int length, bool wide)
    {
        QString text;
        text.reserve(length);
        for (int left = length; left > 0;) {
            if (pos_ >= parts_[part_].size()) { // goes on after the next record's width byte
                if (++part_ >= parts_.size() || parts_[part_].isEmpty())
                    runsPast();
                wide = quint8(parts_[part_][0]) & 1;
                pos_ = 1;
                continue;
            }
            const QByteArray& d = parts_[part_];
            const qint64 available = (d.size() - pos_) / (wide ? 2 : 1);
            if (available == 0)
                damaged("shared string character split between records");
            const int take = int(std::min<qint64>(left, available));
            if (wide)
                text += QString::fromUtf16(reinterpret_cast<const char16_t*>(d.constData() + pos_), take);
            else
                text += QString::fromLatin1(d.constData() + pos_, take);
            pos_ += qint64(take) * (wide ? 2 : 1);
            left -= take;
        }
        return text;
    }

    bool begun_ = false;
    bool read_ = false;
    qint64 at_ = -1;
    qint64 end_ = -1;
    std::vector<QByteArray> parts_;
    std::size_t part_ = 0;
    qint64 pos_ = 0;
    std::vector<QString> strings_;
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
    QHash<quint64, QString> texts; // by row << 16 | column: shared strings, cached formula values, truth values
    // Where the SST and its CONTINUE records lie in the stream (none: -1),
    // and the number of strings read from them.
    qint64 sharedStringsAt = -1;
    qint64 sharedStringsEnd = -1;
    quint32 sharedStrings = 0;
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

// Whether libfreexl turns text of this code page into UTF-8; it refuses a
// workbook of another.
bool libraryKnowsCodePage(quint16 page)
{
    static const quint16 known[] = {0x016F, 0x01B5, 0x02D0, 0x02E1, 0x0307, 0x0352, 0x0354, 0x0357, 0x0359,
                                    0x035A, 0x035C, 0x035D, 0x035E, 0x035F, 0x0360, 0x0361, 0x0362, 0x0365,
                                    0x036A, 0x03A4, 0x03A8, 0x03B5, 0x03B6, 0x04B0, 0x04E2, 0x04E3, 0x04E4,
                                    0x04E5, 0x04E6, 0x04E7, 0x04E8, 0x04E9, 0x04EA, 0x0551, 0x2710, 0x8000,
                                    0x8001};
    return std::find(std::begin(known), std::end(known), page) != std::end(known);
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
        strings_.read();
        if (!out_.encrypted)
            checkSheetSizes();
        if (strings_.begun()) {
            out_.sharedStringsAt = strings_.at();
            out_.sharedStringsEnd = strings_.end();
            out_.sharedStrings = strings_.count();
        }
        return std::move(out_);
    }

private:
    // One record of the stream in its turn; false when the walk ends.
    bool dispatch(const Record& r)
    {
        if (r.type == RecContinue) { // goes on with the record before it
            if (lastType_ == RecSst)
                strings_.add(r);
            return true;
        }
        if (lastType_ == RecSst)
            strings_.read();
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
        case RecCodePage:
            checkLength(r, 2);
            if (!libraryKnowsCodePage(u16(d, 0)))
                failUnsupported(QStringLiteral("kode halaman (code page) %1 teksnya tidak dikenal pembaca .xls")
                                    .arg(u16(d, 0)),
                                QStringLiteral("CODEPAGE %1").arg(u16(d, 0)));
            break;
        case RecSst: strings_.begin(r); break;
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
        case RecLabelSst: {
            checkLength(r, 10);
            cell(r);
            const quint32 index = u32(d, 6);
            if (!strings_.has(index))
                damaged("cell refers to a shared string that is not there");
            if (inFirstSheet_ && wanted(u16(d, 0), u16(d, 2)))
                out_.texts.insert(key(u16(d, 0), u16(d, 2)), strings_.at(index));
            break;
        }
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

// libfreexl refusing a file the walk found sound: the library's limit, not
// damage.
[[noreturn]] void failOpen(int rc)
{
    const QString detail = QStringLiteral("freexl_open: %1").arg(rc);
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND: fail(WorkbookFault::Unreadable, detail);
    case FREEXL_INSUFFICIENT_MEMORY: fail(WorkbookFault::TooLarge, detail);
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: fail(WorkbookFault::NotWorkbook, detail);
    case FREEXL_UNSUPPORTED_CHARSET:
        failUnsupported(QStringLiteral("kode halaman (code page) teksnya tidak dikenal pembaca .xls"), detail);
    case FREEXL_INVALID_CHARACTER:
        failUnsupported(QStringLiteral("ada teks yang karakternya tidak dapat diubah oleh pembaca .xls"), detail);
    default:
        failUnsupported(QStringLiteral("pembaca .xls (libfreexl) tidak dapat membaca susunan file ini"), detail);
    }
}

// libfreexl reads its own copy of the file, held in memory only, in which
// the shared strings are stood in for by strings of one letter, as many as
// the walk read: the cells that refer to them get the walk's strings. So a
// string running on through several CONTINUE records, and formatting runs
// or phonetic data going on in the next record, which libfreexl does not
// follow, never reach it. The stand-ins, then EXTSST records (which
// libfreexl passes over) fill exactly the bytes the strings took, so no
// offset of the stream moves. False when they do not fit.
bool standInStrings(QByteArray& file, const CompoundFile& compound, const StreamCells& cells)
{
    const qint64 room = cells.sharedStringsEnd - cells.sharedStringsAt;
    QByteArray region;
    // Each record keeps at least four bytes free for the last step below.
    constexpr quint32 perRecord = (kMaxRecordBytes - 8) / 4 - 1;
    auto header = [](quint16 type, int length) {
        QByteArray h(4, Qt::Uninitialized);
        qToLittleEndian<quint16>(type, h.data());
        qToLittleEndian<quint16>(quint16(length), h.data() + 2);
        return h;
    };
    QByteArray last;
    quint16 lastType = RecSst;
    last.resize(8);
    qToLittleEndian<quint32>(cells.sharedStrings, last.data());
    qToLittleEndian<quint32>(cells.sharedStrings, last.data() + 4);
    quint32 inRecord = 0;
    for (quint32 i = 0; i < cells.sharedStrings; ++i) {
        if (inRecord == perRecord) {
            region += header(lastType, int(last.size())) + last;
            last.clear();
            lastType = RecContinue;
            inRecord = 0;
        }
        last.append("\x01\x00\x00?", 4);
        ++inRecord;
    }
    qint64 rest = room - region.size() - 4 - last.size();
    if (rest > 0 && rest < 4 && cells.sharedStrings > 0) { // too little for a record: the last string grows
        last[last.size() - 4] = char(1 + rest);
        last.append(int(rest), '?');
        rest = 0;
    }
    region += header(lastType, int(last.size())) + last;
    while (rest > 0) {
        qint64 length = std::min<qint64>(rest - 4, kMaxRecordBytes);
        if (rest - 4 - length > 0 && rest - 4 - length < 4)
            length -= 4;
        region += header(0x00FF, int(length)) + QByteArray(int(length), '\0');
        rest -= 4 + length;
    }
    if (rest < 0 || region.size() != room)
        return false;
    for (qint64 i = 0; i < room; ++i)
        file[compound.fileOffset(cells.sharedStringsAt + i)] = region[i];
    return true;
}

// A file in memory only, named by its descriptor: nothing is left behind
// however the program ends.
class MemoryFile {
public:
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The file's name, or an empty one with the system's reason in `error`.
    QByteArray write(const QByteArray& bytes, QString& error)
    {
        fd_ = ::memfd_create("lumadex-xls", MFD_CLOEXEC);
        if (fd_ < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return QByteArray();
        }
        for (qint64 done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, std::size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
                return QByteArray();
            }
            done += n;
        }
        return "/proc/self/fd/" + QByteArray::number(fd_);
    }

private:
    int fd_ = -1;
};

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
    QByteArray libraryPath = QFile::encodeName(path);
    MemoryFile copy;
    {
        CompoundFile compound(bytes);
        if (compound.has(QStringLiteral("EncryptedPackage")))
            fail(WorkbookFault::Encrypted, QStringLiteral("an encrypted Office package"));
        const std::optional<DirectoryEntry> book = compound.workbook();
        if (!book)
            fail(WorkbookFault::NotWorkbook, QStringLiteral("compound document without a workbook stream"));
        const QByteArray stream = compound.stream(*book);
        extra = StreamWalk(stream, rows, reading).run();
        if (extra.encrypted)
            fail(WorkbookFault::Encrypted, QStringLiteral("FILEPASS record"));
        if (extra.sharedStringsAt >= 0) {
            if (!standInStrings(bytes, compound, extra))
                failUnsupported(QStringLiteral("daftar teks bersama (SST) file ini tidak dapat disiapkan untuk pembaca .xls"),
                                QStringLiteral("shared strings of %1 bytes hold %2 strings")
                                    .arg(extra.sharedStringsEnd - extra.sharedStringsAt)
                                    .arg(extra.sharedStrings));
            QString error;
            libraryPath = copy.write(bytes, error);
            if (libraryPath.isEmpty())
                fail(WorkbookFault::Unreadable, error);
        }
    }
    bytes.clear();

    FreeXl xls;
    const int rc = freexl_open(libraryPath.constData(), &xls.handle);
    if (rc != FREEXL_OK)
        failOpen(rc);
    if (!xls.handle) // libfreexl 1.0.6 gives up on some files so
        failUnsupported(QStringLiteral("pembaca .xls (libfreexl) tidak dapat membaca susunan file ini"),
                        QStringLiteral("freexl_open: no handle"));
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
