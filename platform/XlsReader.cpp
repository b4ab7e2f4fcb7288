// The .xls reader (Excel 97-2003): libfreexl reads the cells of the first
// worksheet, its shared strings and its dates. libfreexl passes over the
// cached values of formulas and over truth values, so the workbook stream
// is also walked here, record by record, for those cells alone (FORMULA with
// its STRING, BOOLERR), with the formats (FORMAT, XF) that tell a date.
//
// The compound document around the stream (sectors, FAT, directory) is read
// with every chain and size checked against the file, so a damaged file is
// refused rather than followed.

#include "platform/WorkbookCells.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace lumadex::workbook {

namespace {

// ---- The compound document --------------------------------------------------------

quint16 u16(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

constexpr quint32 kEndOfChain = 0xFFFFFFFE;

struct DirectoryEntry {
    QString name;
    int type = 0; // 1 storage, 2 stream, 5 root
    quint32 start = 0;
    quint64 size = 0;
};

class CompoundFile {
public:
    explicit CompoundFile(QByteArray bytes)
        : bytes_(std::move(bytes))
    {
        if (bytes_.size() < 512 || workbookFormat(bytes_.left(8)) != WorkbookFormat::Xls)
            bad("no header");
        const int shift = u16(bytes_, 30);
        if (shift != 9 && shift != 12)
            bad("sector size");
        sector_ = 1 << shift;
        miniSector_ = 1 << u16(bytes_, 32);
        if (miniSector_ != 64)
            bad("mini sector size");
        miniCutoff_ = u32(bytes_, 56);

        // The FAT's own sectors: 109 in the header, more in the DIFAT chain.
        QVector<quint32> fatSectors;
        const quint32 fatCount = u32(bytes_, 44);
        for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(bytes_, 76 + 4 * i);
        quint32 difat = u32(bytes_, 68);
        for (quint32 guard = 0; difat < kEndOfChain - 2 && quint32(fatSectors.size()) < fatCount; ++guard) {
            if (guard > sectorCount())
                bad("DIFAT loops");
            const qint64 at = offsetOf(difat);
            for (int i = 0; i < sector_ / 4 - 1 && quint32(fatSectors.size()) < fatCount; ++i)
                fatSectors << u32(bytes_, at + 4 * i);
            difat = u32(bytes_, at + sector_ - 4);
        }
        for (const quint32 s : fatSectors) {
            const qint64 at = offsetOf(s);
            for (int i = 0; i < sector_ / 4; ++i)
                fat_ << u32(bytes_, at + 4 * i);
        }

        const QByteArray directory = chain(u32(bytes_, 48), fat_, false);
        for (qint64 at = 0; at + 128 <= directory.size(); at += 128) {
            DirectoryEntry e;
            const int nameBytes = std::min<int>(u16(directory, at + 64), 64);
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + at),
                                        std::max(0, nameBytes / 2 - 1));
            e.type = quint8(directory[at + 66]);
            e.start = u32(directory, at + 116);
            e.size = qFromLittleEndian<quint64>(directory.constData() + at + 120);
            if (sector_ == 512)
                e.size &= 0xFFFFFFFFu;
            entries_ << e;
        }
        if (entries_.isEmpty() || entries_.first().type != 5)
            bad("no root entry");
    }

    std::optional<DirectoryEntry> find(const QString& name) const
    {
        for (const DirectoryEntry& e : entries_)
            if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e;
        return std::nullopt;
    }

