// The .xls reader (Excel 97-2003, BIFF8): the program's own, from the
// compound document to the cells of the first worksheet.
//
// Every byte is read by the code that uses it, once, and every read is
// bounded by what holds it: a sector by the file, a stream by its sector
// chain, a record by the stream, a field by its record, a shared string by
// the SST and its CONTINUE records. What does not fit is damage, and the
// file is refused: so is a count larger than what holds it could be.
// Nothing is read that the same code did not bound first.
// Records the reader does not need are passed over by their length.
//
// - The compound document: header, FAT, DIFAT, directory, the root
//   storage's tree of entries and the workbook stream's sector chain (or
//   its chain of mini sectors in the mini stream), each chain bounded, free
//   of loops and exactly as long as its stream.
// - The workbook stream: the globals (code page, date system, formats, cell
//   formats, shared strings, the sheets), then the substream of the first
//   worksheet: the first sheet of the worksheet type, by its place among
//   the sheets, found where its BOUNDSHEET record points. The other
//   substreams are only stepped through, record by record.
// - The cells: NUMBER, RK, MULRK, LABELSST, LABEL, RSTRING (a label with
//   formatting runs, read as its text), BOOLERR and FORMULA with its
//   STRING; BLANK and MULBLANK are empty. A text is taken as stored: its
//   two-byte characters as UTF-16 code units (a U+FEFF or U+FFFE among
//   them, at the start of a text or of a CONTINUE record, is a character
//   of the text), its one-byte characters as Latin-1. A number in a date or time format
//   shows as a date or a time, by the workbook's own formats and date
//   system; one that is no day of the calendar shows as the number. A cell is read wherever it stands within a sheet's 65,536
//   rows and 256 columns: the sheet's DIMENSIONS record is only its
//   writer's estimate (some write it before their rows, some get it wrong)
//   and is not read. A cell given a value twice keeps the later one.
//
// A workbook the reader does not read is told as what it is: an Excel 5.0
// or 95 workbook, an encrypted one, one of a code page it does not know,
// each with the advice to save it as .xlsx. Every loop consumes a record, a
// sector or a byte, so the reading ends with the file.

#include "platform/WorkbookCells.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace lumadex::workbook {

namespace {

// Little-endian numbers from bytes whose range the caller has checked.
quint16 u16(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.data() + at);
}
quint32 u32(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.data() + at);
}
double f64(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<double>(b.data() + at);
}

// UTF-16 characters as the file stores them, little-endian, every code
// unit kept: a U+FEFF or U+FFFE is a character of the text, where a
// conversion looking for a byte-order mark would drop the one or swap the
// bytes of the text after the other.
QString utf16Text(const char* bytes, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes, length, text.data());
    return text;
}

[[noreturn]] void damaged(const char* what)
{
    fail(WorkbookFault::Damaged, QLatin1String(what));
}

// ---- The compound document --------------------------------------------------------

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr qint64 kMiniStreamCutoff = 4096;
constexpr qint64 kMiniSector = 64;

