#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"

#include "tests/support/WorkbookFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <limits>

using namespace lumadex;
using namespace lumadex::test;

namespace {

const QString kXlsFixture = QStringLiteral(LUMADEX_TEST_DATA "/filled-template.xls");

class WorkbookReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QString zip(const QString& name, const std::vector<std::pair<QString, QByteArray>>& parts) const
    {
        EXPECT_TRUE(writeZip(file(name), parts));
        return file(name);
    }
    static WorkbookFault faultOf(const QString& path)
    {
        try {
            readFirstWorksheet(path);
        } catch (const WorkbookError& e) {
            EXPECT_FALSE(e.reason().isEmpty());
            return e.fault();
        }
        ADD_FAILURE() << "read without a fault: " << path.toStdString();
        return WorkbookFault::Unreadable;
    }
};

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A compound document holding the given streams, each padded to at least
// 4,096 bytes so none lies in the mini stream: of 512-byte sectors, or of
// 4,096-byte ones for streams of more than the 7 MB the FAT sectors listed
// in the header reach with 512.
QByteArray compoundFile(const std::vector<std::pair<QString, QByteArray>>& streams, int sectorBytes = 512)
{
    constexpr quint32 end = 0xFFFFFFFE;
    const int perSector = sectorBytes / 4;
    std::vector<QByteArray> data;
    for (const auto& s : streams) {
        QByteArray d = s.second;
        if (d.size() < 4096)
            d.append(QByteArray(4096 - d.size(), '\0'));
        d.append(QByteArray((sectorBytes - d.size() % sectorBytes) % sectorBytes, '\0'));
        data.push_back(d);
    }
    const int dirSectors = int(streams.size() + 1 + sectorBytes / 128 - 1) / (sectorBytes / 128);
    qint64 sectors = dirSectors;
    for (const QByteArray& d : data)
        sectors += d.size() / sectorBytes;
    int fatSectors = 1;
    while (qint64(fatSectors) * perSector < fatSectors + sectors)
        ++fatSectors;
    EXPECT_LE(fatSectors, 109);
    QVector<quint32> fat(fatSectors, 0xFFFFFFFD);
    for (int i = 0; i < dirSectors; ++i)
        fat << (i + 1 < dirSectors ? quint32(fat.size() + 1) : end);
    QVector<quint32> starts;
    for (const QByteArray& d : data) {
        starts << quint32(fat.size());
        const qsizetype n = d.size() / sectorBytes;
        for (qsizetype i = 0; i < n; ++i)
            fat << (i + 1 < n ? quint32(fat.size() + 1) : end);
    }
    while (fat.size() < fatSectors * perSector)
        fat << 0xFFFFFFFF;

    QByteArray header(sectorBytes, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    qToLittleEndian<quint16>(0x3E, header.data() + 24);
    qToLittleEndian<quint16>(sectorBytes == 512 ? 3 : 4, header.data() + 26);
    qToLittleEndian<quint16>(0xFFFE, header.data() + 28);
    qToLittleEndian<quint16>(sectorBytes == 512 ? 9 : 12, header.data() + 30);
    qToLittleEndian<quint16>(6, header.data() + 32);
    if (sectorBytes != 512)
        qToLittleEndian<quint32>(quint32(dirSectors), header.data() + 40);
    qToLittleEndian<quint32>(quint32(fatSectors), header.data() + 44); // FAT sectors
    qToLittleEndian<quint32>(quint32(fatSectors), header.data() + 48); // first directory sector
    qToLittleEndian<quint32>(4096, header.data() + 56);
    qToLittleEndian<quint32>(end, header.data() + 60);
    qToLittleEndian<quint32>(end, header.data() + 68);
    for (int i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i < fatSectors ? quint32(i) : 0xFFFFFFFF, header.data() + 76 + 4 * i);

    QByteArray sectorBytesOut;
    sectorBytesOut.reserve(qsizetype(fat.size()) * 4);
    for (const quint32 v : fat)
        sectorBytesOut += le32(v);
    QByteArray directory;
    const auto entry = [&](const QString& name, int type, quint32 right, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name[i].unicode(), e.data() + 2 * i);
        qToLittleEndian<quint16>(quint16(2 * (name.size() + 1)), e.data() + 64);
        e[66] = char(type);
        e[67] = 1;
        qToLittleEndian<quint32>(0xFFFFFFFF, e.data() + 68);
        qToLittleEndian<quint32>(right, e.data() + 72);
        qToLittleEndian<quint32>(child, e.data() + 76);
        qToLittleEndian<quint32>(start, e.data() + 116);
        qToLittleEndian<quint32>(size, e.data() + 120);
        directory += e;
    };
    entry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1, end, 0);
    for (std::size_t i = 0; i < streams.size(); ++i)
        entry(streams[i].first, 2, i + 1 < streams.size() ? quint32(i + 2) : 0xFFFFFFFF, 0xFFFFFFFF, starts[int(i)],
              quint32(std::max<qsizetype>(4096, streams[i].second.size())));
    directory.append(QByteArray(dirSectors * sectorBytes - directory.size(), '\0'));
    sectorBytesOut += directory;
    for (const QByteArray& d : data)
        sectorBytesOut += d;
    return header + sectorBytesOut;
}

QByteArray biffRecord(quint16 type, const QByteArray& data)
{
    QByteArray r(4, '\0');
    qToLittleEndian(type, r.data());
    qToLittleEndian(quint16(data.size()), r.data() + 2);
    return r + data;
}

QByteArray alphabetRun(int length)
{
    return QByteArray("abcdefghijklmnopqrstuvwxyz").repeated(length / 26 + 1).left(length);
}

// A workbook of one worksheet whose cell A1 holds a shared string of
// `length` letters (alphabetRun), split over CONTINUE records as a
// spreadsheet splits it.
QByteArray sharedStringWorkbook(int length)
{
    const QByteArray letters = alphabetRun(length);
    QByteArray sst = le32(1) + le32(1) + QByteArray(3, '\0');
    qToLittleEndian<quint16>(quint16(length), sst.data() + 8);
    const int first = 8224 - int(sst.size());
    QByteArray strings = biffRecord(0x00FC, sst + letters.left(first));
    for (int at = first; at < length; at += 8223)
        strings += biffRecord(0x003C, QByteArray(1, '\0') + letters.mid(at, 8223));
    const QByteArray bof = QByteArray("\x00\x06\x05\x00", 4) + QByteArray(12, '\0');
    const auto boundSheet = [](quint32 at) { return biffRecord(0x0085, le32(at) + QByteArray("\x00\x00\x01\x00S", 5)); };
    const QByteArray eof = biffRecord(0x000A, QByteArray());
    const auto globals = [&](quint32 sheetAt) { return biffRecord(0x0809, bof) + boundSheet(sheetAt) + strings + eof; };
    QByteArray sheetBof = bof;
    sheetBof[2] = 0x10;
    QByteArray cell(10, '\0'); // row 0, column 0, format 0, string 0
    const QByteArray sheet = biffRecord(0x0809, sheetBof)
        + biffRecord(0x0200, le32(0) + le32(1) + QByteArray("\x00\x00\x01\x00\x00\x00", 6))
        + biffRecord(0x00FD, cell) + eof;
    return compoundFile({{QStringLiteral("Workbook"), globals(quint32(globals(0).size())) + sheet}});
}

// The filled template's rows as a reader gives them: raw texts.
std::vector<QStringList> filledTemplateCells()
{
    std::vector<QStringList> rows = filledTemplatePreview();
    for (QStringList& row : rows)
        for (int c = 1; c < row.size(); ++c)
            row[c].replace(QLatin1Char('`'), QLatin1Char('\''));
    return rows;
}

} // namespace

TEST_F(WorkbookReaderTest, FormatIsToldByTheFirstBytes)
{
    EXPECT_EQ(workbookFormat(QByteArray("PK\x03\x04\x14\x00", 6)), WorkbookFormat::Xlsx);
    EXPECT_EQ(workbookFormat(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)), WorkbookFormat::Xls);
    EXPECT_EQ(workbookFormat(QByteArray("No;NIS;Nama")), WorkbookFormat::Unknown);
    EXPECT_EQ(workbookFormat(QByteArray()), WorkbookFormat::Unknown);
}

