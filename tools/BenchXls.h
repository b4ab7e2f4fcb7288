/*
 * Builds an .xls file in memory in two layers: a BIFF workbook stream and a compound-document
 * wrapper around it. The stream holds the workbook globals (code page, a dd/mm/yyyy format, format
 * records, the sheet entry and the shared-string table), then one worksheet with its dimensions
 * and cells. The wrapper stores that stream in 4,096-byte sectors behind a header, a FAT and one
 * directory sector. The xls helpers write little-endian fields and wrap data in type-length
 * records. The sheet entry's offset is summed from the sizes of the records placed before it, so
 * those records must be finished first.
 */
#pragma once
// An Excel 97-2003 workbook (.xls) for the benchmarks: one worksheet of
// texts (shared strings), numbers and dates (dd/mm/yyyy), in a compound
// document of 4,096-byte sectors, as a spreadsheet program saves a filled
// import form.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QtEndian>

#include <vector>

namespace lumadex::bench {

struct BenchCell {
    // number holds the value of a Number cell and the serial day of a Date cell; text is read only
    // for Text cells.
    enum Kind { Empty, Text, Number, Date } kind = Empty;
    QString text;
    double number = 0; // a Date: the serial day
};

namespace xls {

inline void put16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}
inline void put32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}
inline void putDouble(QByteArray& b, double v)
{
    char raw[8];
    qToLittleEndian(v, raw);
    b.append(raw, 8);
}
// Each record is a 16-bit type, a 16-bit data length and the data, all little-endian.
inline QByteArray record(quint16 type, const QByteArray& data)
{
    QByteArray r;
    put16(r, type);
    put16(r, quint16(data.size()));
    return r + data;
}
// A string of 16-bit characters, its count in `countBytes` bytes.
inline QByteArray wideString(const QString& s, int countBytes)
{
    QByteArray b;
    if (countBytes == 1)
        b.append(char(s.size()));
    else
        put16(b, quint16(s.size()));
    // One byte 0x01 precedes the UTF-16 code units, two bytes each, and the count is also in code
    // units: "Siswa" with countBytes 1 is 1 + 1 + 10 = 12 bytes.
    b.append('\x01');
    b.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return b;
}

} // namespace xls

