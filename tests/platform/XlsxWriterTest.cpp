#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"
#include "tests/support/WriteFaults.h"
#include "tests/support/XlsxParts.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumadex;
using namespace lumadex::test;

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct WrittenText {
    QString text;
    QString written; // as the sheet's XML holds it, its XML decoded
};

// Writes each text into a cell of column A, a row each, with shared strings
// and again row by row (inline strings); every part of the workbook must be
// well-formed XML, each cell must hold the text as `written` and read back
// as the text.
void expectWrittenAndReadBack(const std::vector<WrittenText>& cases)
{
    for (const auto filling : {XlsxWorkbook::Filling::AnyOrder, XlsxWorkbook::Filling::RowByRow}) {
        SCOPED_TRACE(filling == XlsxWorkbook::Filling::AnyOrder ? "shared strings" : "row by row");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("texts.xlsx"));
        {
            XlsxWorkbook book(path, filling);
            XlsxSheet sheet = book.addSheet();
            for (std::size_t r = 0; r < cases.size(); ++r)
                sheet.writeText(int(r), 0, cases[r].text);
            book.save();
        }
        EXPECT_EQ(malformedXmlParts(path), QStringList());
        const XlsxSheetParts parts = readFirstSheet(path);
        SheetReading reading;
        reading.columns = 1;
        const std::vector<QStringList> rows = readFirstWorksheet(path, reading);
        ASSERT_EQ(rows.size(), cases.size());
        for (std::size_t r = 0; r < cases.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(parts.rowTexts(int(r) + 1).value(0), cases[r].written);
            EXPECT_EQ(rows[r].value(0), cases[r].text);
        }
    }
}

} // namespace

TEST(XlsxWriter, WritesTextNumbersFormatsAndWidthsIntoAWorkbookAnySpreadsheetReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        XlsxWorkbook book(path);
        XlsxSheet sheet = book.addSheet(QStringLiteral("Sheet1"));
        const XlsxFormat text = book.numberFormat(QStringLiteral("@"));
        sheet.setColumns(0, 0, 12.5, text);
        sheet.setColumns(1, 2, 30);
        sheet.writeText(0, 0, QStringLiteral("NIS"));
        sheet.writeText(1, 0, QStringLiteral("007"), text);
        sheet.writeNumber(1, 1, 12.5);
        sheet.writeText(1, 2, QStringLiteral("Jum'at <&> \"ok\" é"));
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()); // nothing before save()
        book.save();
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")}); // no temporary file left
    EXPECT_TRUE(zipEntryNames(path).contains(QStringLiteral("[Content_Types].xml")));

    const XlsxSheetParts sheet = readFirstSheet(path);
    EXPECT_EQ(sheet.rowTexts(1), QStringList{QStringLiteral("NIS")});
    EXPECT_EQ(sheet.rowTexts(2),
              (QStringList{QStringLiteral("007"), QStringLiteral("12.5"), QStringLiteral("Jum'at <&> \"ok\" é")}));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("B2")).type, QString()); // a number cell
    EXPECT_NE(sheet.cells.value(QStringLiteral("A2")).type, QString());
    EXPECT_EQ(sheet.styleNumberFormats.value(sheet.cells.value(QStringLiteral("A2")).style), QStringLiteral("@"));
    ASSERT_EQ(sheet.columns.size(), 2);
    EXPECT_EQ(sheet.columns[0].first, 1);
    EXPECT_EQ(sheet.styleNumberFormats.value(sheet.columns[0].style), QStringLiteral("@"));
    EXPECT_EQ(sheet.columns[1].first, 2);
    EXPECT_EQ(sheet.columns[1].last, 3);
    EXPECT_NEAR(sheet.columns[1].width, 30, 1);
}