    QByteArray stream(const DirectoryEntry& e)
    {
        if (e.size > quint64(bytes_.size()))
            bad("stream larger than the file");
        QByteArray data;
        if (e.size < miniCutoff_) {
            if (miniStream_.isNull()) {
                miniStream_ = chain(entries_.first().start, fat_, false);
                const QByteArray miniFat = chain(u32(bytes_, 60), fat_, false);
                for (qint64 at = 0; at + 4 <= miniFat.size(); at += 4)
                    miniFat_ << u32(miniFat, at);
            }
            data = chain(e.start, miniFat_, true);
        } else {
            data = chain(e.start, fat_, false);
        }
        if (quint64(data.size()) < e.size)
            bad("stream cut short");
        data.truncate(qsizetype(e.size));
        return data;
    }

private:
    [[noreturn]] static void bad(const char* what)
    {
        fail(WorkbookFault::Damaged, QStringLiteral("compound document: ") + QLatin1String(what));
    }
    quint32 sectorCount() const { return quint32((bytes_.size() - 512) / sector_ + 1); }
    qint64 offsetOf(quint32 sector) const
    {
        const qint64 at = 512 + qint64(sector) * sector_;
        if (sector >= kEndOfChain - 3 || at + sector_ > bytes_.size())
            bad("sector outside the file");
        return at;
    }
    QByteArray chain(quint32 start, const QVector<quint32>& table, bool mini) const
    {
        QByteArray out;
        const int size = mini ? miniSector_ : sector_;
        for (quint32 s = start, n = 0; s != kEndOfChain; ++n) {
            if (s >= quint32(table.size()) || n > quint32(table.size()))
                bad("broken sector chain");
            if (mini) {
                const qint64 at = qint64(s) * size;
                if (at + size > miniStream_.size())
                    bad("mini sector outside the mini stream");
                out.append(miniStream_.constData() + at, size);
            } else {
                out.append(bytes_.constData() + offsetOf(s), size);
            }
            s = table[s];
        }
        return out;
    }

    QByteArray bytes_;
    int sector_ = 512;
    int miniSector_ = 64;
    quint32 miniCutoff_ = 4096;
    QVector<quint32> fat_;
    QVector<quint32> miniFat_;
    QByteArray miniStream_;
    QVector<DirectoryEntry> entries_;
};

// ---- The workbook stream: what libfreexl leaves out ---------------------------

enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecFilePass = 0x002F,
    RecDateMode = 0x0022,
    RecContinue = 0x003C,
    RecBoundSheet = 0x0085,
    RecXf = 0x00E0,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecFormat = 0x041E,
};

struct Record {
    quint16 type = 0;
    QByteArray data;
};

class Records {
public:
    Records(const QByteArray& stream, qint64 at) : s_(stream), at_(at) {}
    bool next(Record& r)
    {
        if (at_ < 0 || at_ + 4 > s_.size())
            return false;
        r.type = u16(s_, at_);
        const quint16 length = u16(s_, at_ + 2);
        if (at_ + 4 + length > s_.size())
            return false;
        r.data = s_.mid(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    // The type of the record that follows, 0 at the end.
    quint16 peek() const { return at_ >= 0 && at_ + 4 <= s_.size() ? u16(s_, at_) : 0; }

private:
    const QByteArray& s_;
    qint64 at_;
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
        more->next(r);
        if (r.data.isEmpty())
            return text;
        part = r.data;
    }
}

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
    QString firstSheet;       // name of the first worksheet
    bool encrypted = false;
    QHash<quint64, QString> texts; // by row << 16 | column: cached formula values and truth values
};

quint64 key(int row, int column)
{
    return (quint64(row) << 16) | quint64(column);
}