// The same workbook as .xlsx and as .xls, each also under the other's
// extension: the first sheet, rows 2-4 with the texts a spreadsheet shows
// (number, date, rich text, cached formula values, truth value), row 5
// without column A, row 6 after it.
TEST_F(WorkbookReaderTest, FilledTemplateReadsAlikeInBothFormats)
{
    const QString xlsx = file(QStringLiteral("filled.xlsx"));
    ASSERT_TRUE(writeFilledTemplate(xlsx, {QStringLiteral("No"), QStringLiteral("NIS")}));
    QFile::copy(xlsx, file(QStringLiteral("xlsx-named.xls")));
    QFile::copy(kXlsFixture, file(QStringLiteral("xls-named.xlsx")));
    const std::vector<QStringList> expected = filledTemplateCells();
    for (const QString& path : {xlsx, kXlsFixture, file(QStringLiteral("xlsx-named.xls")),
                                file(QStringLiteral("xls-named.xlsx"))}) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<QStringList> rows = readFirstWorksheet(path);
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0].value(0), QStringLiteral("No"));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 12; ++c)
                EXPECT_EQ(rows[std::size_t(r) + 1].value(c), expected[std::size_t(r)].at(c)) << "row " << r + 2 << " column " << c;
        EXPECT_EQ(rows[4].value(0), QString());
        EXPECT_EQ(rows[4].value(1), QStringLiteral("2024/005"));
        EXPECT_EQ(rows[5].value(0), QStringLiteral("5"));
    }
}

// A workbook stream in the FAT's sectors (the filled template's lies in the
// mini stream): shared strings split over a CONTINUE record, a date, RK and
// MULRK numbers, a label, a truth value, a formula's cached text.
TEST_F(WorkbookReaderTest, XlsStreamInTheFatSectorsReadsEveryKindOfCell)
{
    const std::vector<QStringList> rows =
        readFirstWorksheet(QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/minimal-biff8.xls"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], QStringList{QStringLiteral("No")});
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("1"), QStringLiteral("Siti Nur'aini"), QString(), QString(),
                                    QStringLiteral("15/03/2009"), QString(), QString(), QStringLiteral("Jl. Merdeka"),
                                    QString(), QStringLiteral("42"), QStringLiteral("TRUE")}));
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("2"), QStringLiteral("7"), QString(), QStringLiteral("Budi")}));
    EXPECT_EQ(rows[3].value(0), QStringLiteral("3"));
    EXPECT_EQ(rows[3].value(7), QStringLiteral("Jalan Asia Afrika Nomor ").repeated(4));
}