TEST(XlsxWriter, AFailedOrAbandonedWriteLeavesNoFileAndAnExistingFileUntouched)
{
    QTemporaryDir dir;
    // A folder that does not exist: the library cannot make the file.
    try {
        XlsxWorkbook book(dir.filePath(QStringLiteral("missing/book.xlsx")));
        book.addSheet().writeText(0, 0, QStringLiteral("x"));
        book.save();
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const XlsxError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_TRUE(e.description().contains(QStringLiteral("book.xlsx"))) << e.description().toStdString();
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    {
        XlsxWorkbook book(path);
        book.addSheet().writeText(0, 0, QStringLiteral("never saved"));
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("old.xlsx")});
    {
        XlsxWorkbook book(path);
        XlsxSheet sheet = book.addSheet();
        EXPECT_THROW(sheet.writeText(0, 16384, QStringLiteral("past the last column")), XlsxError);
        EXPECT_THROW(sheet.writeText(0, 0, QString(40000, QLatin1Char('x'))), XlsxError);
        EXPECT_THROW(book.addSheet(QStringLiteral("bad[name]")), XlsxError);
        sheet.writeText(0, 0, QStringLiteral("new"));
        book.save();
        EXPECT_THROW(book.save(), XlsxError);
    }
    EXPECT_EQ(readFirstSheet(path).rowTexts(1), QStringList{QStringLiteral("new")}); // replaced whole
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("old.xlsx")});
}