// Writes rows (row 1 first) as the first worksheet "Siswa"; false when the
// file cannot be written.
inline bool writeBenchXls(const QString& path, const std::vector<std::vector<BenchCell>>& rows)
{
    using namespace xls;
    QByteArray bof;
    // Both BOF records share these 16 bytes; the worksheet's copy changes only the second word,
    // from 0x0005 to 0x0010.
    put16(bof, 0x0600);
    put16(bof, 0x0005);
    bof.append(QByteArray(12, '\0'));
    QByteArray sheetBof = bof;
    sheetBof[2] = 0x10;

    // The cells, their texts gathered into the shared strings.
    QHash<QString, quint32> index;
    std::vector<QString> strings;
    quint32 textCells = 0;
    QByteArray cells;
    quint16 columns = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const BenchCell& cell = rows[r][c];
            if (cell.kind == BenchCell::Empty)
                continue;
            // columns tracks one past the last used column index, for the dimensions record; empty
            // cells neither count nor produce a record.
            columns = std::max<quint16>(columns, quint16(c + 1));
            QByteArray d;
            put16(d, quint16(r));
            put16(d, quint16(c));
            if (cell.kind == BenchCell::Text) {
                // Text and number cells use format record 15 and dates use record 16, the one
                // built with format 164 (dd/mm/yyyy) below.
                put16(d, 15);
                // Texts are stored once: "Ani", "Budi", "Ani" give strings {Ani, Budi}, indices 0,
                // 1, 0, and textCells 3, which the SST header needs besides the unique count.
                auto at = index.constFind(cell.text);
                if (at == index.constEnd()) {
                    at = index.insert(cell.text, quint32(strings.size()));
                    strings.push_back(cell.text);
                }
                put32(d, *at);
                ++textCells;
                cells += record(0x00FD, d);
            } else {
                put16(d, cell.kind == BenchCell::Date ? 16 : 15);
                putDouble(d, cell.number);
                cells += record(0x0203, d);
            }
        }
    }
    // SST, then CONTINUE records; a string is never split.
    QByteArray sst;
    QByteArray part;
    put32(part, textCells);
    put32(part, quint32(strings.size()));
    bool first = true;
    for (const QString& s : strings) {
        const QByteArray one = wideString(s, 2);
        // Record data stays within 8,224 bytes: a string that would cross the limit opens the next
        // CONTINUE record instead, so no string is split and the 8-byte counts stay in the first
        // record. With no texts, a single SST holding only the counts is written.
        if (part.size() + one.size() > 8224) {
            sst += record(first ? 0x00FC : 0x003C, part);
            part.clear();
            first = false;
        }
        part += one;
    }
    sst += record(first ? 0x00FC : 0x003C, part);

    QByteArray format;
    put16(format, 164);
    format += wideString(QStringLiteral("dd/mm/yyyy"), 2);
    const auto xf = [](quint16 fmt, bool style) {
        QByteArray d;
        put16(d, 0);
        put16(d, fmt);
        put16(d, style ? 0xFFF5 : 0x0001);
        d.append(QByteArray(14, '\0'));
        return record(0x00E0, d);
    };
    QByteArray codePage;
    put16(codePage, 1200);
    QByteArray globalsHead = record(0x0809, bof) + record(0x0042, codePage) + record(0x041E, format);
    // Format records 0 to 14 are style records and 15 is a cell record, all with format 0; record
    // 16 carries format 164, matching the indices the cells use.
    for (int i = 0; i < 16; ++i)
        globalsHead += xf(0, i < 15);
    globalsHead += xf(164, false);
    const QByteArray name = wideString(QStringLiteral("Siswa"), 1);
    const QByteArray eof = record(0x000A, QByteArray());
    // A 4-byte record header, 4 bytes of offset, 2 of flags, then the name: 4 + 6 + 12 = 22 bytes
    // for "Siswa".
    const int boundSheetSize = 4 + 6 + int(name.size());
    QByteArray boundSheet;
    // The worksheet BOF's position in the stream is everything before it: the globals head, this
    // record, the SST records and the globals' EOF, in the order the stream is assembled below.
    put32(boundSheet, quint32(globalsHead.size() + boundSheetSize + sst.size() + eof.size()));
    put16(boundSheet, 0);
    boundSheet += name;
    QByteArray dimensions;
    put32(dimensions, 0);
    // Rows run from 0 to one past the last row, columns from 0 to one past the last non-empty
    // column.
    put32(dimensions, quint32(rows.size()));
    put16(dimensions, 0);
    put16(dimensions, columns);
    put16(dimensions, 0);
    QByteArray stream = globalsHead + record(0x0085, boundSheet) + sst + eof + record(0x0809, sheetBof)
        + record(0x0200, dimensions) + cells + eof;
    // Keeps the Workbook stream at one full sector or more; the header declares no mini FAT, so
    // the stream must sit in regular sectors.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));

    // The compound document: FAT sectors, one directory sector, the stream.
    constexpr int kSector = 4096;
    constexpr quint32 kEnd = 0xFFFFFFFE;
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    quint32 fatSectors = 1;
    // A FAT sector holds 1,024 entries, which must cover the FAT sectors, the directory and the
    // stream. For 2,000 stream sectors, one FAT sector needs 2,002 entries, too many; two need
    // 2,003, which fit.
    while (fatSectors * (kSector / 4) < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // The header lists at most 109 FAT sectors and no DIFAT is written, so a larger stream is
    // refused.
    if (fatSectors > 109)
        return false;
    QByteArray fat;
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD);
    put32(fat, kEnd); // the directory
    // Sector order is FAT first, the directory next, then the stream chained sector to sector; one
    // FAT sector and three stream sectors give the entries marker, kEnd, 3, 4, kEnd.
    const quint32 streamStart = fatSectors + 1;
    for (quint32 i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? streamStart + i + 1 : kEnd);
    // The unused entries are filled with 0xFF bytes up to whole FAT sectors.
    fat.append(QByteArray(int(fatSectors) * kSector - fat.size(), '\xFF'));

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x3E);
    put16(header, 4);
    put16(header, 0xFFFE);
    put16(header, 12);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 1); // directory sectors
    put32(header, fatSectors);
    put32(header, fatSectors); // the directory's sector
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEnd); // no mini FAT
    put32(header, 0);
    put32(header, kEnd); // no DIFAT
    put32(header, 0);
    // The header's 109 slots list FAT sectors 0 to fatSectors - 1, and the rest hold 0xFFFFFFFF.
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? i : 0xFFFFFFFF);
    header.append(QByteArray(kSector - header.size(), '\0'));

    const auto entry = [](const QString& entryName, char type, quint32 child, quint32 start, quint64 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < entryName.size(); ++i)
            qToLittleEndian<quint16>(entryName[i].unicode(), e.data() + 2 * i);
        // Name length in bytes, terminator included: "Workbook" gives 2 * 9 = 18.
        qToLittleEndian<quint16>(quint16(2 * (entryName.size() + 1)), e.data() + 64);
        e[66] = type;
        e[67] = 1;
        qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 68);
        qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 72);
        qToLittleEndian<quint32>(child, e.data() + 76);
        qToLittleEndian<quint32>(start, e.data() + 116);
        qToLittleEndian<quint64>(size, e.data() + 120);
        return e;
    };
    // The root's child 1 is the Workbook entry, second in the directory; stream.size() is taken
    // before the padding to whole sectors, so the recorded size leaves that padding out.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0)
        + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, streamStart, quint64(stream.size()));
    directory.append(QByteArray(kSector - directory.size(), '\0'));
    stream.append(QByteArray(int(streamSectors) * kSector - stream.size(), '\0'));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray all = header + fat + directory + stream;
    // Succeeds only when every byte was written and the flush succeeded.
    return file.write(all) == all.size() && file.flush();
}

} // namespace lumadex::bench