// Shared strings running on through several CONTINUE records, the width
// of their characters changing from record to record, their formatting
// runs and phonetic data going on in the next record: the .xls reads
// exactly as the same rows written as .xlsx.
TEST_F(WorkbookReaderTest, LongSharedStringsReadAsTheSameRowsInXlsx)
{
    const auto letters = [](char16_t first, int span, int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(char16_t(first + i % span));
        return text;
    };
    const QString plain = letters(u'a', 26, 20000);
    const QString wide = letters(u'\u0100', 128, 8200);
    const QString mixed = letters(u'A', 26, 6000) + letters(u'\u0100', 128, 4000) + letters(u'a', 26, 9000);
    const struct {
        const char* file;
        std::vector<QStringList> rows;
    } cases[] = {
        {"long-shared-strings.xls",
         {{QStringLiteral("No"), QStringLiteral("NIS"), QStringLiteral("Nama"), QStringLiteral("Alamat")},
          {QStringLiteral("1"), QStringLiteral("2024/001"), QStringLiteral("Siti Nur'aini"), QStringLiteral("Bandung")},
          {QStringLiteral("2"), QStringLiteral("2024/002"), plain, QStringLiteral("Garut")},
          {QStringLiteral("3"), QStringLiteral("2024/003"), QStringLiteral("Budi"), wide},
          {QStringLiteral("4"), QStringLiteral("2024/004"), mixed, QStringLiteral("Jl. Merdeka")}}},
        // Saved by LibreOffice 7.4 from a .csv of these rows.
        {"libreoffice-long-cells.xls",
         {{QStringLiteral("No"), QStringLiteral("NIS"), QStringLiteral("Nama"), QStringLiteral("Alamat")},
          {QStringLiteral("1"), QStringLiteral("2027001"), QStringLiteral("Siti Nur'aini"), QStringLiteral("Bandung")},
          {QStringLiteral("2"), QStringLiteral("2027002"), QStringLiteral("Budi"), plain},
          {QStringLiteral("3"), QStringLiteral("2027003"), wide, QStringLiteral("Garut")}}},
        {"shared-strings-in-small-records.xls",
         {{QStringLiteral("No"), QStringLiteral("Nama"), QStringLiteral("Alamat")},
          {QStringLiteral("1"), QStringLiteral("Siti Nur'aini"), QStringLiteral("Jalan \u0100badi Nomor 12")},
          {QStringLiteral("2"), letters(u'a', 26, 300), letters(u'\u0100', 128, 150)},
          {QStringLiteral("3"), QStringLiteral("Budi"),
           letters(u'A', 26, 100) + letters(u'\u0100', 128, 100) + letters(u'a', 26, 100)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString xlsx = file(QStringLiteral("same.xlsx"));
        {
            XlsxWorkbook book(xlsx);
            XlsxSheet sheet = book.addSheet(QStringLiteral("Data"));
            for (std::size_t r = 0; r < c.rows.size(); ++r)
                for (int col = 0; col < c.rows[r].size(); ++col) {
                    if (r > 0 && (col == 0 || c.rows[r][col].startsWith(QStringLiteral("2027"))))
                        sheet.writeNumber(int(r), col, c.rows[r][col].toDouble());
                    else
                        sheet.writeText(int(r), col, c.rows[r][col]);
                }
            book.save();
        }
        const std::vector<QStringList> fromXls =
            readFirstWorksheet(QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/") + QLatin1String(c.file));
        const std::vector<QStringList> fromXlsx = readFirstWorksheet(xlsx);
        ASSERT_EQ(fromXls.size(), c.rows.size());
        ASSERT_EQ(fromXlsx.size(), c.rows.size());
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            for (int col = 0; col < c.rows[r].size(); ++col) {
                EXPECT_EQ(fromXls[r].value(col), c.rows[r][col]) << "row " << r + 1 << " column " << col;
                EXPECT_EQ(fromXlsx[r].value(col), fromXls[r].value(col)) << "row " << r + 1 << " column " << col;
            }
        }
    }
}

// Small workbook streams in the mini stream, their mini sectors out of
// order behind another stream's, one with an empty record before its
// cells; a chart sheet of the worksheet's name before it, its substream
// holding cells of its own (only the worksheet's show); shared strings of
// no letter and of one.
TEST_F(WorkbookReaderTest, XlsSeedsReadTheFirstWorksheetsCellsOnly)
{
    const QStringList form[] = {
        {QStringLiteral("No"), QStringLiteral("NIS"), QStringLiteral("Nama"), QStringLiteral("Alamat")},
        {QStringLiteral("1"), QStringLiteral("2024/001"), QStringLiteral("Siti Nur'aini"), QStringLiteral("Bandung")},
        {QStringLiteral("2"), QStringLiteral("0012345679"), QStringLiteral("Budi"), QStringLiteral("Jl. Merdeka")},
    };
    const struct {
        const char* file;
        std::vector<QStringList> rows;
    } cases[] = {
        {"mini-stream.xls", {form[0], form[1], form[2]}},
        {"mini-stream-empty-record.xls", {form[0], form[1], form[2]}},
        {"two-sheets-one-name.xls",
         {{QStringLiteral("No"), QStringLiteral("Nama")},
          {QStringLiteral("1"), QStringLiteral("Budi Lembar B")},
          {QStringLiteral("2"), QStringLiteral("Siti Lembar B")}}},
        {"shared-strings-empty-and-one-letter.xls", {{QStringLiteral("x")}, {QString(), QStringLiteral("x")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(readFirstWorksheet(QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/") + QLatin1String(c.file)),
                  c.rows);
    }
}

// The import form of 300 students as xlwt writes it and as Gnumeric saves
// it, as Excel 97-2003 and as .xlsx: the three read alike, cell for cell,
// with leading zeros, dates, emoji, right-to-left text and cells of 20,000
// letters, 8,200 two-byte characters and 32,767 letters.
TEST_F(WorkbookReaderTest, XlsFormsOfOtherProgramsReadAsTheirXlsxTwin)
{
    const QString corpus = QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/");
    const std::vector<QStringList> twin = readFirstWorksheet(corpus + QStringLiteral("gnumeric-form.xlsx"));
    ASSERT_EQ(twin.size(), 301u);
    EXPECT_EQ(twin[1], (QStringList{QStringLiteral("1"), QStringLiteral("2024/001"), QStringLiteral("0012345679"),
                                    QStringLiteral("Ayu \U0001F600 Lestari"), QStringLiteral("02/02/2009"),
                                    QStringLiteral("Islam"), QStringLiteral("L"), QStringLiteral("Jl. Merdeka No. 1"),
                                    QStringLiteral("VII-B"), QStringLiteral("0.25"), QString(),
                                    QStringLiteral("Kelas 7B")}));
    EXPECT_EQ(twin[2].value(3), QStringLiteral("\u0645\u0631\u064a\u0645 \u0627\u0644\u0639\u0644\u064a"));
    EXPECT_EQ(twin[5].value(7).size(), 20000);
    EXPECT_EQ(twin[6].value(7).size(), 8200);
    EXPECT_EQ(twin[6].value(7).front(), QChar(0x0100));
    EXPECT_EQ(twin[7].value(7).size(), 32767);
    for (const char* name : {"xlwt-form.xls", "gnumeric-form.xls"}) {
        SCOPED_TRACE(name);
        const std::vector<QStringList> rows = readFirstWorksheet(corpus + QLatin1String(name));
        ASSERT_EQ(rows.size(), twin.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 12; ++c)
                ASSERT_EQ(rows[r].value(c), twin[r].value(c)) << "row " << r + 1 << " column " << c;
    }
}

// A workbook the reader does not read is told as what it is, never as
// damaged, with the advice to save it as .xlsx: an Excel 5.0/95 workbook
// (one hand-made, one saved by Gnumeric) and an encrypted one.
TEST_F(WorkbookReaderTest, XlsWorkbooksTheReaderDoesNotReadAreToldWhatTheyAre)
{
    const QString unsupported = QStringLiteral(LUMADEX_TEST_DATA "/workbook-unsupported/");
    const QByteArray bof = QByteArray("\x00\x06\x05\x00", 4) + QByteArray(12, '\0');
    const struct {
        QString path;
        WorkbookFault fault;
        QString says;
    } cases[] = {
        {unsupported + QStringLiteral("excel95-minimal.xls"), WorkbookFault::Unsupported,
         QStringLiteral("Excel 5.0/95")},
        {unsupported + QStringLiteral("gnumeric-excel95-form.xls"), WorkbookFault::Unsupported,
         QStringLiteral("Excel 5.0/95")},
        {write(QStringLiteral("locked.xls"),
               compoundFile({{QStringLiteral("Workbook"), biffRecord(0x0809, bof)
                                                              + biffRecord(0x002F, QByteArray(6, '\0'))
                                                              + biffRecord(0x000A, QByteArray())}})),
         WorkbookFault::Encrypted, QStringLiteral("kata sandi")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            readFirstWorksheet(c.path);
            ADD_FAILURE() << "read";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.fault(), c.fault);
            EXPECT_TRUE(e.reason().contains(c.says)) << e.reason().toStdString();
            EXPECT_TRUE(e.reason().contains(QStringLiteral("Excel Workbook (.xlsx)"))) << e.reason().toStdString();
            EXPECT_FALSE(e.reason().contains(QStringLiteral("rusak"))) << e.reason().toStdString();
        }
    }
}

// A sound .xls of a code page the reader does not know is not called
// damaged: the reason says why and advises saving it as .xlsx.
TEST_F(WorkbookReaderTest, AnXlsOfAnUnknownCodePageIsRefusedWithItsReason)
{
    QFile seed(QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/minimal-biff8.xls"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    QByteArray bytes = seed.readAll();
    const QByteArray codePage("\x42\x00\x02\x00\xb0\x04", 6); // UTF-16
    ASSERT_EQ(bytes.count(codePage), 1);
    bytes.replace(codePage, QByteArray("\x42\x00\x02\x00\x34\x12", 6));
    try {
        readFirstWorksheet(write(QStringLiteral("code-page.xls"), bytes));
        ADD_FAILURE() << "read";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.fault(), WorkbookFault::Unsupported);
        EXPECT_TRUE(e.reason().contains(QStringLiteral("kode halaman (code page) 4660"))) << e.reason().toStdString();
        EXPECT_TRUE(e.reason().contains(QStringLiteral(".xlsx"))) << e.reason().toStdString();
        EXPECT_FALSE(e.reason().contains(QStringLiteral("rusak"))) << e.reason().toStdString();
    }
}

// A shared string is read up to a cell's limit; one character more is
// refused as too long, naming the cell.
TEST_F(WorkbookReaderTest, XlsSharedStringsAreReadUpToTheCellLimit)
{
    const QString longest = write(QStringLiteral("longest.xls"), sharedStringWorkbook(kMaxCellCharacters));
    const std::vector<QStringList> rows = readFirstWorksheet(longest);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0), QString::fromLatin1(alphabetRun(kMaxCellCharacters)));
    const QString tooLong = write(QStringLiteral("too-long.xls"), sharedStringWorkbook(kMaxCellCharacters + 1));
    try {
        readFirstWorksheet(tooLong);
        ADD_FAILURE() << "read";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.fault(), WorkbookFault::CellTooLong);
        EXPECT_TRUE(e.reason().contains(QStringLiteral("A1"))) << e.reason().toStdString();
    }
}

TEST_F(WorkbookReaderTest, ReadsOnlyTheColumnsAndRowsAsked)
{
    const QString xlsx = file(QStringLiteral("filled.xlsx"));
    ASSERT_TRUE(writeFilledTemplate(xlsx, {QStringLiteral("No")}));
    for (const QString& path : {xlsx, kXlsFixture}) {
        SheetReading reading;
        reading.columns = 2;
        reading.rows = 3;
        const std::vector<QStringList> rows = readFirstWorksheet(path, reading);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2], (QStringList{QStringLiteral("2"), QStringLiteral("2024'002")}));
    }
}

// Cell values of hand-written parts: the forms other programs write.
TEST_F(WorkbookReaderTest, CellValuesAsTheSheetShowsThem)
{
    const QByteArray styles =
        "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"[$-409]d\\-mmm\\-yy;@\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"&quot;Rp&quot;\\ #,##0.00\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/></numFmts>"
        "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"20\"/><xf numFmtId=\"22\"/></cellXfs>";
    const QByteArray shared = "<si><t>satu</t></si>"
                              "<si><r><t>Ti</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ga </t></r>"
                              "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>";
    const QByteArray sheet =
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
        "<c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"b\"><v>0</v></c>"
        "<c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c r=\"E1\" t=\"str\"><f>A1</f><v>inline</v></c>"
        "<c r=\"F1\" t=\"d\"><v>2009-03-15T00:00:00</v></c>"
        "<c r=\"G1\" s=\"1\"><v>39887</v></c>"
        "<c r=\"H1\" s=\"2\"><v>39887.5</v></c>"
        "<c r=\"I1\" s=\"3\"><v>1500</v></c>"
        "<c r=\"J1\" s=\"4\"><v>0.75</v></c>"
        "<c r=\"K1\" s=\"5\"><v>39887.25</v></c>"
        "<c r=\"L1\" s=\"0\"><v>0.30000000000000004</v></c>"
        "<c r=\"M1\"><v>1</v></c>" // past the columns read
        "</row>"
        "<row><c><v>12.0</v></c><c><v>1E+20</v></c><c><v>-0</v></c><c><v>123456789012</v></c>"
        "<c t=\"s\"><v>0</v></c><c s=\"1\"><v>-5</v></c><c s=\"2\"><v>1</v></c></row>"
        "<row r=\"5\"><c r=\"C5\"/><c r=\"D5\" t=\"inlineStr\"><is><t/></is></c></row>";
    const QString path = zip(QStringLiteral("cells.xlsx"), minimalXlsxParts(sheet, shared, styles));
    const std::vector<QStringList> rows = readFirstWorksheet(path);
    ASSERT_EQ(rows.size(), 2u); // row 5 holds no value
    EXPECT_EQ(rows[0],
              (QStringList{QStringLiteral("inline"), QStringLiteral("Tiga "), QStringLiteral("FALSE"),
                           QStringLiteral("#DIV/0!"), QStringLiteral("inline"), QStringLiteral("15/03/2009"),
                           QStringLiteral("15/03/2009"), QStringLiteral("15/03/2009 12:00:00"), QStringLiteral("1500"),
                           QStringLiteral("18:00:00"), QStringLiteral("15/03/2009 06:00:00"), QStringLiteral("0.3")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("12"), QStringLiteral("1E+20"), QStringLiteral("0"),
                                    QStringLiteral("123456789012"), QStringLiteral("satu"), QStringLiteral("-5"),
                                    QStringLiteral("01/01/1900")}));
}

TEST_F(WorkbookReaderTest, ProgressIsReportedAndCanCancel)
{
    const QString xlsx = file(QStringLiteral("filled.xlsx"));
    ASSERT_TRUE(writeFilledTemplate(xlsx, {QStringLiteral("No")}));
    for (const QString& path : {xlsx, kXlsFixture}) {
        std::vector<double> seen;
        SheetReading reading;
        reading.progress = [&](double done) {
            seen.push_back(done);
            return true;
        };
        readFirstWorksheet(path, reading);
        ASSERT_FALSE(seen.empty());
        EXPECT_DOUBLE_EQ(seen.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

        reading.progress = [](double) { return false; };
        try {
            readFirstWorksheet(path, reading);
            ADD_FAILURE() << "not cancelled";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.fault(), WorkbookFault::Cancelled);
        }
    }
}

// The walk over a long .xls workbook stream reports progress, and stops
// when asked.
TEST_F(WorkbookReaderTest, XlsStreamWalkReportsProgressAndCanBeCancelled)
{
    const QByteArray bof = QByteArray("\x00\x06\x05\x00", 4) + QByteArray(12, '\0');
    const QByteArray eof = biffRecord(0x000A, QByteArray());
    const auto globals = [&](quint32 sheetAt) {
        return biffRecord(0x0809, bof) + biffRecord(0x0085, le32(sheetAt) + QByteArray("\x00\x00\x01\x00S", 5)) + eof;
    };
    QByteArray stream = globals(quint32(globals(0).size())) + biffRecord(0x0809, bof);
    for (int i = 0; i < 4200; ++i) // blank cells, in the one FAT sector compoundFile() writes
        stream += biffRecord(0x0201, QByteArray(6, '\0'));
    stream += eof;
    const QString path = write(QStringLiteral("long.xls"), compoundFile({{QStringLiteral("Workbook"), stream}}));
    std::vector<double> seen;
    SheetReading reading;
    reading.progress = [&](double done) {
        seen.push_back(done);
        return false;
    };
    try {
        readFirstWorksheet(path, reading);
        ADD_FAILURE() << "not cancelled";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.fault(), WorkbookFault::Cancelled);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_GT(seen[0], 0.0);
    EXPECT_LT(seen[0], 1.0);

    // Read to its end, the part done only grows, up to the whole.
    seen.clear();
    reading.progress = [&](double done) {
        seen.push_back(done);
        return true;
    };
    readFirstWorksheet(path, reading);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
}

TEST_F(WorkbookReaderTest, FilesThatAreNoReadableWorkbookAreRefusedWithTheirReason)
{
    const QString xlsx = file(QStringLiteral("filled.xlsx"));
    ASSERT_TRUE(writeFilledTemplate(xlsx, {QStringLiteral("No")}));
    QFile full(xlsx);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    QFile xlsFile(kXlsFixture);
    ASSERT_TRUE(xlsFile.open(QIODevice::ReadOnly));
    const QByteArray xls = xlsFile.readAll();

    const std::vector<std::pair<QString, QByteArray>> parts = minimalXlsxParts("<row r=\"1\"><c><v>1</v></c></row>");
    auto withoutWorksheet = parts;
    withoutWorksheet[3].second.replace("/worksheet\"", "/chartsheet\"");
    auto withoutWorkbook = parts;
    withoutWorkbook.erase(withoutWorkbook.begin() + 1, withoutWorkbook.begin() + 3);
    auto brokenXml = parts;
    brokenXml[4].second.replace("</sheetData>", "<sheetData>");

    const struct {
        const char* name;
        QString path;
        WorkbookFault fault;
    } cases[] = {
        {"text file renamed", write(QStringLiteral("notes.xlsx"), "NIS;Nama\n1;Budi\n"), WorkbookFault::NotWorkbook},
        {"empty file", write(QStringLiteral("empty.xlsx"), QByteArray()), WorkbookFault::NotWorkbook},
        {"missing file", file(QStringLiteral("none.xlsx")), WorkbookFault::Unreadable},
        {"truncated xlsx", write(QStringLiteral("cut.xlsx"), bytes.left(bytes.size() / 2)), WorkbookFault::Damaged},
        {"truncated xls", write(QStringLiteral("cut.xls"), xls.left(1536)), WorkbookFault::Damaged},
        {"zip of something else", zip(QStringLiteral("other.xlsx"), {{QStringLiteral("readme.txt"), "hello"}}),
         WorkbookFault::NotWorkbook},
        {"no workbook part", zip(QStringLiteral("noworkbook.xlsx"), withoutWorkbook), WorkbookFault::NotWorkbook},
        {"only a chart sheet", zip(QStringLiteral("chart.xlsx"), withoutWorksheet), WorkbookFault::NoWorksheet},
        {"broken sheet XML", zip(QStringLiteral("broken.xlsx"), brokenXml), WorkbookFault::Damaged},
        {"row past a sheet's last row",
         zip(QStringLiteral("farrow.xlsx"), minimalXlsxParts("<row r=\"2000000000\"><c><v>1</v></c></row>")),
         WorkbookFault::Damaged},
        {"encrypted package",
         write(QStringLiteral("locked.xlsx"),
               compoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(200, 'i')},
                             {QStringLiteral("EncryptedPackage"), QByteArray(5000, 'x')}})),
         WorkbookFault::Encrypted},
        {"xls with a password",
         write(QStringLiteral("locked.xls"),
               compoundFile({{QStringLiteral("Workbook"), biffRecord(0x0809, QByteArray(16, '\0'))
                                                              + biffRecord(0x002F, QByteArray(6, '\0'))
                                                              + biffRecord(0x000A, QByteArray())}})),
         WorkbookFault::Encrypted},
        {"compound file without a workbook",
         write(QStringLiteral("doc.xls"), compoundFile({{QStringLiteral("WordDocument"), QByteArray(100, 'w')}})),
         WorkbookFault::NotWorkbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultOf(c.path), c.fault);
    }
}

