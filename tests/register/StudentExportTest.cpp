#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"
#include "register/ExcelImport.h"
#include "register/StudentExport.h"
#include "tests/register/StudentListTestSupport.h"
#include "tests/support/XlsxParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace lumadex;
using namespace lumadex::test;
namespace n = lumadex::studentlistwindow;

namespace {

// Records what the save dialog was offered.
class SavePrompts : public ScriptedPrompts {
public:
    QString filter, offered;
    QString saveFile(QWidget* owner, const QString& title, const QString& f, const QString& start) override
    {
        filter = f;
        offered = start;
        return ScriptedPrompts::saveFile(owner, title, f, start);
    }
};

class StudentExportTest : public StudentListTest {
protected:
    SavePrompts save; // answers in place of the fixture's prompts while it lives
    QString exportFolder() const { return folder.file(QStringLiteral("export")); }
    void SetUp() override
    {
        StudentListTest::SetUp();
        QDir().mkpath(exportFolder());
    }
    QStringList exported() const
    {
        return QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList shown() const
    {
        QStringList out;
        for (const ShownMessage& m : save.messages)
            out << m.text;
        return out;
    }
    void expectExportedEscapedAndReadBack(const QString& first, const QString& second);
};

} // namespace

TEST(StudentExportNames, TheOfferedNameAndTheWrittenExtension)
{
    EXPECT_EQ(offeredExportName(QStringLiteral("Data Siswa"), QDate(2024, 3, 1)),
              QStringLiteral("ExportData Siswa01032024"));
    EXPECT_EQ(offeredExportName(QStringLiteral("Data Siswa"), QDate(2031, 12, 25)),
              QStringLiteral("ExportData Siswa25122031"));
    const struct {
        const char* typed;
        const char* written;
    } names[] = {
        {"/x/daftar", "/x/daftar.xlsx"},
        {"/x/daftar.XLSX", "/x/daftar.XLSX"},
        {"/x/kelas 1.2", "/x/kelas 1.2.xlsx"},
        // The old ending gives its place to the new one.
        {"/x/siswa.xls", "/x/siswa.xlsx"},
        {"/x/SISWA.XLS", "/x/SISWA.xlsx"},
        {"/x/siswa.xls.bak", "/x/siswa.xls.bak.xlsx"},
        {"/x/.xls", "/x/.xlsx"},
        {"/x/siswaxls", "/x/siswaxls.xlsx"},
    };
    for (const auto& n : names)
        EXPECT_EQ(exportFilePath(QString::fromUtf8(n.typed)), QString::fromUtf8(n.written)) << n.typed;
}

TEST_F(StudentExportTest, ANarrowedListIsWrittenAsShownWithTextColumnsNumbersAndWidths)
{
    addRegister();
    openWindow();
    keyword()->setText(QStringLiteral("Mei")); // 9 and 12/A
    list()->rows()->sortByHeaderClick(0);      // shown as 12/A, 9
    save.files.push_back(exportFolder() + QStringLiteral("/daftar"));
    click(n::Export);

    EXPECT_EQ(save.filter, QStringLiteral("Excel File (*.xlsx)"));
    EXPECT_EQ(QFileInfo(save.offered).fileName(),
              QStringLiteral("ExportData Siswa") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    EXPECT_TRUE(QFileInfo(QFileInfo(save.offered).path()).isDir()) << save.offered.toStdString();
    const QString path = exportFolder() + QStringLiteral("/daftar.xlsx");
    EXPECT_EQ(exported(), QStringList{QStringLiteral("daftar.xlsx")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Export Completed")});
    EXPECT_EQ(save.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(save.messages[0].title, QStringLiteral("Data Siswa"));
    EXPECT_EQ(opened, QStringList{path});

    const XlsxSheetParts sheet = readFirstSheet(path);
    QStringList headers = registerCaptions();
    headers << QStringLiteral("Filter");
    EXPECT_EQ(sheet.rowTexts(1), headers);
    EXPECT_EQ(sheet.rowRefs, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(sheet.rowTexts(2),
              (QStringList{QStringLiteral("12/A"), QStringLiteral("0200"), QStringLiteral("Dewi Lestari"),
                           QStringLiteral("Bogor, 4 Mei 2009"), QStringLiteral("Katolik"), QStringLiteral("P"),
                           QStringLiteral("Jl. Utomo"), QStringLiteral("XII"), QStringLiteral(""), QStringLiteral(""),
                           QStringLiteral("Sosial")}));
    EXPECT_EQ(sheet.rowTexts(3),
              (QStringList{QStringLiteral("9"), QStringLiteral("0091"), QStringLiteral("Budi Santoso"),
                           QStringLiteral("Bandung, 1 Mei 2010"), QStringLiteral("Islam"), QStringLiteral("L"),
                           QStringLiteral("Jl. Kenanga"), QStringLiteral("X-1"), QStringLiteral("A"),
                           QStringLiteral("0812"), QStringLiteral("IPA")}));

    // A-D and J keep the text format, also a number with leading zeros;
    // the other columns are general.
    const QString letters = QStringLiteral("ABCDEFGHIJK");
    ASSERT_EQ(sheet.columns.size(), 11);
    for (int c = 0; c < 11; ++c) {
        const bool text = c <= 3 || c == 9;
        EXPECT_EQ(sheet.columns[c].first, c + 1);
        EXPECT_EQ(sheet.styleNumberFormats.value(sheet.columns[c].style),
                  text ? QStringLiteral("@") : QStringLiteral("General"))
            << c;
        const XlsxCell cell = sheet.cells.value(letters.mid(c, 1) + QStringLiteral("3"));
        EXPECT_EQ(sheet.styleNumberFormats.value(cell.style), text ? QStringLiteral("@") : QStringLiteral("General"))
            << c;
        EXPECT_NE(cell.type, QString()) << c; // none of row 3 is a number
    }
    EXPECT_EQ(sheet.cells.value(QStringLiteral("B2")).value, QStringLiteral("0200"));
    // Widths fit the longest text of each column.
    EXPECT_GT(sheet.columns[3].width, sheet.columns[0].width);
    EXPECT_GE(sheet.columns[3].width, QStringLiteral("Bandung, 1 Mei 2010").size());
}

TEST_F(StudentExportTest, NumbersInTheGeneralColumnsAreNumbersAndTheTextColumnsKeepLeadingZeros)
{
    addRegister();
    openWindow();
    keyword()->setText(QStringLiteral("007"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("007")});
    save.files.push_back(exportFolder() + QStringLiteral("/satu.xlsx"));
    click(n::Export);
    const XlsxSheetParts sheet = readFirstSheet(exportFolder() + QStringLiteral("/satu.xlsx"));
    EXPECT_EQ(sheet.cells.value(QStringLiteral("A2")).value, QStringLiteral("007"));
    EXPECT_NE(sheet.cells.value(QStringLiteral("A2")).type, QString());
    EXPECT_EQ(sheet.cells.value(QStringLiteral("J2")).value, QStringLiteral("007"));
    EXPECT_NE(sheet.cells.value(QStringLiteral("J2")).type, QString());
    EXPECT_EQ(sheet.cells.value(QStringLiteral("I2")).type, QString()); // "3.5": a number
    EXPECT_DOUBLE_EQ(sheet.cells.value(QStringLiteral("I2")).value.toDouble(), 3.5);
    EXPECT_NE(sheet.cells.value(QStringLiteral("H2")).type, QString()); // "XI" stays text
}

TEST_F(StudentExportTest, NothingIsWrittenForAnEmptyListACancelledDialogOrAFailedWrite)
{
    addRegister();
    openWindow();
    keyword()->setText(QStringLiteral("tidak ada"));
    click(n::Export);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("No data to export")});
    EXPECT_EQ(save.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(save.messages[0].title, QStringLiteral("Data Siswa"));
    EXPECT_TRUE(save.dialogTitles.isEmpty());

    keyword()->setText(QString());
    click(n::Export); // the dialog is cancelled
    EXPECT_EQ(shown().last(), QStringLiteral("you cancelled the dialog box"));
    EXPECT_EQ(save.messages.back().icon, MsgIcon::None);
    EXPECT_EQ(save.messages.back().title, QString());

    // A destination that takes no file is told as Save PDF tells it.
    save.files.push_back(exportFolder() + QStringLiteral("/missing/daftar.xlsx"));
    click(n::Export);
    EXPECT_EQ(shown().last().toStdString(),
              (QDir::toNativeSeparators(exportFolder() + QStringLiteral("/missing/daftar.xlsx"))
               + QStringLiteral(" tidak dapat ditulis: No such file or directory"))
                  .toStdString());
    EXPECT_EQ(save.messages.back().icon, MsgIcon::None);
    EXPECT_TRUE(exported().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(StudentExportTest, AnAddedExtensionAsksBeforeReplacingAndAFileNoProgramOpensIsNamed)
{
    addRegister();
    openWindow();
    const QString path = exportFolder() + QStringLiteral("/daftar.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("lama");
    }
    save.files.push_back(exportFolder() + QStringLiteral("/daftar"));
    save.answers.push_back(MsgResult::No);
    click(n::Export);
    ASSERT_EQ(save.messages.size(), 1u);
    EXPECT_EQ(save.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(save.messages[0].text.contains(QStringLiteral("daftar.xlsx")));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("lama"));
    old.close();

    desktopOpens = false;
    save.files.push_back(exportFolder() + QStringLiteral("/daftar"));
    click(n::Export); // Yes
    EXPECT_EQ(readFirstSheet(path).rowRefs.size(), 5);
    ASSERT_EQ(save.messages.size(), 4u);
    EXPECT_EQ(save.messages[2].text, QStringLiteral("Export Completed"));
    EXPECT_TRUE(save.messages[3].text.contains(QDir::toNativeSeparators(path))) << save.messages[3].text.toStdString();
    EXPECT_EQ(exported(), QStringList{QStringLiteral("daftar.xlsx")});
}

// The export's last step hands the workbook to the desktop's opener; one
// that ends with an error leaves the operator the file's place once the
// window has gone on.
TEST_F(StudentExportTest, AnOpenerThatFailsLeavesTheFilesPlace)
{
    addRegister();
    QTemporaryDir openers;
    CommandFileOpener failing(writeOpenerScript(openers.path(), QStringLiteral("opener"), QStringLiteral("exit 4")));
    StudentListHooks h = hooks();
    h.opener = &failing;
    window = std::make_unique<StudentListWindow>(h);
    window->show();
    save.files.push_back(exportFolder() + QStringLiteral("/daftar"));
    click(n::Export);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Export Completed")});
    // The opener's end must come; the bound only keeps a broken one from
    // hanging the suite.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failing.running() == 0; }, 60000));
    const QString path = exportFolder() + QStringLiteral("/daftar.xlsx");
    ASSERT_EQ(save.messages.size(), 2u);
    EXPECT_EQ(save.messages[1].text, QStringLiteral("Tidak ada program yang dapat membuka file Excel.\nFile tersimpan di:\n")
                                         + QDir::toNativeSeparators(path));
    EXPECT_EQ(save.messages[1].title, QStringLiteral("Data Siswa"));
    EXPECT_EQ(readFirstSheet(path).rowRefs.size(), 5);
}

// "siswa.xls" typed in the save dialog is written as siswa.xlsx, never as
// siswa.xls.xlsx.
TEST_F(StudentExportTest, ANameTypedWithTheOldEndingIsWrittenWithTheNewOne)
{
    addRegister();
    openWindow();
    save.files.push_back(exportFolder() + QStringLiteral("/siswa.xls"));
    click(n::Export);
    EXPECT_EQ(exported(), QStringList{QStringLiteral("siswa.xlsx")});
    EXPECT_EQ(readFirstSheet(exportFolder() + QStringLiteral("/siswa.xlsx")).rowRefs.size(), 5);
    ASSERT_FALSE(save.messages.empty());
    EXPECT_EQ(save.messages[0].text, QStringLiteral("Export Completed"));
}

// Text as a register holds it after an import (a line break of a Windows
// workbook, text that looks like the format's escapes) goes out and comes
// back through the import's reading as it was.
TEST_F(StudentExportTest, ExportedTextReadsBackThroughTheImportAsItWas)
{
    addGroup(QStringLiteral("IPA"));
    addStudent({QStringLiteral("2024/001"), QStringLiteral("_x0030_"), QStringLiteral("Budi_x005F_Santoso"),
                QStringLiteral("Bandung,\r\n1 Mei 2010"), QStringLiteral("Islam"), QStringLiteral("L"),
                QStringLiteral("Jl. A\r\nNo. 1"), QStringLiteral("X-1"), QStringLiteral("_x0041_"),
                QStringLiteral("a_x005F_x0041_b"), QStringLiteral("IPA")});
    addStudent({QStringLiteral("2024/002"), QStringLiteral("0002"), QStringLiteral("Siti\tAminah"),
                QStringLiteral("Garut, 2 Juni 2010"), QStringLiteral("Kristen"), QStringLiteral("P"),
                QStringLiteral("Gg. Mawar\nRT 01_x000D_"), QStringLiteral("X-2"), QStringLiteral("_x0041\x01"),
                QStringLiteral("__x0041__"), QStringLiteral("IPA")});
    openWindow();
    save.files.push_back(exportFolder() + QStringLiteral("/daftar"));
    click(n::Export);
    ASSERT_EQ(shown(), QStringList{QStringLiteral("Export Completed")});

    const ImportPreview back = readImportPreview(exportFolder() + QStringLiteral("/daftar.xlsx"));
    ASSERT_EQ(back.rows.size(), 2u);
    ASSERT_EQ(list()->count(), 2);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(back.numbers.value(r), list()->text(r, 1)); // column B as the workbook holds it
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(back.rows[std::size_t(r)].value(c), list()->text(r, c)) << "column " << c;
    }
    EXPECT_TRUE(listed(6).contains(QStringLiteral("Jl. A\r\nNo. 1")));
    EXPECT_TRUE(listed(8).contains(QStringLiteral("_x0041_")));
}

// A text holding characters XML cannot hold (U+FFFF and U+FFFE, as an import
// of the format's escapes brings them; U+0000) goes out as the format's
// escapes: every part of the workbook is well-formed XML, and each cell,
// its escapes decoded, reads back as the register holds it. The addresses
// of two students are `first` and `second`.
void StudentExportTest::expectExportedEscapedAndReadBack(const QString& first, const QString& second)
{
    addGroup(QStringLiteral("IPA"));
    addStudent({QStringLiteral("2024/001"), QStringLiteral("0001"), QStringLiteral("Budi") + QChar(0xFFFE),
                QStringLiteral("Bandung"), QStringLiteral("Islam"), QStringLiteral("L"), first, QStringLiteral("X-1"),
                QStringLiteral("A"), QStringLiteral("_x0041") + QChar(0xFFFF), QStringLiteral("IPA")});
    addStudent({QStringLiteral("2024/002"), QStringLiteral("0002"), QStringLiteral("Siti"), QStringLiteral("Garut"),
                QStringLiteral("Islam"), QStringLiteral("P"), second, QStringLiteral("X-2"), QStringLiteral("B"),
                QStringLiteral("0813"), QStringLiteral("IPA")});
    const auto stored = [&](const QString& nis) {
        return db().scalar(QStringLiteral("SELECT alamat FROM tblanggota WHERE NIS = ?"), {nis}).toString();
    };
    ASSERT_EQ(stored(QStringLiteral("2024/001")), first);
    ASSERT_EQ(stored(QStringLiteral("2024/002")), second);
    openWindow();
    save.files.push_back(exportFolder() + QStringLiteral("/daftar"));
    click(n::Export);
    ASSERT_EQ(shown(), QStringList{QStringLiteral("Export Completed")});

    const QString path = exportFolder() + QStringLiteral("/daftar.xlsx");
    EXPECT_EQ(malformedXmlParts(path), QStringList());
    const std::vector<QStringList> rows = readFirstWorksheet(path);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(list()->count(), 2);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[std::size_t(r) + 1].value(6), stored(list()->text(r, 0)));
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(rows[std::size_t(r) + 1].value(c), list()->text(r, c)) << "column " << c;
    }
    EXPECT_TRUE(listed(6).contains(first));
}

TEST_F(StudentExportTest, TextXmlCannotHoldIsExportedEscapedAndReadsBackAsStored)
{
    expectExportedEscapedAndReadBack(
        QStringLiteral("Jl. Mawar ") + QChar(0xFFFF) + QStringLiteral(" No. 5") + QChar(0xFFFE),
        QStringLiteral("Gg. Melati") + QChar(0) + QStringLiteral("RT 01"));
}

// A value is as long as a spreadsheet counts it, in UTF-16 code units of
// the text itself: an address of 5,000 x U+FFFF or of 4,682 x U+0000
// (35,000 and 32,774 characters once escaped) is exported and reads back
// whole; one of 16,384 emoji (32,768 code units) stops the export before
// the file is begun, with a message naming the student and the column, and
// nothing is written or opened.
TEST_F(StudentExportTest, ALongValueIsCountedAsASpreadsheetCountsIt)
{
    expectExportedEscapedAndReadBack(QString(5000, QChar(0xFFFF)), QString(4682, QChar(0)));
    if (HasFatalFailure())
        return;
    window.reset();

    addStudent({QStringLiteral("2024/003"), QStringLiteral("0003"), QStringLiteral("Dewi Lestari"),
                QStringLiteral("Bogor"), QStringLiteral("Islam"), QStringLiteral("P"),
                QStringLiteral("\U0001F600").repeated(16384), QStringLiteral("X-3"), QStringLiteral("C"),
                QStringLiteral("0814"), QStringLiteral("IPA")});
    openWindow();
    opened.clear();
    save.messages.clear();
    save.files.push_back(exportFolder() + QStringLiteral("/panjang"));
    click(n::Export);
    ASSERT_EQ(shown().size(), 1);
    const QString message = shown().first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Unexpected error. Err 21 : "))) << message.toStdString();
    const QStringList headers = registerCaptions();
    for (const QString& named : {headers.value(0), QStringLiteral("2024/003"), QStringLiteral("Dewi Lestari"),
                                 headers.value(6), QStringLiteral("32768"), QStringLiteral("32767")})
        EXPECT_TRUE(message.contains(named)) << named.toStdString() << " in " << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("2024/001")));
    EXPECT_EQ(exported(), QStringList{QStringLiteral("daftar.xlsx")});
    EXPECT_TRUE(opened.isEmpty());
}