StreamCells walkWorkbookStream(const QByteArray& stream, const SheetRows& rows)
{
    StreamCells out;
    QHash<int, NumberKind> formats;
    std::vector<NumberKind> xfKinds;
    bool date1904 = false;
    qint64 sheetAt = -1;

    Records globals(stream, 0);
    Record r;
    while (globals.next(r) && r.type != RecEof) {
        switch (r.type) {
        case RecFilePass: out.encrypted = true; return out;
        case RecDateMode: date1904 = r.data.size() >= 2 && u16(r.data, 0) == 1; break;
        case RecFormat:
            if (r.data.size() >= 5)
                formats.insert(u16(r.data, 0), numberKindOfCode(unicodeString(r.data, 2, 2)));
            break;
        case RecXf:
            if (r.data.size() >= 4) {
                const int id = u16(r.data, 2);
                xfKinds.push_back(formats.contains(id) ? formats.value(id) : numberKindOfBuiltIn(id));
            }
            break;
        case RecBoundSheet:
            if (sheetAt < 0 && r.data.size() >= 8 && quint8(r.data[5]) == 0) { // a worksheet
                sheetAt = u32(r.data, 0);
                out.firstSheet = unicodeString(r.data, 6, 1);
            }
            break;
        default: break;
        }
    }
    if (sheetAt < 0)
        return out;

    Records sheet(stream, sheetAt);
    const auto wanted = [&](int row, int column) { return rows.wantsRow(row) && rows.wantsColumn(column); };
    while (sheet.next(r) && r.type != RecEof) {
        if (r.type == RecBoolErr && r.data.size() >= 8) {
            const int row = u16(r.data, 0), column = u16(r.data, 2);
            if (wanted(row, column))
                out.texts.insert(key(row, column), r.data[7] ? errorText(quint8(r.data[6]))
                                                 : r.data[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (r.type == RecFormula && r.data.size() >= 14) {
            const int row = u16(r.data, 0), column = u16(r.data, 2), xf = u16(r.data, 4);
            if (!wanted(row, column))
                continue;
            QString text;
            if (u16(r.data, 12) != 0xFFFF) {
                const double number = qFromLittleEndian<double>(r.data.constData() + 6);
                const NumberKind kind = xf < int(xfKinds.size()) ? xfKinds[std::size_t(xf)] : NumberKind::Plain;
                if (kind != NumberKind::Plain)
                    text = serialDateText(number, date1904, kind);
                if (text.isEmpty())
                    text = spreadsheetNumberText(number);
            } else {
                switch (quint8(r.data[6])) {
                case 0: { // a text: the STRING record after it
                    Record string;
                    while (sheet.peek() != RecString && sheet.peek() != 0 && sheet.peek() != RecFormula
                           && sheet.peek() != RecEof)
                        sheet.next(string); // an array or shared formula between them
                    if (sheet.peek() == RecString && sheet.next(string))
                        text = unicodeString(string.data, 0, 2, &sheet);
                    break;
                }
                case 1: text = r.data[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
                case 2: text = errorText(quint8(r.data[8])); break;
                default: break; // an empty text
                }
            }
            if (text.size() > kMaxCellCharacters)
                failCellTooLong(row, column);
            out.texts.insert(key(row, column), text);
        }
    }
    return out;
}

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

    SheetRows rows(reading);
    StreamCells extra;
    bool walked = false;
    try {
        CompoundFile compound(bytes);
        if (compound.find(QStringLiteral("EncryptedPackage")))
            fail(WorkbookFault::Encrypted, QStringLiteral("an encrypted Office package"));
        if (const auto book = compound.find(QStringLiteral("Workbook"))) {
            extra = walkWorkbookStream(compound.stream(*book), rows);
            walked = true;
        }
    } catch (const WorkbookError& e) {
        if (e.fault() != WorkbookFault::Damaged)
            throw;
        // libfreexl has the last word on whether it is damaged.
        qCInfo(lcWorkbook) << "workbook stream of" << path << "not walked:" << e.reason();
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
    if (walked && !extra.firstSheet.isEmpty()) {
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

    const unsigned int lastRow = reading.rows > 0 ? std::min(rowCount, unsigned(reading.rows)) : rowCount;
    const unsigned short lastColumn = std::min<unsigned short>(columnCount, reading.columns);
    for (unsigned int row = 0; row < lastRow; ++row) {
        for (unsigned short column = 0; column < lastColumn; ++column) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(xls.handle, row, column, &v) != FREEXL_OK)
                continue;
            QString text = cellText(v);
            if (v.type == FREEXL_CELL_NULL)
                text = extra.texts.value(key(int(row), column));
            rows.set(int(row), column, text);
        }
        if (reading.progress && row % 256 == 0 && !reading.progress(double(row) / lastRow))
            fail(WorkbookFault::Cancelled);
    }
    if (reading.progress && !reading.progress(1.0))
        fail(WorkbookFault::Cancelled);
    return rows.take();
}

} // namespace lumadex::workbook