// A zip bomb: a small file whose parts unpack to more than the limit.
TEST_F(WorkbookReaderTest, ZipBombsAreRefusedBeforeTheyAreUnpacked)
{
    QByteArray zeros(64 * 1024 * 1024, '0');
    auto parts = minimalXlsxParts("<row r=\"1\"><c><v>1</v></c></row>");
    for (int i = 0; i < 4; ++i)
        parts.push_back({QStringLiteral("xl/media/padding%1.bin").arg(i), zeros});
    const QString bomb = zip(QStringLiteral("bomb.xlsx"), parts);
    zeros.clear();
    EXPECT_LT(QFileInfo(bomb).size(), 2 * 1024 * 1024);
    EXPECT_EQ(faultOf(bomb), WorkbookFault::TooLarge);
}

TEST_F(WorkbookReaderTest, CellsLongerThanASpreadsheetHoldsAreRefused)
{
    const QByteArray longText(kMaxCellCharacters + 1, 'a');
    const QString inlineCell = zip(QStringLiteral("inline.xlsx"),
                                   minimalXlsxParts("<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>" + longText
                                                    + "</t></is></c></row>"));
    const QString sharedCell = zip(QStringLiteral("shared.xlsx"),
                                   minimalXlsxParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                                    "<si><t>" + longText + "</t></si>"));
    for (const QString& path : {inlineCell, sharedCell}) {
        try {
            readFirstWorksheet(path);
            ADD_FAILURE() << "read";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.fault(), WorkbookFault::CellTooLong);
        }
    }
    try {
        readFirstWorksheet(inlineCell);
    } catch (const WorkbookError& e) {
        EXPECT_TRUE(e.reason().contains(QStringLiteral("C2"))) << e.reason().toStdString();
    }
    // Exactly the longest is read.
    const QString longest = zip(QStringLiteral("longest.xlsx"),
                                minimalXlsxParts("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + longText.left(kMaxCellCharacters)
                                                 + "</t></is></c></row>"));
    EXPECT_EQ(readFirstWorksheet(longest).at(0).at(0).size(), kMaxCellCharacters);
}