TEST(XlsxWriter, ASheetFilledRowByRowReadsTheSameAndRefusesAnEarlierRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    {
        XlsxWorkbook book(path, XlsxWorkbook::Filling::RowByRow);
        XlsxSheet sheet = book.addSheet(QStringLiteral("Sheet1"));
        const XlsxFormat text = book.numberFormat(QStringLiteral("@"));
        sheet.setColumns(0, 0, 10, text);
        for (int r = 0; r < 3; ++r) {
            sheet.writeText(r, 0, QStringLiteral("0%1").arg(r), text);
            sheet.writeNumber(r, 1, r * 1.5);
        }
        EXPECT_THROW(sheet.writeText(0, 2, QStringLiteral("too late")), XlsxError);
        book.save();
    }
    const XlsxSheetParts sheet = readFirstSheet(path);
    EXPECT_EQ(sheet.rowRefs, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(sheet.rowTexts(3), (QStringList{QStringLiteral("02"), QStringLiteral("3")}));
    EXPECT_EQ(sheet.styleNumberFormats.value(sheet.cells.value(QStringLiteral("A2")).style), QStringLiteral("@"));
    EXPECT_EQ(sheet.columns.size(), 1);
}

TEST(XlsxWriter, PlainDecimalNumbersAreThoseASpreadsheetTurnsIntoNumbersWithoutLoss)
{
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    const Case cases[] = {
        {"12", true, 12},           {"007", true, 7},       {"-3.5", true, -3.5},   {"+4", true, 4},
        {"0.25", true, 0.25},       {".5", true, 0.5},      {"123456789012345", true, 123456789012345.0},
        {"1234567890123456", false, 0}, // 16 digits would lose the last one
        {"", false, 0},             {"-", false, 0},        {".", false, 0},        {"1.2.3", false, 0},
        {"1,5", false, 0},          {" 12", false, 0},      {"12a", false, 0},      {"1e5", false, 0},
        {"01-02-2010", false, 0},   {"X IPA 1", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(plainDecimalNumber(QString::fromLatin1(c.text), &v), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_LT(fittedColumnWidth(4), fittedColumnWidth(20));
    EXPECT_GE(fittedColumnWidth(20), 20);
    EXPECT_LE(fittedColumnWidth(100000), 255);
}

// Any text reads back as itself, in a sheet of shared strings and in one
// filled row by row (inline strings): the library writes a control
// character as _xHHHH_ and the writer escapes the underscore of text that
// itself has that form, also where the library's escape of a control
// character closes it. The file holds them so, escaped once.
TEST(XlsxWriter, TextThatLooksLikeAnEscapeReadsBackAsItself)
{
    expectWrittenAndReadBack({
        {QStringLiteral("Jl. A\r\nNo. 1"), QStringLiteral("Jl. A_x000D_\nNo. 1")},
        {QStringLiteral("_x0041_"), QStringLiteral("_x005F_x0041_")},
        {QStringLiteral("a_x005F_x0041_b"), QStringLiteral("a_x005F_x005F_x005F_x0041_b")},
        {QStringLiteral("_x0041\x01"), QStringLiteral("_x005F_x0041_x0001_")},
        {QStringLiteral("_x00e9__"), QStringLiteral("_x005F_x00e9__")},
        {QStringLiteral("__x0041_"), QStringLiteral("__x005F_x0041_")},
        {QStringLiteral("_x004_x0041_"), QStringLiteral("_x004_x005F_x0041_")},
        {QStringLiteral("_x0041 _X0041_ _x00G1_ tab\there"), QStringLiteral("_x0041 _X0041_ _x00G1_ tab\there")},
    });
}

// Characters XML 1.0 cannot hold, which the library would write as they
// stand (U+FFFE, U+FFFF, a surrogate not in a pair) or cut the text at
// (U+0000), are written as the format's _xHHHH_ escape, each once, beside
// the control characters the library escapes itself: every part stays
// well-formed XML and the text reads back as itself, whether the sheet
// keeps shared strings or inline strings.
TEST(XlsxWriter, CharactersXmlCannotHoldAreWrittenEscapedAndReadBackAsThemselves)
{
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    expectWrittenAndReadBack({
        {QStringLiteral("Jl. A") + QChar(0xFFFF) + QStringLiteral(" B") + QChar(0xFFFE),
         QStringLiteral("Jl. A_xFFFF_ B_xFFFE_")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a_x0000_b")},
        {QString(high) + QStringLiteral("x"), QStringLiteral("_xD83D_x")},
        {QStringLiteral("x") + QString(low), QStringLiteral("x_xDE00_")},
        {QString(low) + QString(high), QStringLiteral("_xDE00__xD83D_")},
        {QStringLiteral("ok ") + high + low, QStringLiteral("ok ") + high + low}, // a pair is UTF-8's
        {QStringLiteral("_x0041") + QChar(0xFFFF), QStringLiteral("_x005F_x0041_xFFFF_")},
        {QStringLiteral("_x0041") + QChar(0), QStringLiteral("_x005F_x0041_x0000_")},
        {QStringLiteral("_xFFFF_") + QChar(0x1F), QStringLiteral("_x005F_xFFFF__x001F_")},
        {QChar(0xFFFD) + QStringLiteral("\u00e9\t\n"), QChar(0xFFFD) + QStringLiteral("\u00e9\t\n")},
    });
}

// A text's length is counted as a spreadsheet counts it, in UTF-16 code
// units of the text itself: texts of up to 32,767 whose escapes make them
// longer in the file (5,000 x U+FFFF is 35,000 characters written, 4,682 x
// U+0000 32,774) are written, escaped, and read back whole, beside control
// characters and text of an escape's form; one of 32,768 (16,384 emoji
// among them) is refused, and the library's refusal is what is thrown.
TEST(XlsxWriter, TextsOfUpToACellsLengthAreWrittenWhateverTheirEscapesMakeOfThem)
{
    const QString emoji = QStringLiteral("\U0001F600");
    expectWrittenAndReadBack({
        {QString(5000, QChar(0xFFFF)), QStringLiteral("_xFFFF_").repeated(5000)},
        {QString(4682, QChar(0)), QStringLiteral("_x0000_").repeated(4682)},
        {QStringLiteral(" Jl. A\r\n<&>_x0041_\x01") + QString(5000, QChar(0xFFFE)) + QStringLiteral(" "),
         QStringLiteral(" Jl. A_x000D_\n<&>_x005F_x0041__x0001_") + QStringLiteral("_xFFFE_").repeated(5000)
             + QStringLiteral(" ")},
        {QString(kMaxCellCharacters, QChar(0xFFFF)), QStringLiteral("_xFFFF_").repeated(kMaxCellCharacters)},
        {emoji.repeated(16383) + QStringLiteral("x"), emoji.repeated(16383) + QStringLiteral("x")},
    });

    QTemporaryDir dir;
    XlsxWorkbook book(dir.filePath(QStringLiteral("long.xlsx")));
    XlsxSheet sheet = book.addSheet();
    for (const QString& text : {emoji.repeated(16384), QString(kMaxCellCharacters + 1, QChar(0xFFFF)),
                                QString(kMaxCellCharacters + 1, QLatin1Char('x'))}) {
        try {
            sheet.writeText(0, 0, text);
            ADD_FAILURE() << "written: " << text.size();
        } catch (const XlsxError& e) {
            EXPECT_EQ(e.code(), textTooLongError(QString()).code());
            EXPECT_TRUE(e.description().contains(QStringLiteral("32,767"))) << e.description().toStdString();
        }
    }
}

namespace {

// A workbook over the file-size limit of the faults whose every part is
// under it: three sheets of text no packing makes much smaller.
void writeLargeWorkbook(const QString& path)
{
    XlsxWorkbook book(path, XlsxWorkbook::Filling::RowByRow);
    for (int s = 0; s < 3; ++s) {
        XlsxSheet sheet = book.addSheet();
        for (int r = 0; r < 300; ++r) {
            QString text(1000, Qt::Uninitialized);
            for (QChar& c : text)
                c = QChar(char16_t(QRandomGenerator::global()->bounded(0x4E00, 0xA000)));
            sheet.writeText(r, 0, text);
        }
    }
    book.save();
}

} // namespace

// A workbook saved as the program started under a fault of the disk: what
// it said, and whose refusal it was.
TEST(XlsxWriter, DISABLED_SavesUnderAFault)
{
    std::optional<ProgramUnderFault> fault;
    const std::optional<FaultOrder> order = startUnderFault(fault);
    if (!order)
        GTEST_SKIP() << "run by XlsxWriter.ADiskThatWillNotTakeTheWorkbookIsToldInTheProgramsWords";
    try {
        writeLargeWorkbook(QDir(order->path).filePath(QStringLiteral("siswa.xlsx")));
        passToParent({QStringLiteral("saved")});
    } catch (const XlsxError& e) {
        passToParent({e.description(), e.refusedByDestination() ? QStringLiteral("the destination's")
                                                                : QStringLiteral("the library's")});
    }
}

// A disk that cannot take the workbook (the program started under a
// file-size limit smaller than the workbook, a read-only disk, a folder
// without write permission) is told in the program's own words, as Save PDF
// tells it, never in the library's; the folder keeps what it held.
TEST(XlsxWriter, ADiskThatWillNotTakeTheWorkbookIsToldInTheProgramsWords)
{
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QTemporaryDir program;
    QStringList skipped;
    for (const DestinationFault& c : kDestinationFaults) {
        SCOPED_TRACE(c.fault);
        QTemporaryDir dest;
        QFile earlier(QDir(dest.path()).filePath(QStringLiteral("siswa.xlsx")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier workbook");
        earlier.close();
        ASSERT_TRUE(QFile::setPermissions(dest.path(), c.closed ? open & ~QFile::WriteOwner
                                                                 : open | QFile::WriteGroup | QFile::WriteOther));
        const ChildRun run = runUnderFault(QStringLiteral("XlsxWriter.DISABLED_SavesUnderAFault"),
                                           {c.kind, program.path(), dest.path()});
        ASSERT_TRUE(QFile::setPermissions(dest.path(), open));
        ASSERT_TRUE(run.ended) << "the workbook ended the program\n" << run.output.toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        if (!run.skipped.isEmpty()) {
            skipped << QStringLiteral("%1: %2").arg(QString::fromLatin1(c.fault), run.skipped);
            continue;
        }
        EXPECT_EQ(run.texts, (QStringList{QStringLiteral("%1/siswa.xlsx tidak dapat ditulis: %2")
                                              .arg(dest.path(), QString::fromUtf8(c.reason)),
                                          QStringLiteral("the destination's")}));
        EXPECT_EQ(filesIn(dest.path()), QStringList{QStringLiteral("siswa.xlsx")});
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("an earlier workbook"));
        earlier.close();
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not set up on this system: " << skipped.join(QStringLiteral("; ")).toStdString();
}