struct DirectoryEntry {
    QString name; // up to its first NUL
    int type = 0; // 0 unused, 1 storage, 2 stream, 5 root
    quint32 left = kNoEntry;
    quint32 right = kNoEntry;
    quint32 child = kNoEntry;
    quint32 start = 0;
    quint64 size = 0;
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
            e.name = utf16Text(directory.constData() + at, nameBytes / 2);
            const int nul = e.name.indexOf(QChar(0));
            if (nul >= 0)
                e.name.truncate(nul);
            e.type = quint8(directory[at + 66]);
            if (e.type != 0 && e.type != 1 && e.type != 2 && e.type != 5)
                bad("directory entry type");
            e.left = u32(directory, at + 68);
            e.right = u32(directory, at + 72);
            e.child = u32(directory, at + 76);
            e.start = u32(directory, at + 116);
            e.size = qFromLittleEndian<quint64>(directory.constData() + at + 120);
            if (sector_ == 512)
                e.size &= 0xFFFFFFFFu;
            entries_ << e;
        }
        if (entries_.isEmpty() || entries_.first().type != 5)
            bad("no root entry");
    }

    // The stream of the root storage with this name (letter case aside, as
    // the compound document compares names), found through the root's tree
    // of entries.
    std::optional<DirectoryEntry> rootStream(const QString& name) const
    {
        std::vector<bool> seen(std::size_t(entries_.size()));
        std::vector<quint32> open{entries_.first().child};
        while (!open.empty()) {
            const quint32 id = open.back();
            open.pop_back();
            if (id == kNoEntry)
                continue;
            if (id >= quint32(entries_.size()) || id == 0)
                bad("directory tree refers to no entry");
            if (seen[id])
                bad("directory tree loops");
            seen[id] = true;
            const DirectoryEntry& e = entries_[int(id)];
            if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e;
            open.push_back(e.left);
            open.push_back(e.right);
        }
        return std::nullopt;
    }

    // The bytes of a stream: from the mini stream when it is smaller than
    // the cutoff, else from the file's sectors.
    QByteArray stream(const DirectoryEntry& e) const
    {
        if (e.size > quint64(bytes_.size()))
            bad("stream larger than the file");
        const qint64 size = qint64(e.size);
        if (size == 0)
            return QByteArray();
        if (size < kMiniStreamCutoff && u32(bytes_, 64) > 0)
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

    // A small stream: its mini sectors of 64 bytes, in the order of their
    // chain in the mini FAT, from the mini stream (the root entry's stream).
    QByteArray miniStream(const DirectoryEntry& e) const
    {
        const DirectoryEntry& root = entries_.first();
        if (root.size > quint64(bytes_.size()))
            bad("mini stream size");
        QByteArray container = chain(root.start);
        if (container.size() != (qint64(root.size) + sector_ - 1) / sector_ * sector_)
            bad("mini stream chain of another length");
        container.truncate(qsizetype(root.size));
        const QByteArray miniFat = chain(u32(bytes_, 60));
        if (miniFat.size() / sector_ != qint64(u32(bytes_, 64)))
            bad("mini FAT of another length");
        const qint64 miniSectors = std::min<qint64>(miniFat.size() / 4, container.size() / kMiniSector);
        const qint64 size = qint64(e.size);
        QByteArray data;
        data.reserve(qsizetype((size + kMiniSector - 1) / kMiniSector * kMiniSector));
        std::vector<bool> seen(static_cast<std::size_t>(miniSectors));
        for (quint32 s = e.start; s != kEndOfChain; s = u32(miniFat, 4 * qint64(s))) {
            if (qint64(s) >= miniSectors)
                bad("broken mini sector chain");
            if (seen[s])
                bad("mini sector chain loops");
            seen[s] = true;
            if (data.size() >= size)
                bad("mini sector chain longer than its stream");
            data.append(container.constData() + qint64(s) * kMiniSector, kMiniSector);
        }
        if (data.size() < size)
            bad("stream cut short in the mini stream");
        data.truncate(qsizetype(size));
        return data;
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
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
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
    QByteArrayView data; // within the stream
};

class Records {
public:
    explicit Records(const QByteArray& stream)
        : s_(stream)
    {
        // A stream may be padded with zeros after its last record.
        end_ = s_.size();
        while (end_ > 0 && s_[end_ - 1] == '\0')
            --end_;
    }
    // The next record; false at the end of the stream: fewer than four
    // bytes left, or nothing but zeros. A record longer than a record can
    // be, or running past the end of the stream, is damage.
    bool next(Record& r)
    {
        if (at_ + 4 > s_.size() || at_ >= end_)
            return false;
        const quint16 type = u16(s_, at_);
        const quint16 length = u16(s_, at_ + 2);
        if (length > kMaxRecordBytes)
            damaged("record longer than 8224 bytes");
        if (at_ + 4 + length > s_.size())
            damaged("record runs past the end of the workbook stream");
        r.type = type;
        r.at = at_;
        r.data = QByteArrayView(s_.constData() + at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    // The type of the record that follows, 0 at the end.
    quint16 peek() const { return at_ + 4 <= s_.size() && at_ < end_ ? u16(s_, at_) : 0; }
    // The part of the stream read, 0 to 1.
    double done() const { return s_.isEmpty() ? 1.0 : double(at_) / double(s_.size()); }

private:
    const QByteArray& s_;
    qint64 at_ = 0;
    qint64 end_ = 0;
};

void checkLength(const Record& r, qsizetype least)
{
    if (r.data.size() < least)
        damaged("record shorter than its fields");
}

// The bytes before the characters of a string whose flags byte is
// `flags`: the flags byte, and the run count and phonetic size it
// announces.
int stringHeaderBytes(quint8 flags)
{
    return 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
}

// The characters of a string of a record: `length` characters, one or two
// bytes each by the flags byte at `at`, after that byte and the fields it
// announces; all within the record, else `what` is the damage.
QString recordString(const Record& r, qsizetype at, qsizetype length, const char* what)
{
    if (at + 1 > r.data.size())
        damaged(what);
    const quint8 flags = quint8(r.data[at]);
    const bool wide = flags & 1;
    const qsizetype first = at + stringHeaderBytes(flags);
    if (first + length * (wide ? 2 : 1) > r.data.size())
        damaged(what);
    if (wide)
        return utf16Text(r.data.data() + first, length);
    return QString::fromLatin1(r.data.data() + first, length);
}

// A text whose characters may go on in CONTINUE records, each beginning
// with a byte of its own that tells their width (the STRING record of a
// formula's text): `length` characters from `part` on, the width byte at
// its start.
QString continuedString(QByteArrayView part, qsizetype length, Records& more)
{
    QString text;
    for (;;) {
        if (part.isEmpty())
            damaged("string without its characters");
        const bool wide = quint8(part[0]) & 1;
        const qsizetype available = (part.size() - 1) / (wide ? 2 : 1);
        const qsizetype take = std::min(length, available);
        if (wide)
            text += utf16Text(part.data() + 1, take);
        else
            text += QString::fromLatin1(part.data() + 1, take);
        length -= take;
        if (length == 0)
            return text;
        Record r;
        if (more.peek() != RecContinue || !more.next(r))
            damaged("string runs past its record");
        part = r.data;
    }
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
        parts_.push_back(r.data);
    }
    void add(const Record& r) { parts_.push_back(r.data); }

    void read()
    {
        if (!begun_ || read_)
            return;
        read_ = true;
        if (parts_.front().size() < 8)
            damaged("SST record too short");
        const quint32 count = u32(parts_.front(), 4);
        // Each string takes at least three bytes (its length and flags): a
        // count past what the records hold is no workbook's.
        qint64 bytes = -8;
        for (const QByteArrayView part : parts_)
            bytes += part.size();
        if (qint64(count) > bytes / 3)
            fail(WorkbookFault::Damaged,
                 QStringLiteral("SST counts %1 strings in %2 bytes").arg(count).arg(bytes));
        part_ = 0;
        pos_ = 8;
        // Each string takes at least three bytes, so the loop ends with
        // the records. Strings the count announces but the records lack
        // are refused where a cell asks for one. The strings are kept for
        // the whole workbook (any sheet's cells may use any of them): the
        // memory they take, not their number, is bounded.
        qint64 kept = 0;
        while (quint32(strings_.size()) < count && !atEnd()) {
            const int length = int(number(2));
            const quint8 flags = quint8(byte());
            qint64 extra = 0;
            if (flags & 0x08)
                extra += 4 * qint64(number(2));
            if (flags & 0x04)
                extra += qint64(number(4));
            kept += keptTextBytes(length);
            if (kept > kMaxWorkbookBytes)
                fail(WorkbookFault::TooLarge, QStringLiteral("%1 shared strings of %2 take more than %3 bytes")
                                                  .arg(strings_.size() + 1)
                                                  .arg(count)
                                                  .arg(kMaxWorkbookBytes));
            strings_.push_back(characters(length, flags & 1));
            skip(extra);
        }
        parts_.clear();
    }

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
        if (part_ < parts_.size()) // no more than the record holds: the length is the file's word
            text.reserve(int(std::min<qint64>(length, parts_[part_].size() - pos_)));
        for (int left = length; left > 0;) {
            if (pos_ >= parts_[part_].size()) { // goes on after the next record's width byte
                if (++part_ >= parts_.size() || parts_[part_].isEmpty())
                    runsPast();
                wide = quint8(parts_[part_][0]) & 1;
                pos_ = 1;
                continue;
            }
            const QByteArrayView d = parts_[part_];
            const qint64 available = (d.size() - pos_) / (wide ? 2 : 1);
            if (available == 0)
                damaged("shared string character split between records");
            const int take = int(std::min<qint64>(left, available));
            if (wide)
                text += utf16Text(d.data() + pos_, take);
            else
                text += QString::fromLatin1(d.data() + pos_, take);
            pos_ += qint64(take) * (wide ? 2 : 1);
            left -= take;
        }
        return text;
    }

    bool begun_ = false;
    bool read_ = false;
    std::vector<QByteArrayView> parts_;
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

constexpr qint64 kMaxSheetColumns = 256;

// Whether the code page is one a workbook of Windows is written in. Text in
// a BIFF8 workbook is Unicode whatever it says; a code page outside these
// tells a workbook of another origin, whose text cannot be trusted to be.
bool knownCodePage(quint16 page)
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

class StreamReader {
public:
    StreamReader(const QByteArray& stream, const SheetReading& reading)
        : records_(stream), rows_(reading), reading_(reading) {}

    std::vector<QStringList> run()
    {
        Record r;
        if (!records_.next(r) || r.type != RecBof)
            damaged("workbook stream without BOF");
        checkLength(r, 4);
        if (u16(r.data, 0) == 0x0500)
            failUnsupported(QStringLiteral("file ini berformat Excel 5.0/95 atau yang lebih lama, yang tidak "
                                           "dapat dibaca program ini"),
                            QStringLiteral("BIFF5 workbook stream"));
        depth_ = 1;
        for (qint64 n = 1; records_.next(r); ++n) {
            if (n % 4096 == 0 && reading_.progress && !reading_.progress(records_.done()))
                fail(WorkbookFault::Cancelled);
            dispatch(r);
        }
        strings_.read();
        if (firstSheetAt_ < 0)
            fail(WorkbookFault::NoWorksheet);
        if (!firstSheetFound_)
            damaged("the first worksheet's substream is not where its sheet record points");
        if (reading_.progress && !reading_.progress(1.0))
            fail(WorkbookFault::Cancelled);
        return rows_.take();
    }

private:
    enum class Part { Globals, FirstSheet, Other };

    // One record of the stream in its turn.
    void dispatch(const Record& r)
    {
        if (r.type == RecContinue) { // goes on with the record before it
            if (lastType_ == RecSst)
                strings_.add(r);
            return;
        }
        if (lastType_ == RecSst)
            strings_.read();
        lastType_ = r.type;
        if (r.type == RecBof) {
            begin(r);
            return;
        }
        if (r.type == RecEof) {
            if (depth_ > 0)
                --depth_;
            return;
        }
        if (depth_ != 1)
            return; // between substreams, or in one within a sheet (a chart's)
        switch (part_) {
        case Part::Globals: globals(r); break;
        case Part::FirstSheet: sheet(r); break;
        case Part::Other: break;
        }
    }

    // A BOF: a sheet's substream after the globals, or one within a sheet.
    void begin(const Record& r)
    {
        checkLength(r, 4);
        if (depth_++ > 0)
            return;
        if (r.at == firstSheetAt_) {
            part_ = Part::FirstSheet;
            firstSheetFound_ = true;
        } else {
            part_ = Part::Other;
        }
    }

    void globals(const Record& r)
    {
        const QByteArrayView d = r.data;
        switch (r.type) {
        case RecFilePass: // the rest of the stream is encrypted
            qCInfo(lcWorkbook) << "FILEPASS record";
            throw WorkbookError(WorkbookFault::Encrypted,
                                QStringLiteral("file Excel dilindungi kata sandi; buka file di Excel, hapus kata "
                                               "sandinya, simpan sebagai Excel Workbook (.xlsx), lalu pilih file "
                                               ".xlsx itu"));
        case RecDateMode:
            checkLength(r, 2);
            date1904_ = u16(d, 0) == 1;
            break;
        case RecCodePage:
            checkLength(r, 2);
            if (!knownCodePage(u16(d, 0)))
                failUnsupported(QStringLiteral("kode halaman (code page) %1 teksnya tidak dikenal pembaca .xls")
                                    .arg(u16(d, 0)),
                                QStringLiteral("CODEPAGE %1").arg(u16(d, 0)));
            break;
        case RecSst: strings_.begin(r); break;
        case RecBoundSheet: boundSheet(r); break;
        case RecFormat:
            checkLength(r, 5);
            formats_.insert(u16(d, 0), numberFormatOfCode(recordString(r, 4, u16(d, 2), "format runs past its record")));
            break;
        case RecXf:
            checkLength(r, 4);
            xfFormats_.push_back(u16(d, 2));
            break;
        default: break;
        }
    }

    void boundSheet(const Record& r)
    {
        const QByteArrayView d = r.data;
        checkLength(r, 8);
        // The name is not needed; only its room is checked.
        const int length = quint8(d[6]);
        if (8 + qint64(length) * (d[7] & 1 ? 2 : 1) > d.size())
            damaged("sheet name runs past its record");
        if (firstSheetAt_ < 0 && quint8(d[5]) == 0) // the first worksheet
            firstSheetAt_ = u32(d, 0);
    }

    void sheet(const Record& r)
    {
        const QByteArrayView d = r.data;
        switch (r.type) {
        case RecNumber:
            checkLength(r, 14);
            number(u16(d, 0), u16(d, 2), u16(d, 4), f64(d, 6));
            break;
        case RecRk:
            checkLength(r, 10);
            number(u16(d, 0), u16(d, 2), u16(d, 4), rkValue(u32(d, 6)));
            break;
        case RecMulRk: {
            // Row, first column, then six bytes a cell, then the last column.
            checkLength(r, 12);
            const int row = u16(d, 0);
            int column = u16(d, 2);
            for (qsizetype at = 4; at + 6 <= d.size() - 2; at += 6, ++column)
                number(row, column, u16(d, at), rkValue(u32(d, at + 2)));
            break;
        }
        case RecLabelSst: {
            checkLength(r, 10);
            const quint32 index = u32(d, 6);
            if (!strings_.has(index))
                damaged("cell refers to a shared string that is not there");
            cell(u16(d, 0), u16(d, 2), strings_.at(index));
            break;
        }
        case RecLabel:
        case RecRString: // a label with formatting runs after its text, which are not needed
            checkLength(r, 8);
            cell(u16(d, 0), u16(d, 2), recordString(r, 8, u16(d, 6), "label runs past its record"));
            break;
        case RecBoolErr:
            checkLength(r, 8);
            cell(u16(d, 0), u16(d, 2),
                 d[7] ? errorText(quint8(d[6])) : d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case RecFormula: formula(r); break;
        default: break;
        }
    }

    // A cell given a value: within a sheet's columns (its rows are within
    // a sheet's by their 16 bits). Where a cell is given a value twice, the
    // later one stands.
    static void withinTheSheet(qint64 column)
    {
        if (column >= kMaxSheetColumns)
            damaged("cell past a sheet's last column");
    }

    void cell(int row, int column, const QString& text)
    {
        withinTheSheet(column);
        rows_.set(row, column, text);
    }

    const NumberFormat& formatOfXf(int xf) const
    {
        if (xf >= int(xfFormats_.size()))
            return numberFormatOfBuiltIn(0);
        const int id = xfFormats_[std::size_t(xf)];
        const auto code = formats_.constFind(id);
        return code != formats_.constEnd() ? *code : numberFormatOfBuiltIn(id);
    }

    // A number cell: a date or a time in such a format, else the number. A
    // number in a date or time format that is no day of the calendar
    // (negative, after 31/12/9999: a telephone number in a column formatted
    // as dates) shows as the number, as a spreadsheet keeps it.
    void number(int row, int column, int xf, double value)
    {
        withinTheSheet(column);
        if (!rows_.wantsRow(row) || !rows_.wantsColumn(column))
            return;
        rows_.set(row, column, numberCellText(value, date1904_, formatOfXf(xf)));
    }

    // A formula's last computed value.
    void formula(const Record& r)
    {
        const QByteArrayView d = r.data;
        checkLength(r, 14);
        const int row = u16(d, 0), column = u16(d, 2), xf = u16(d, 4);
        withinTheSheet(column);
        if (!rows_.wantsRow(row) || !rows_.wantsColumn(column))
            return; // its STRING, if any, is passed over as any record
        QString text;
        if (u16(d, 12) != 0xFFFF) {
            text = numberCellText(f64(d, 6), date1904_, formatOfXf(xf));
        } else {
            switch (quint8(d[6])) {
            case 0: text = formulaString(); break;
            case 1: text = d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
            case 2: text = errorText(quint8(d[8])); break;
            default: break; // an empty text
            }
        }
        rows_.set(row, column, text);
    }

    // The text of a formula: the STRING record after it. An array or shared
    // formula may stand between them; every turn consumes a record.
    QString formulaString()
    {
        Record r;
        while (records_.peek() != RecString && records_.peek() != RecFormula && records_.peek() != RecEof
               && records_.next(r))
            dispatch(r);
        if (records_.peek() != RecString || !records_.next(r))
            return QString();
        lastType_ = r.type;
        checkLength(r, 2);
        const qsizetype length = u16(r.data, 0);
        return length == 0 ? QString() : continuedString(r.data.sliced(2), length, records_);
    }

    Records records_;
    SheetRows rows_;
    const SheetReading& reading_;
    Part part_ = Part::Globals;
    int depth_ = 0; // of substreams: 1 within the globals or a sheet
    bool date1904_ = false;
    qint64 firstSheetAt_ = -1;
    bool firstSheetFound_ = false;
    quint16 lastType_ = RecBof;
    std::vector<quint16> xfFormats_;
    QHash<int, NumberFormat> formats_;
    SharedStrings strings_;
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
        if (bytes.size() != file.size())
            fail(WorkbookFault::Unreadable, file.errorString());
    }
    QByteArray stream;
    {
        const CompoundFile compound(bytes);
        if (compound.rootStream(QStringLiteral("EncryptedPackage")))
            fail(WorkbookFault::Encrypted, QStringLiteral("an encrypted Office package"));
        std::optional<DirectoryEntry> book = compound.rootStream(QStringLiteral("Workbook"));
        if (!book)
            book = compound.rootStream(QStringLiteral("Book")); // Excel 5.0 and 95
        if (!book)
            fail(WorkbookFault::NotWorkbook, QStringLiteral("compound document without a workbook stream"));
        stream = compound.stream(*book);
    }
    bytes.clear();
    bytes.squeeze();
    return StreamReader(stream, reading).run();
}

} // namespace lumadex::workbook