TEST(SpreadsheetNumberText, ShortestFormWithFifteenDigits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{1, "1"},           {-3.5, "-3.5"},      {0.1 + 0.2, "0.3"}, {9912345678.0, "9912345678"},
                 {1e15, "1E+15"},    {1e-5, "1E-05"},     {-0.0, "0"},        {123456.789, "123456.789"},
                 {2.0 / 3, "0.666666666666667"}};
    for (const auto& c : cases)
        EXPECT_EQ(spreadsheetNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

namespace {

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A workbook whose first worksheet (named sheetName) holds these records
// between its BOF and EOF; globalRecords stand after the globals' BOF.
QByteArray sheetWorkbook(const QByteArray& records, const QByteArray& sheetName = "S",
                         const QByteArray& globalRecords = {})
{
    const QByteArray bof = QByteArray("\x00\x06\x05\x00", 4) + QByteArray(12, '\0');
    const QByteArray eof = biffRecord(0x000A, QByteArray());
    const auto globals = [&](quint32 sheetAt) {
        return biffRecord(0x0809, bof) + globalRecords
            + biffRecord(0x0085, le32(sheetAt) + QByteArray(2, '\0') + char(sheetName.size()) + '\0' + sheetName)
            + eof;
    };
    QByteArray sheetBof = bof;
    sheetBof[2] = 0x10;
    return compoundFile({{QStringLiteral("Workbook"),
                          globals(quint32(globals(0).size())) + biffRecord(0x0809, sheetBof) + records + eof}});
}

QByteArray dimensionsRecord(quint32 firstRow, quint32 pastLastRow, quint16 firstColumn, quint16 pastLastColumn)
{
    return biffRecord(0x0200, le32(firstRow) + le32(pastLastRow) + le16(firstColumn) + le16(pastLastColumn) + le16(0));
}

QByteArray labelRecord(quint16 row, quint16 column, const QByteArray& text)
{
    return biffRecord(0x0204, le16(row) + le16(column) + le16(0) + le16(quint16(text.size())) + '\0' + text);
}

QByteArray numberRecord(quint16 row, quint16 column, double value, quint16 xf = 0)
{
    QByteArray v(8, '\0');
    qToLittleEndian(value, v.data());
    return biffRecord(0x0203, le16(row) + le16(column) + le16(xf) + v);
}

// An RSTRING: a label whose text (Latin-1) is followed by its formatting
// runs, four bytes each, after their count.
QByteArray richLabelRecord(quint16 row, quint16 column, const QByteArray& text, int runs)
{
    QByteArray formatting = le16(quint16(runs));
    for (int i = 0; i < runs; ++i)
        formatting += le16(quint16(i)) + le16(quint16(i + 5));
    return biffRecord(0x00D6, le16(row) + le16(column) + le16(0) + le16(quint16(text.size())) + '\0' + text
                                  + formatting);
}

std::vector<QStringList> corpusRows(const char* name)
{
    return readFirstWorksheet(QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/") + QLatin1String(name));
}

} // namespace

// What a sheet's records say of the sheet (its DIMENSIONS, its name) is no
// reason to lose a cell: every cell within a sheet's 65,536 rows and 256
// columns is read, and a cell given two values keeps the later one, as
// LibreOffice and xlrd read them.
TEST_F(WorkbookReaderTest, XlsCellsAreReadWhateverTheSheetsRecordsSayOfTheSheet)
{
    const struct {
        const char* what;
        QByteArray records;
        QByteArray sheetName;
        std::vector<QStringList> rows;
    } cases[] = {
        {"cells past a DIMENSIONS of one cell", dimensionsRecord(0, 1, 0, 1) + labelRecord(0, 0, "No")
                                                    + labelRecord(2, 11, "Filter"),
         "S", {{QStringLiteral("No")}, {}, QStringList(11, QString()) << QStringLiteral("Filter")}},
        {"a DIMENSIONS of zeros", dimensionsRecord(0, 0, 0, 0) + labelRecord(1, 1, "x"), "S",
         {{}, {QString(), QStringLiteral("x")}}},
        {"a second DIMENSIONS", dimensionsRecord(0, 2, 0, 2) + labelRecord(0, 0, "a") + dimensionsRecord(0, 1, 0, 1)
                                    + labelRecord(1, 1, "b"),
         "S", {{QStringLiteral("a")}, {QString(), QStringLiteral("b")}}},
        {"a DIMENSIONS whose first row is past its last", dimensionsRecord(9, 1, 5, 1) + labelRecord(0, 0, "a"), "S",
         {{QStringLiteral("a")}}},
        {"a DIMENSIONS shorter than its fields", biffRecord(0x0200, QByteArray(2, '\0')) + labelRecord(0, 0, "a"), "S",
         {{QStringLiteral("a")}}},
        {"no DIMENSIONS", labelRecord(0, 0, "a"), "S", {{QStringLiteral("a")}}},
        {"a sheet without a name", labelRecord(0, 0, "a"), "", {{QStringLiteral("a")}}},
        {"a text given a number after it", labelRecord(0, 2, "lama") + numberRecord(0, 2, 7), "S",
         {{QString(), QString(), QStringLiteral("7")}}},
        {"a number given a text after it", numberRecord(0, 0, 7) + labelRecord(0, 0, "baru"), "S",
         {{QStringLiteral("baru")}}},
        {"the last row's only value emptied by an empty text after it",
         labelRecord(0, 0, "a") + labelRecord(1, 0, "b") + labelRecord(1, 0, ""), "S", {{QStringLiteral("a")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readFirstWorksheet(write(QStringLiteral("sheet.xls"), sheetWorkbook(c.records, c.sheetName))),
                  c.rows);
    }

    // The sheet's last row and column, also where the DIMENSIONS counts one
    // cell.
    const QString last = write(QStringLiteral("last.xls"), sheetWorkbook(dimensionsRecord(0, 1, 0, 1)
                                                                          + labelRecord(65535, 11, "z")
                                                                          + labelRecord(65535, 255, "zz")));
    const std::vector<QStringList> rows = readFirstWorksheet(last);
    ASSERT_EQ(rows.size(), 65536u);
    EXPECT_EQ(rows.back().value(11), QStringLiteral("z"));
    SheetReading every;
    every.columns = 256;
    EXPECT_EQ(readFirstWorksheet(last, every).back().value(255), QStringLiteral("zz"));

    // Past the sheet's last column a cell is no sheet's: damage.
    EXPECT_EQ(faultOf(write(QStringLiteral("column.xls"), sheetWorkbook(labelRecord(0, 256, "x")))),
              WorkbookFault::Damaged);
}

// A number in a date or time format that is no day of the calendar
// (negative, after 31/12/9999, no number at all) shows as the number, in an
// .xls as in an .xlsx, as spreadsheets show it: a telephone number in a
// column formatted as dates refuses no workbook.
TEST_F(WorkbookReaderTest, NumbersInADateFormatThatAreNoDateShowAsTheNumber)
{
    enum Format { General, Date, Time, OwnDate };
    const struct {
        double value;
        Format format;
        const char* text;
    } cases[] = {
        {81234567890, Date, "81234567890"},
        {81234567890, OwnDate, "81234567890"},
        {3000000, Date, "3000000"},
        {2958465, Date, "31/12/9999"},
        {2958465.5, OwnDate, "31/12/9999 12:00:00"},
        {2958466, Date, "2958466"},
        {-5, Date, "-5"},
        {-0.25, Time, "-0.25"},
        {1e20, Time, "1E+20"},
        {1e308, OwnDate, "1E+308"},
        {39887, OwnDate, "15/03/2009"},
        {0.75, Time, "18:00:00"},
        {81234567890, General, "81234567890"},
    };
    // Cell formats: General, the built-in dates and times, "dd/mm/yyyy".
    const QByteArray format = biffRecord(0x041E, le16(164) + le16(10) + '\0' + QByteArray("dd/mm/yyyy"));
    QByteArray xfs;
    for (const quint16 id : {0, 14, 20, 164})
        xfs += biffRecord(0x00E0, le16(0) + le16(id) + QByteArray(16, '\0'));
    QByteArray cells;
    QByteArray sheetXml;
    for (int r = 0; r < int(std::size(cases)); ++r) {
        cells += numberRecord(quint16(r), 0, cases[r].value, quint16(cases[r].format));
        sheetXml += "<row r=\"" + QByteArray::number(r + 1) + "\"><c r=\"A" + QByteArray::number(r + 1) + "\" s=\""
            + QByteArray::number(int(cases[r].format)) + "\"><v>" + QByteArray::number(cases[r].value, 'g', 17)
            + "</v></c></row>";
    }
    const QByteArray styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
                              "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"20\"/>"
                              "<xf numFmtId=\"164\"/></cellXfs>";
    const QString xls = write(QStringLiteral("dates.xls"), sheetWorkbook(cells, "S", format + xfs));
    const QString xlsx = zip(QStringLiteral("dates.xlsx"), minimalXlsxParts(sheetXml, {}, styles));
    for (const QString& path : {xls, xlsx}) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<QStringList> rows = readFirstWorksheet(path);
        ASSERT_EQ(rows.size(), std::size(cases));
        for (int r = 0; r < int(std::size(cases)); ++r)
            EXPECT_EQ(rows[std::size_t(r)].value(0), QLatin1String(cases[r].text)) << cases[r].value;
    }

    // Values no spreadsheet writes, in an .xls: shown as a number is.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString odd = write(QStringLiteral("odd.xls"),
                              sheetWorkbook(numberRecord(0, 0, nan, Date) + numberRecord(0, 1, -inf, OwnDate)
                                                + numberRecord(0, 2, inf, Time),
                                            "S", format + xfs));
    EXPECT_EQ(readFirstWorksheet(odd),
              (std::vector<QStringList>{{QStringLiteral("#NUM!"), QStringLiteral("#NUM!"), QStringLiteral("#NUM!")}}));
}

// An RSTRING (a label with formatting runs, as writers other than Excel
// write text in bold or colour) reads as its text, the runs passed over; a
// text that runs past its record is damage, as a LABEL's.
TEST_F(WorkbookReaderTest, XlsRichTextLabelsReadAsTheirText)
{
    const QByteArray wide("\x00\x01\x20\x00", 4);
    const struct {
        const char* what;
        QByteArray records;
        std::vector<QStringList> rows;
    } cases[] = {
        {"one RSTRING", richLabelRecord(0, 0, "Rich", 2), {{QStringLiteral("Rich")}}},
        {"no runs", richLabelRecord(0, 1, "Rich", 0), {{QString(), QStringLiteral("Rich")}}},
        {"the run count left out",
         biffRecord(0x00D6, le16(1) + le16(0) + le16(0) + le16(4) + '\0' + QByteArray("Kaya")),
         {{}, {QStringLiteral("Kaya")}}},
        {"two-byte characters",
         biffRecord(0x00D6, le16(0) + le16(0) + le16(0) + le16(2) + '\x01' + wide + le16(1) + QByteArray(4, '\0')),
         {{QString(QChar(0x100)) + QChar(0x20)}}},
        {"beside a label", labelRecord(0, 0, "No") + richLabelRecord(0, 1, "Siti", 3),
         {{QStringLiteral("No"), QStringLiteral("Siti")}}},
        {"a number after it", richLabelRecord(0, 0, "Rich", 1) + numberRecord(0, 0, 7), {{QStringLiteral("7")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readFirstWorksheet(write(QStringLiteral("rich.xls"), sheetWorkbook(c.records))), c.rows);
    }
    const QByteArray past = biffRecord(0x00D6, le16(0) + le16(0) + le16(0) + le16(40) + '\0' + QByteArray("Rich"));
    EXPECT_EQ(faultOf(write(QStringLiteral("past.xls"), sheetWorkbook(past))), WorkbookFault::Damaged);
    EXPECT_EQ(faultOf(write(QStringLiteral("short.xls"), sheetWorkbook(biffRecord(0x00D6, le16(0) + le16(0))))),
              WorkbookFault::Damaged);
}

namespace {

// A workbook of two worksheets: the first holds "No" and "Nama" in A1:B1,
// the second `count` more strings, one a cell: distinct ones of `length`
// characters, or (length 1) the letter "x" each, which no cell uses. All
// are shared strings of the workbook, in an SST and its CONTINUE records.
QByteArray manyStringsWorkbook(int count, int length)
{
    const QByteArray bof = QByteArray("\x00\x06\x05\x00", 4) + QByteArray(12, '\0');
    QByteArray sheetBof = bof;
    sheetBof[2] = 0x10;
    const QByteArray eof = biffRecord(0x000A, QByteArray());
    QByteArray strings;
    QByteArray part = le32(quint32(count + 2)) + le32(quint32(count + 2));
    bool first = true;
    const auto add = [&](const QByteArray& text) {
        const QByteArray one = le16(quint16(text.size())) + '\0' + text;
        if (part.size() + one.size() > 8224) {
            strings += biffRecord(first ? 0x00FC : 0x003C, part);
            part.clear();
            first = false;
        }
        part += one;
    };
    add("No");
    add("Nama");
    for (int i = 0; i < count; ++i)
        add(length == 1 ? QByteArray("x") : QByteArray::number(i).rightJustified(length, 's'));
    strings += biffRecord(first ? 0x00FC : 0x003C, part);
    const auto labelSst = [](int row, int column, int index) {
        return biffRecord(0x00FD, le16(quint16(row)) + le16(quint16(column)) + le16(0) + le32(quint32(index)));
    };
    const QByteArray firstSheet = biffRecord(0x0809, sheetBof) + labelSst(0, 0, 0) + labelSst(0, 1, 1) + eof;
    QByteArray secondSheet = biffRecord(0x0809, sheetBof);
    secondSheet.reserve(qsizetype(count) * 18 + 64);
    for (int i = 0; i < count && length > 1; ++i)
        secondSheet += labelSst(i / 200, i % 200, i + 2);
    secondSheet += eof;
    const auto boundSheet = [](quint32 at, const QByteArray& name) {
        return biffRecord(0x0085, le32(at) + QByteArray(2, '\0') + char(name.size()) + '\0' + name);
    };
    const qsizetype globalsSize = biffRecord(0x0809, bof).size() + 2 * boundSheet(0, "A").size() + strings.size()
        + eof.size();
    const QByteArray stream = biffRecord(0x0809, bof) + boundSheet(quint32(globalsSize), "A")
        + boundSheet(quint32(globalsSize + firstSheet.size()), "B") + strings + eof + firstSheet + secondSheet;
    return compoundFile({{QStringLiteral("Workbook"), stream}}, 4096);
}

} // namespace

// The shared strings are the whole workbook's: every sheet's are kept while
// the first worksheet is read. What they take in memory is bounded, not
// their number: 1,114,116 short strings of a second sheet (a file of 28 MB)
// are read, the first sheet with them; a file whose strings would take more
// than the limit in memory (four million strings of one letter in 16 MB) is
// refused as too large, not as damaged.
TEST_F(WorkbookReaderTest, XlsSharedStringsAreBoundedByTheirMemoryNotTheirNumber)
{
    const QByteArray many = manyStringsWorkbook(1114116, 8);
    EXPECT_GT(many.size(), 27'000'000);
    EXPECT_EQ(readFirstWorksheet(write(QStringLiteral("many.xls"), many)),
              (std::vector<QStringList>{{QStringLiteral("No"), QStringLiteral("Nama")}}));

    const QString bomb = write(QStringLiteral("bomb.xls"), manyStringsWorkbook(4'000'000, 1));
    try {
        readFirstWorksheet(bomb);
        ADD_FAILURE() << "read";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.fault(), WorkbookFault::TooLarge);
        EXPECT_EQ(e.reason(), QStringLiteral("isi file Excel lebih dari 200 MB setelah dibuka"));
    }
}

// The seeds of such workbooks read as the workbooks they were made from,
// and an xlwt form of 6 students whose DIMENSIONS counts 2 rows as its 7.
TEST_F(WorkbookReaderTest, XlsSeedsWhoseDimensionsDisagreeReadEveryCell)
{
    const std::vector<QStringList> minimal = corpusRows("minimal-biff8.xls");
    ASSERT_EQ(minimal.size(), 4u);
    std::vector<QStringList> outside = minimal; // "Budi" moved from D3 to D10
    outside[2][3].clear();
    outside.resize(10);
    outside[9] = QStringList{QString(), QString(), QString(), QStringLiteral("Budi")};
    std::vector<QStringList> twice = minimal; // D3 given the number 3 of A4 after "Budi"
    twice[2][3] = QStringLiteral("3");
    twice[3][0].clear();
    const struct {
        const char* file;
        std::vector<QStringList> rows;
    } cases[] = {
        {"dimensions-huge.xls", readFirstWorksheet(kXlsFixture)},
        {"minimal-dimensions-columns-65535.xls", minimal},
        {"minimal-dimensions-zero.xls", minimal},
        {"minimal-cell-outside-the-dimensions.xls", outside},
        {"minimal-two-values-for-one-cell.xls", twice},
        {"two-dimensions.xls", corpusRows("mini-stream.xls")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<QStringList> rows = corpusRows(c.file);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int col = 0; col < 12; ++col)
                EXPECT_EQ(rows[r].value(col), c.rows[r].value(col)) << "row " << r + 1 << " column " << col;
    }

    const std::vector<QStringList> form = corpusRows("xlwt-form-dimensions-two-rows.xls");
    ASSERT_EQ(form.size(), 7u);
    const QStringList names = {QStringLiteral("Siti Nur'aini"), QStringLiteral("Budi Santoso"),
                               QStringLiteral("Dewi Lestari"), QStringLiteral("Agus Salim"),
                               QStringLiteral("Rina Wati"), QStringLiteral("Joko Susilo")};
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(form[std::size_t(r)].value(0), QString::number(r));
        EXPECT_EQ(form[std::size_t(r)].value(1), QStringLiteral("2025/%1").arg(r, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(form[std::size_t(r)].value(3), names[r - 1]);
        EXPECT_EQ(form[std::size_t(r)].value(7), QStringLiteral("Jl. Melati No. %1").arg(r));
        EXPECT_EQ(form[std::size_t(r)].value(11), QStringLiteral("Kelas 7A"));
    }
}

// A count no file of its size holds is damage, told as damage, never as a
// workbook too large: shared strings of an .xls, the entries of a zip, the
// unpacked size of a part. A workbook truly larger stays too large.
TEST_F(WorkbookReaderTest, CountsTheFileCannotHoldAreDamageNotSize)
{
    const QString damaged = QStringLiteral(LUMADEX_TEST_DATA "/workbook-damaged/");
    for (const char* name : {"minimal-shared-string-count-4294967295.xls", "zip64-entry-count-4294967295.xlsx",
                             "part-size-4294967280.xlsx"}) {
        SCOPED_TRACE(name);
        try {
            readFirstWorksheet(damaged + QLatin1String(name));
            ADD_FAILURE() << "read";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.fault(), WorkbookFault::Damaged);
            EXPECT_EQ(e.reason(), QStringLiteral("file Excel rusak atau tidak lengkap"));
        }
    }
    // The count of an .xls in its own SST and CONTINUE records: as many
    // strings as three bytes each make room for read; one more is damage.
    QFile seed(QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/shared-strings-empty-and-one-letter.xls"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray bytes = seed.readAll();
    // Its SST: four strings ("x", "", "", "x") in 8 + 14 bytes.
    const QByteArray sstStart("\xFC\x00\x16\x00\x04\x00\x00\x00\x04\x00\x00\x00", 12);
    ASSERT_EQ(bytes.count(sstStart), 1);
    const qsizetype sst = bytes.indexOf(sstStart);
    const quint32 room = 14 / 3;
    for (const quint32 count : {room, room + 1}) {
        QByteArray changed = bytes;
        qToLittleEndian(count, changed.data() + sst + 4 + 4);
        const QString path = write(QStringLiteral("count.xls"), changed);
        if (count == room)
            EXPECT_EQ(readFirstWorksheet(path), (std::vector<QStringList>{{QStringLiteral("x")}, {QString(), QStringLiteral("x")}}));
        else
            EXPECT_EQ(faultOf(path), WorkbookFault::Damaged);
    }
}

// The date system is the workbook's own property, the workbookPr right under
// its root in the spreadsheet's namespace (transitional or Strict, prefixed
// or not); Excel's x15:workbookPr in the extensions and any other element of
// that name change nothing. Serial 38000 in a date format, as openpyxl and
// LibreOffice read it.
TEST_F(WorkbookReaderTest, XlsxDateSystemIsTheWorkbooksOwnProperty)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray sheets = "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets>";
    const QByteArray x15 = "<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" "
                           "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\">"
                           "<x15:workbookPr chartTrackingRefBase=\"1\"/></ext></extLst>";
    const auto workbook = [&](const QByteArray& ns, const QByteArray& inside) {
        return "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel + "\">" + inside
            + "</workbook>";
    };
    const QString date1900 = QStringLiteral("14/01/2004");
    const QString date1904 = QStringLiteral("15/01/2008");
    const struct {
        const char* what;
        QByteArray xml;
        QString shows;
    } cases[] = {
        {"1904, saved by Excel 2013 or later",
         workbook(main, "<workbookPr date1904=\"1\" defaultThemeVersion=\"124226\"/>" + sheets + x15), date1904},
        {"1904 without the extension", workbook(main, "<workbookPr date1904=\"1\"/>" + sheets), date1904},
        {"1900, saved by Excel 2013 or later", workbook(main, "<workbookPr defaultThemeVersion=\"124226\"/>" + sheets + x15),
         date1900},
        {"1900, no properties", workbook(main, sheets), date1900},
        {"1904 as \"true\" in the Strict namespace",
         workbook(strict, "<workbookPr date1904=\"true\"/>" + sheets + x15), date1904},
        {"1904 with a prefix",
         "<?xml version=\"1.0\"?><x:workbook xmlns:x=\"" + main + "\" xmlns:r=\"" + rel
             + "\"><x:workbookPr date1904=\"1\"/><x:sheets><x:sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
               "</x:sheets></x:workbook>",
         date1904},
        {"1904, an element of that name of another namespace after it",
         workbook(main, "<workbookPr date1904=\"1\"/><o:workbookPr xmlns:o=\"urn:other\" date1904=\"0\"/>" + sheets),
         date1904},
        {"the spreadsheet's own element only within an extension",
         workbook(main, sheets + "<extLst><ext uri=\"{0}\"><workbookPr date1904=\"1\"/></ext></extLst>"), date1900},
    };
    const QByteArray sheet = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>38000</v></c></row>";
    const QByteArray styles = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parts = minimalXlsxParts(sheet, {}, styles);
        ASSERT_EQ(parts[2].first, QStringLiteral("xl/workbook.xml"));
        parts[2].second = c.xml;
        const std::vector<QStringList> rows = readFirstWorksheet(zip(QStringLiteral("dates.xlsx"), parts));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value(0), c.shows);
    }
}

// Characters XML cannot hold are written _xHHHH_, and an underscore before
// text of that form _x005F_: shared strings, inline strings and a formula's
// text are read decoded, each <t> a text of its own, however the XML puts
// its characters (a character reference, a CDATA section); what only looks
// like an escape stands as written.
TEST_F(WorkbookReaderTest, XlsxTextEscapesAreDecoded)
{
    const struct {
        QByteArray xml;
        QString text;
    } cases[] = {
        {"Jl. A_x000D_\nNo. 1", QStringLiteral("Jl. A\r\nNo. 1")},
        {"a_x005F_x0041_b", QStringLiteral("a_x0041_b")},
        {"_x0041_", QStringLiteral("A")},
        {"_x00e9_t_x00C9_", QStringLiteral("\u00e9t\u00c9")},
        {"_xD83D__xDE00_", QStringLiteral("\U0001F600")},
        {"__x0041__", QStringLiteral("_A_")},
        {"_x004_x0041_", QStringLiteral("_x004A")},
        {"_x00G1_ _X0041_ _x0041 x0041_", QStringLiteral("_x00G1_ _X0041_ _x0041 x0041_")},
        {"_x00&#x34;1_", QStringLiteral("A")},
        {"_x00<![CDATA[41]]>_", QStringLiteral("A")},
        {"a_b__", QStringLiteral("a_b__")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        const QByteArray sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                 "<c r=\"B1\" t=\"inlineStr\"><is><t>" + c.xml + "</t></is></c>"
                                 "<c r=\"C1\" t=\"str\"><f>B1</f><v>" + c.xml + "</v></c></row>";
        const std::vector<QStringList> rows = readFirstWorksheet(
            zip(QStringLiteral("escapes.xlsx"), minimalXlsxParts(sheet, "<si><t>" + c.xml + "</t></si>")));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (QStringList{c.text, c.text, c.text}));
    }

    // Rich text: each run's text decoded apart.
    const QByteArray runs = "<r><t>_x00</t></r><r><t>41_</t></r><r><t>_x0042_</t></r>";
    const std::vector<QStringList> rich = readFirstWorksheet(
        zip(QStringLiteral("runs.xlsx"),
            minimalXlsxParts("<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is>" + runs + "</is></c></row>",
                             "<si>" + runs + "</si>")));
    ASSERT_EQ(rich.size(), 1u);
    EXPECT_EQ(rich[0], (QStringList{QStringLiteral("_x0041_B"), QStringLiteral("_x0041_B")}));

    // The cell's limit counts the characters read, not their escapes.
    QByteArray escaped;
    for (int i = 0; i < kMaxCellCharacters; ++i)
        escaped += "_x0041_";
    const auto inlineCell = [&](const QByteArray& text) {
        return zip(QStringLiteral("long.xlsx"),
                   minimalXlsxParts("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>"));
    };
    EXPECT_EQ(readFirstWorksheet(inlineCell(escaped)).at(0).at(0), QString(kMaxCellCharacters, u'A'));
    EXPECT_EQ(faultOf(inlineCell(escaped + "B")), WorkbookFault::CellTooLong);
}

// A text that begins with U+FEFF or U+FFFE, or goes on in a CONTINUE
// record that does, is a text like any other: each reads as stored, in
// every record of an .xls that holds a cell's text (shared strings,
// LABEL, RSTRING, a formula's STRING) as made by hand, by xlwt and by
// LibreOffice; the bytes FE FF of one-byte characters are Latin-1; and an
// .xlsx holds them so too, in a shared string, an inline string and a
// formula's text.
TEST_F(WorkbookReaderTest, TextsBeginningWithAByteOrderMarkReadAsStored)
{
    const QChar feff(char16_t(0xFEFF)), fffe(char16_t(0xFFFE));
    const QString awal = QStringLiteral("Awal");
    const QString latin = QStringLiteral("\u00fe\u00ff");
    const QStringList written{QStringLiteral("Kolom 1"), QStringLiteral("Kolom 2"), QStringLiteral("Kolom 3"),
                              QStringLiteral("Kolom 4")};
    const QStringList xlwt{feff + awal, fffe + awal, QString(20000, feff) + QStringLiteral("Akhir"), latin + awal};
    const struct {
        const char* file;
        std::vector<QStringList> rows;
    } cases[] = {
        {"byte-order-marks.xls",
         {{feff + awal, fffe + awal, QString(300, feff) + QStringLiteral("Akhir"), latin + awal},
          {feff + QStringLiteral("Label"), latin + QStringLiteral("Label"), fffe + QStringLiteral("Rich"),
           feff + QStringLiteral("Rumus") + feff + QStringLiteral("Lanjut")}}},
        {"xlwt-byte-order-marks.xls", {written, xlwt}},
        {"libreoffice-byte-order-marks.xls", {written, xlwt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(readFirstWorksheet(QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/") + QLatin1String(c.file)),
                  c.rows);
    }

    // U+FEFF as UTF-8 bytes, U+FFFE (which XML cannot hold) as its escape.
    const QByteArray bom = "\xEF\xBB\xBF" "Awal";
    const QByteArray sheet = "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
                             "<c t=\"inlineStr\"><is><t>" + bom + "</t></is></c>"
                             "<c t=\"str\"><f>A1</f><v>" + bom + "</v></c></row>";
    const std::vector<QStringList> rows = readFirstWorksheet(zip(
        QStringLiteral("marks.xlsx"), minimalXlsxParts(sheet, "<si><t>" + bom + "</t></si><si><t>_xFFFE_Awal</t></si>")));
    EXPECT_EQ(rows, (std::vector<QStringList>{{feff + awal, fffe + awal, feff + awal, feff + awal}}));
}

// A number in an elapsed-time format shows the whole time, whole days
// counted in, as the format shows it and as LibreOffice shows it: the
// largest unit counts everything, smaller units what is left over, with
// as many digits as their letters; rounded to the second (or to the
// fraction the format shows); a negative time with a minus. A time of more
// days than the calendar has shows as the number. The .xls (xlwt's, where
// [h]:mm:ss is the built-in format 46) and the .xlsx read alike.
TEST_F(WorkbookReaderTest, ElapsedTimesShowTheWholeTimeAsTheirFormat)
{
    const QStringList formats{QStringLiteral("[h]:mm:ss"), QStringLiteral("[mm]:ss"),   QStringLiteral("[ss]"),
                              QStringLiteral("[h]:mm"),    QStringLiteral("[hh]:mm:ss"), QStringLiteral("[h]"),
                              QStringLiteral("[m]"),       QStringLiteral("[s]"),       QStringLiteral("[h]:mm:ss.00")};
    const struct {
        const char* value;
        const char* shown[9];
    } cases[] = {
        {"1.5", {"36:00:00", "2160:00", "129600", "36:00", "36:00:00", "36", "2160", "129600", "36:00:00.00"}},
        {"-1.5",
         {"-36:00:00", "-2160:00", "-129600", "-36:00", "-36:00:00", "-36", "-2160", "-129600", "-36:00:00.00"}},
        {"1.5000057870370371", // and half a second
         {"36:00:01", "2160:01", "129601", "36:00", "36:00:01", "36", "2160", "129601", "36:00:00.50"}},
        {"1.5000056712962964", // and 0.49 seconds
         {"36:00:00", "2160:00", "129600", "36:00", "36:00:00", "36", "2160", "129600", "36:00:00.49"}},
        {"0.99999999", {"24:00:00", "1440:00", "86400", "24:00", "24:00:00", "24", "1440", "86400", "24:00:00.00"}},
        {"-0.25", {"-6:00:00", "-360:00", "-21600", "-6:00", "-06:00:00", "-6", "-360", "-21600", "-6:00:00.00"}},
        {"2.8935185185185186e-05", // 2.5 seconds
         {"0:00:03", "00:03", "03", "0:00", "00:00:03", "0", "0", "3", "0:00:02.50"}},
        {"-2.8935185185185186e-05",
         {"-0:00:03", "-00:03", "-03", "-0:00", "-00:00:03", "-0", "-0", "-3", "-0:00:02.50"}},
        {"0", {"0:00:00", "00:00", "00", "0:00", "00:00:00", "0", "0", "0", "0:00:00.00"}},
        {"10000000",
         {"10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000"}},
    };
    std::vector<QStringList> expected{formats};
    QByteArray numFmts, xfs = "<xf numFmtId=\"0\"/>", sheet = "<row r=\"1\">";
    for (int c = 0; c < formats.size(); ++c) {
        numFmts += "<numFmt numFmtId=\"" + QByteArray::number(164 + c) + "\" formatCode=\""
            + formats[c].toUtf8() + "\"/>";
        xfs += "<xf numFmtId=\"" + QByteArray::number(164 + c) + "\"/>";
        sheet += "<c t=\"inlineStr\"><is><t>" + formats[c].toUtf8() + "</t></is></c>";
    }
    sheet += "</row>";
    for (const auto& row : cases) {
        QStringList shown;
        sheet += "<row>";
        for (int c = 0; c < formats.size(); ++c) {
            shown << QString::fromUtf8(row.shown[c]);
            sheet += "<c s=\"" + QByteArray::number(c + 1) + "\"><v>" + row.value + "</v></c>";
        }
        sheet += "</row>";
        expected.push_back(shown);
    }
    const QByteArray styles = "<numFmts>" + numFmts + "</numFmts><cellXfs>" + xfs + "</cellXfs>";
    const QString xlsx = zip(QStringLiteral("elapsed.xlsx"), minimalXlsxParts(sheet, QByteArray(), styles));
    for (const QString& path :
         {xlsx, QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/xlwt-elapsed-times.xls")}) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<QStringList> rows = readFirstWorksheet(path);
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(rows[r], expected[r]) << "row " << r + 1;
    }
}
