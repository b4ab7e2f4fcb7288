/*
 * Tests the import of students from Excel workbooks: writing the empty import template, reading a
 * workbook into a preview of rows and their numbers, adding those rows to the student table of a
 * test database, and the window that drives these steps. The window's steps run through a file
 * dialog, a background reading and message boxes. Before each test the base fixture writes a
 * filled template into a temporary folder, and small helpers read the database back. The window
 * fixture swaps the desktop opener and the skipped-rows list for recorders. Files and answers are
 * queued on the shared prompts object before the click that uses them, and browse waits for the
 * reading to end.
 */
#include "register/ExcelImport.h"
#include "register/ExcelImportWindow.h"
#include "register/StudentExport.h"
#include "shell/StudentRecords.h"

#include "platform/ui/FormTable.h"
#include "platform/WorkbookReader.h"
#include "shell/MasterFilter.h"
#include "tests/register/RegisterTestSupport.h"
#include "tests/support/FakeFileOpener.h"
#include "tests/support/RealMessageBoxes.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/XlsxParts.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace lumadex;
using namespace lumadex::test;
namespace n = excelimportwindow;

namespace {

// The same filled template in the older .xls format, so preview tests can require both formats to
// give identical rows.
const QString kXlsFixture = QStringLiteral(LUMADEX_TEST_DATA "/filled-template.xls");

QStringList expectedHeaders()
{
    // The template's header row: "No", the register captions, then "Filter". The twelve header
    // cells checked elsewhere mean the register captions supply ten of these.
    return QStringList{QStringLiteral("No")} + registerCaptions() + QStringList{QStringLiteral("Filter")};
}

// A workbook whose column A is filled in rows 2 to rows + 1.
bool writeNumberedRows(const QString& path, int rows)
{
    // Constant-memory mode streams each row to disk as it is written, and the library then
    // requires rows in ascending order, which the loop keeps. This keeps memory low for the tens
    // of thousands of rows some tests write.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "No", nullptr);
    for (int r = 1; r <= rows; ++r) {
        worksheet_write_number(ws, r, 0, r, nullptr);
        // Column B holds the number as text, 100000 + r, so row 1 gets "100001". Column C stays
        // empty and column D holds a name.
        worksheet_write_string(ws, r, 1, QByteArray::number(100000 + r).constData(), nullptr);
        worksheet_write_string(ws, r, 3, "Siswa", nullptr);
    }
    // The library writes the file only when the workbook is closed, so a failed write shows up
    // here.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Fixture giving each test a fresh database from the register test base and a filled template to
// read.
class ExcelImportTest : public RegisterDatabaseTest {
protected:
    // Removed with the fixture, so every file a test writes disappears after it.
    QTemporaryDir files;
    QString filled;

    void SetUp() override
    {
        RegisterDatabaseTest::SetUp();
        filled = files.filePath(QStringLiteral("isi.xlsx"));
        // ASSERT in SetUp stops the test before its body when the template cannot be written.
        ASSERT_TRUE(writeFilledTemplate(filled, expectedHeaders()));
    }

    int studentCount() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(); }
    // Returns every field of the student with that NIS as text, in column order, or an empty list
    // when none matches. Callers use value(i), which yields an empty string for a missing field.
    QStringList studentRow(const QString& nis)
    {
        QStringList texts;
        Recordset rs = db().query(QStringLiteral("SELECT * FROM tblanggota WHERE NIS = ?"), {nis});
        if (!rs.eof())
            for (int i = 0; i < rs.fieldCount(); ++i)
                texts << rs.text(i);
        return texts;
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(files.filePath(name));
        // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void
        // and this helper returns the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

// ---- Template ------------------------------------------------------------------

TEST_F(ExcelImportTest, TemplateHoldsTheHeadersInRowOneAndNothingElse)
{
    const QString path = files.filePath(QStringLiteral("t.xlsx"));
    writeImportTemplate(path, importTemplateHeaders(studentFieldCaptions(db())));
    const XlsxSheetParts sheet = readFirstSheet(path);
    // Only row 1 exists in the sheet, with 12 cells, one per header.
    EXPECT_EQ(sheet.rowRefs, QStringList{QStringLiteral("1")});
    EXPECT_EQ(sheet.cells.size(), 12);
    EXPECT_EQ(sheet.rowTexts(1), expectedHeaders());
    // No column widths are stored, and every cell's style maps to the "General" number format.
    EXPECT_TRUE(sheet.columns.isEmpty());
    for (const XlsxCell& cell : sheet.cells)
        EXPECT_EQ(sheet.styleNumberFormats.value(cell.style), QStringLiteral("General"));
}

TEST_F(ExcelImportTest, TemplateNamesNeverReplaceAFile)
{
    const QString folder = files.path();
    // The first name carries no suffix. Each existing file pushes the name to the next free
    // number, (2) then (3), so no file is ever overwritten.
    EXPECT_EQ(newTemplatePath(folder), files.filePath(QStringLiteral("Form Import.xlsx")));
    write(QStringLiteral("Form Import.xlsx"), "x");
    EXPECT_EQ(newTemplatePath(folder), files.filePath(QStringLiteral("Form Import (2).xlsx")));
    write(QStringLiteral("Form Import (2).xlsx"), "x");
    EXPECT_EQ(newTemplatePath(folder), files.filePath(QStringLiteral("Form Import (3).xlsx")));
}

// ---- Preview -------------------------------------------------------------------

TEST_F(ExcelImportTest, PreviewOfTheFilledTemplateInBothFormats)
{
    for (const QString& path : {filled, kXlsFixture}) {
        SCOPED_TRACE(path.toStdString());
        const ImportPreview preview = readImportPreview(path);
        ASSERT_EQ(preview.rows.size(), 3u);
        for (std::size_t r = 0; r < 3; ++r)
            EXPECT_EQ(preview.rows[r], filledTemplatePreview()[r]);
        // numbers keep column B exactly as read, apostrophe included. The preview rows turn
        // apostrophes into backticks, so the number list is what the import later uses as the key.
        EXPECT_EQ(preview.numbers,
                  (QStringList{QStringLiteral("2024/001"), QStringLiteral("2024'002"), QStringLiteral("20240003")}));
    }
}

TEST_F(ExcelImportTest, PreviewRowTurnsApostrophesAfterColumnA)
{
    // Only four cells are given. The row is padded to kImportColumns with empty strings, column A
    // keeps its apostrophe, and later columns get a backtick in its place.
    const ListRow row
        = previewRow({QStringLiteral("1'"), QStringLiteral("A'1"), QStringLiteral(""), QStringLiteral("O'Neil")});
    ASSERT_EQ(row.size(), kImportColumns);
    EXPECT_EQ(row.at(0), QStringLiteral("1'"));
    EXPECT_EQ(row.at(1), QStringLiteral("A`1"));
    EXPECT_EQ(row.at(3), QStringLiteral("O`Neil"));
    EXPECT_EQ(row.at(11), QString());
}

TEST_F(ExcelImportTest, PreviewStopsAtTheRowLimit)
{
    const QString full = files.filePath(QStringLiteral("full.xlsx"));
    ASSERT_TRUE(writeNumberedRows(full, kMaxImportRows));
    // A workbook of exactly the limit is read in full. One row more must throw rather than cut the
    // list short, so a normal return is recorded as a failure.
    EXPECT_EQ(readImportPreview(full).rows.size(), std::size_t(kMaxImportRows));

    const QString over = files.filePath(QStringLiteral("over.xlsx"));
    ASSERT_TRUE(writeNumberedRows(over, kMaxImportRows + 1));
    try {
        readImportPreview(over);
        ADD_FAILURE() << "read past the limit";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.reason(), tooManyRowsReason());
        EXPECT_TRUE(e.reason().contains(QStringLiteral("32.766")));
    }
}

// ---- Import --------------------------------------------------------------------

TEST_F(ExcelImportTest, ImportAddsThePreviewedStudentsOnceAndTheirNewGroups)
{
    // An existing group in capitals. The import adds only "Kelas 7A": the third row's "kelas 7a"
    // adds no second group, so group names are compared without regard to letter case and the
    // first spelling is the one stored.
    addGroup(QStringLiteral("KELAS 7B"));
    const ImportPreview preview = readImportPreview(filled);
    const ImportOutcome first = importStudents(db(), preview, QStringLiteral("NIS"), QStringLiteral("Nama"));
    EXPECT_EQ(first.imported, 3);
    EXPECT_EQ(first.existing + first.repeated + first.incomplete, 0);
    EXPECT_EQ(first.groupsAdded, QStringList{QStringLiteral("Kelas 7A")});
    // All twelve stored fields of the first student. The name carries the backtick from the
    // preview, and the last field is the status the window test later counts as '0'.
    EXPECT_EQ(studentRow(QStringLiteral("2024/001")),
              (QStringList{QStringLiteral("2024/001"), QStringLiteral("9912345678"), QStringLiteral("Siti Nur`aini"),
                           QStringLiteral("15/03/2009"), QStringLiteral("Islam"), QStringLiteral("P"),
                           QStringLiteral("Jl. Merdeka No. 1"), QStringLiteral("VII-A"), QStringLiteral("3.5"),
                           QStringLiteral("TRUE"), QStringLiteral("Kelas 7A"), QStringLiteral("0")}));
    EXPECT_EQ(studentRow(QStringLiteral("2024'002")).value(2), QStringLiteral("Budi Santoso"));
    EXPECT_EQ(studentRow(QStringLiteral("20240003")).value(10), QStringLiteral("kelas 7a"));
    EXPECT_EQ(filterGroupNames(db()), (QStringList{QStringLiteral("Kelas 7A"), QStringLiteral("KELAS 7B")}));

    // Importing the same preview again adds nothing. The message counts the sheet's rows: preview
    // row 0 is sheet row 2, because row 1 holds the header.
    const ImportOutcome again = importStudents(db(), preview, QStringLiteral("NIS"), QStringLiteral("Nama"));
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.existing, 3);
    EXPECT_EQ(again.skipped.value(0), QStringLiteral("Baris 2 (No 1): NIS \"2024/001\" sudah ada di database"));
    EXPECT_EQ(studentCount(), 3);
    EXPECT_TRUE(importSummary(again).contains(QStringLiteral("Dilewati, sudah ada di database: 3")));
}

TEST_F(ExcelImportTest, RowsThatCannotBeImportedAreSkippedAndNamed)
{
    addStudent({QStringLiteral("S-1"), QString(), QStringLiteral("Lama")});
    ImportPreview preview;
    const auto add = [&](const QString& no, const QString& number, const QString& name) {
        // Each row goes through previewRow like a read row, while its number is kept raw, as
        // readImportPreview keeps it.
        preview.rows.push_back(previewRow({no, number, QString(), name}));
        preview.numbers << number;
    };
    add(QStringLiteral("1"), QStringLiteral("s-1"), QStringLiteral("Sudah Ada"));     // exists, letter case aside
    add(QStringLiteral("2"), QStringLiteral("A7"), QStringLiteral("Pertama"));
    add(QStringLiteral("3"), QStringLiteral("a7"), QStringLiteral("Kedua"));          // repeats row 3
    add(QStringLiteral("4"), QStringLiteral(""), QStringLiteral("Tanpa Nomor"));
    add(QStringLiteral("5"), QStringLiteral("B8"), QStringLiteral(""));
    add(QStringLiteral("6"), QStringLiteral("12\r\n3`"),
        QStringLiteral("Baris")); // cleaned as the entry window cleans a number
    add(QStringLiteral("7"), QStringLiteral(""), QStringLiteral(""));
    // The caption is given with a trailing blank, and the messages still show "NIS", so the
    // caption is trimmed.
    const ImportOutcome o = importStudents(db(), preview, QStringLiteral("NIS "), QStringLiteral("Nama"));
    // The tally of seven rows: "A7" and the cleaned "123" are added, "s-1" matches "S-1" already
    // stored, and "a7" repeats "A7". Rows 4, 5 and 7 lack a number, a name or both, and row 7
    // counts once.
    EXPECT_EQ(o.imported, 2);
    EXPECT_EQ(o.existing, 1);
    EXPECT_EQ(o.repeated, 1);
    EXPECT_EQ(o.incomplete, 3);
    EXPECT_EQ(o.skipped,
              (QStringList{QStringLiteral("Baris 2 (No 1): NIS \"s-1\" sudah ada di database"),
                           QStringLiteral("Baris 4 (No 3): NIS \"a7\" sudah ada di baris 3"),
                           QStringLiteral("Baris 5 (No 4): NIS kosong"), QStringLiteral("Baris 6 (No 5): Nama kosong"),
                           QStringLiteral("Baris 8 (No 7): NIS dan Nama kosong")}));
    EXPECT_EQ(studentRow(QStringLiteral("123")).value(2), QStringLiteral("Baris"));
    EXPECT_TRUE(o.groupsAdded.isEmpty()); // no empty group name
    // None of these rows names a group, and the database starts with none.
    EXPECT_TRUE(filterGroupNames(db()).isEmpty());
}

TEST_F(ExcelImportTest, ReadOnlyDatabaseAddsNothing)
{
    const ImportPreview preview = readImportPreview(filled);
    // query_only makes SQLite refuse every write, so the import must fail. It is switched off
    // again before the checks, which find neither a student nor a group left behind.
    db().execute(QStringLiteral("PRAGMA query_only = ON"));
    EXPECT_THROW(importStudents(db(), preview, QStringLiteral("NIS"), QStringLiteral("Nama")), DbError);
    db().execute(QStringLiteral("PRAGMA query_only = OFF"));
    EXPECT_EQ(studentCount(), 0);
    EXPECT_TRUE(filterGroupNames(db()).isEmpty());
}

TEST_F(ExcelImportTest, OnlyTheStudentListsExportHeaderIsTakenForAnExport)
{
    // Captions of the student list's own export, whose first column is the number and whose last
    // is "Filter".
    const QStringList exportHeader = studentColumnCaptions(registerCaptions()); // "NIS" ... "Filter"
    QStringList loose;
    for (const QString& h : exportHeader)
        loose << QStringLiteral("  ") + h.toUpper() + QStringLiteral(" ");
    QStringList numberedExport = exportHeader;
    numberedExport[0] = QStringLiteral("No");
    const struct {
        const char* what;
        QStringList header;
        bool isExport;
    } cases[] = {
        {"the export's header", exportHeader, true},
        {"the same in other letter case and blanks", loose, true},
        {"the export with a column added", exportHeader + QStringList{QStringLiteral("Catatan")}, true},
        {"the import template's header", expectedHeaders(), false},
        {"\"Filter\" in L, as the template has it", exportHeader + QStringList{QStringLiteral("Filter")}, false},
        {"\"No\" in A", numberedExport, false},
        {"an empty row 1", QStringList(), false},
        {"the number's caption alone", QStringList{QStringLiteral("NIS")}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStudentExportHeader(c.header, QStringLiteral("NIS")), c.isExport) << c.what;
    // Without a caption nothing is taken for an export.
    EXPECT_FALSE(isStudentExportHeader(QStringList{QString()} + exportHeader.mid(1), QString()));
}

// ---- The window ------------------------------------------------------------------

class ExcelImportWindowTest : public ExcelImportTest {
protected:
    // Every path handed to the opener, in order.
    QStringList opened;
    struct ShownList {
        QString title;
        QStringList lines;
    };
    std::vector<ShownList> lists;
    // What the fake opener reports back; tests set it to false to act as a desktop that cannot
    // open the file.
    bool opens = true;
    FakeFileOpener desktop{[this](const QString& path) {
        opened << path;
        return opens;
    }};

    // Hooks for the window under test: the fake opener, and a showList that records the title and
    // lines instead of opening a window.
    ImportHooks hooks()
    {
        ImportHooks h;
        h.opener = &desktop;
        h.showList = [this](QWidget*, const QString& title, const QString&, const QStringList& lines) {
            lists.push_back({title, lines});
        };
        return h;
    }
    static void click(ExcelImportWindow& w, const char* name)
    {
        // The button is found by its object name. An ASSERT in a helper returns only from the
        // helper, so the caller goes on even when the button is missing.
        QPushButton* b = form::find<QPushButton>(&w, name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void browse(ExcelImportWindow& w, const QString& path)
    {
        // The dialog will hand back this queued path. The helper then waits up to 20 s for the
        // background reading to end.
        prompts.files.push_back(path);
        click(w, n::CmdCariFileExcel);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isReading(), 20000);
    }
    QString pathBox(ExcelImportWindow& w) { return form::find<QLineEdit>(&w, n::Textpath)->text(); }
};

TEST_F(ExcelImportWindowTest, WindowHasItsDesignAndTwelveColumns)
{
    ExcelImportWindow w(hooks());
    EXPECT_EQ(w.objectName(), QString::fromLatin1(n::Window));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Import File Excel"));
    EXPECT_EQ(w.list()->rows()->captions(), expectedHeaders());
    // Column widths are given in twips and converted with twipsToPixels, the same function the
    // window is expected to use.
    const int widths[12] = {750, 1250, 1250, 2500, 1500, 1500, 1500, 1000, 1000, 1000, 1000, 1000};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(w.list()->horizontalHeader()->sectionSize(c), twipsToPixels(widths[c])) << c;
    EXPECT_EQ(form::find<QPushButton>(&w, n::CmdImportToAccess)->text(), QStringLiteral("Import "));
    EXPECT_EQ(form::find<QPushButton>(&w, n::Command2)->text(), QStringLiteral("Buat Form Import"));
    EXPECT_TRUE(pathBox(w).isEmpty());
    EXPECT_EQ(w.list()->count(), 0);
}

// "Buat Form Import" from a fresh installation: a new file each time in the
// user's documents, opened by the desktop's program; where none opens it
// the operator is told where it is.
TEST_F(ExcelImportWindowTest, TemplateIsWrittenToDocumentsAndOpened)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and the XDG config folder point at a temporary home, so the documents location resolves
    // inside it and the real one is never touched.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    // Read only after the environment is changed, so it names the temporary documents folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    {
        ExcelImportWindow w(hooks());
        click(w, n::Command2);
        // The second click finds the first template present, so it writes "(2)", and this time the
        // opener reports failure.
        opens = false;
        click(w, n::Command2);
    }
    qputenv("HOME", oldHome);
    // An unset variable is removed again rather than set to an empty value.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);

    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), QDir(documents).filePath(QStringLiteral("Form Import.xlsx")));
    EXPECT_EQ(opened.at(1), QDir(documents).filePath(QStringLiteral("Form Import (2).xlsx")));
    EXPECT_EQ(readFirstSheet(opened.at(0)).rowTexts(1), expectedHeaders());
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The one message is the one from the failed open, and it names the second file with native
    // separators.
    EXPECT_TRUE(prompts.last()->text.contains(QDir::toNativeSeparators(opened.at(1))));
}

// The desktop's opener runs as a command of its own, and only its end tells
// whether the template was opened: one that ends with an error or cannot
// start leaves the operator the file's place, one that opens it says nothing.
TEST_F(ExcelImportWindowTest, TemplateNoOpenerOpensNamesTheFilesPlace)
{
    QTemporaryDir home;
    QTemporaryDir openers;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const struct {
        const char* what;
        QString program;
        bool told;
    } cases[] = {
        {"ends with an error", writeOpenerScript(openers.path(), QStringLiteral("fails"), QStringLiteral("exit 1")), true},
        {"opens the file", writeOpenerScript(openers.path(), QStringLiteral("opens"), QStringLiteral("exit 0")), false},
        {"cannot start", openers.filePath(QStringLiteral("no-such-opener")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.messages.clear();
        CommandFileOpener opener(c.program);
        ImportHooks h = hooks();
        h.opener = &opener;
        ExcelImportWindow w(h);
        w.show();
        click(w, n::Command2);
        // Checked right after the click: even an opener that fails has not reported yet, so no
        // message can be there at this point.
        EXPECT_TRUE(prompts.messages.empty()); // the window did not wait for the opener
        // The opener's end must come; the bound only keeps a broken one from
        // hanging the suite.
        EXPECT_TRUE(QTest::qWaitFor([&] { return opener.running() == 0; }, 60000));
        const QString written = QDir(userDocumentsFolder()).filePath(QStringLiteral("Form Import.xlsx"));
        EXPECT_TRUE(QFileInfo::exists(written));
        if (!c.told) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.last()->text,
                      QStringLiteral("Tidak ada program yang dapat membuka file Excel.\nFile tersimpan di:\n")
                          + QDir::toNativeSeparators(written));
            EXPECT_EQ(prompts.last()->title, QStringLiteral("Import File Excel"));
            EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
        }
        // Removed so the next case writes the same name again rather than a "(2)" copy.
        QFile::remove(written);
    }
    qputenv("HOME", oldHome);
}

TEST_F(ExcelImportWindowTest, BrowserPreviewsTheChosenWorkbook)
{
    ExcelImportWindow w(hooks());
    browse(w, kXlsFixture);
    EXPECT_EQ(prompts.dialogTitles, QStringList{QStringLiteral("Pilih File Excel")});
    EXPECT_EQ(pathBox(w), kXlsFixture);
    ASSERT_EQ(w.list()->count(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w.list()->rowAt(r), filledTemplatePreview()[std::size_t(r)]);
    EXPECT_TRUE(prompts.messages.empty());

    // Cancelling the dialog gives the last file back and keeps the list.
    form::find<QLineEdit>(&w, n::Textpath)->setText(QStringLiteral("/typed/by/hand.xlsx"));
    // No file is queued, so the dialog is cancelled. The path box returns to the last file read,
    // dropping the typed text, and the preview stays.
    click(w, n::CmdCariFileExcel);
    EXPECT_EQ(pathBox(w), kXlsFixture);
    EXPECT_EQ(w.list()->count(), 3);

    // A second workbook replaces the list; it does not add to it.
    browse(w, filled);
    EXPECT_EQ(w.list()->count(), 3);
    EXPECT_EQ(w.list()->rowAt(0), filledTemplatePreview()[0]);
}

// By the keyboard: Enter on "Browser", the file chosen; while the workbook
// is read the buttons are greyed, and afterwards the focus stands on
// "Browser" again, never on "Tutup": the next Enter opens the dialog again
// and the window stays open with its preview.
TEST_F(ExcelImportWindowTest, TheFocusComesBackToBrowserAfterTheReading)
{
    ExcelImportWindow w(hooks());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QPushButton* browser = form::find<QPushButton>(&w, n::CmdCariFileExcel);
    browser->setFocus();
    prompts.files.push_back(filled);
    QTest::keyClick(browser, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isReading(), 20000);
    ASSERT_EQ(w.list()->count(), 3);
    EXPECT_EQ(w.focusWidget(), browser);

    // An empty string is what the queued dialog returns for a cancel.
    prompts.files.push_back(QString()); // the dialog cancelled
    // Enter on the focused button opens the dialog a second time, shown by the second title, and
    // leaves the window and its preview in place.
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(prompts.dialogTitles.size(), 2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.list()->count(), 3);

    // A workbook that cannot be read: the same, after its message.
    prompts.files.push_back(files.filePath(QStringLiteral("none.xlsx")));
    QTest::keyClick(browser, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isReading(), 20000);
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(w.focusWidget(), browser);
}

// A form of 6 students written by xlwt whose DIMENSIONS counts 2 rows (a
// writer's estimate that fell short): every student shows, no message.
TEST_F(ExcelImportWindowTest, AnXlsWhoseDimensionsCountTooFewRowsPreviewsEveryStudent)
{
    const QString form = QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/xlwt-form-dimensions-two-rows.xls");
    ExcelImportWindow w(hooks());
    browse(w, form);
    EXPECT_TRUE(prompts.messages.empty());
    // All six rows show, although the file's dimensions record counts two, so that record does not
    // bound the reading.
    ASSERT_EQ(w.list()->count(), 6);
    const QStringList names = {QStringLiteral("Siti Nur`aini"), QStringLiteral("Budi Santoso"),
                               QStringLiteral("Dewi Lestari"), QStringLiteral("Agus Salim"),
                               QStringLiteral("Rina Wati"), QStringLiteral("Joko Susilo")};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(w.list()->text(r, 0), QString::number(r + 1));
        // The number is zero-padded to three digits, so row 0 expects "2025/001".
        EXPECT_EQ(w.list()->text(r, 1), QStringLiteral("2025/%1").arg(r + 1, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(w.list()->text(r, 3), names[r]);
        EXPECT_EQ(w.list()->text(r, 7), QStringLiteral("Jl. Melati No. %1").arg(r + 1));
        EXPECT_EQ(w.list()->text(r, 11), QStringLiteral("Kelas 7A"));
    }
}

// A form written by xlwt whose "Tanggal Lahir" column is formatted as dates
// throughout, holding a telephone number, a number past the calendar's last
// day and a negative one beside a date: every student shows, each number
// where its cell is, no message.
TEST_F(ExcelImportWindowTest, AnXlsWhoseDateColumnHoldsNumbersPreviewsThemAsNumbers)
{
    const QString form = QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/xlwt-dates-holding-numbers.xls");
    ExcelImportWindow w(hooks());
    browse(w, form);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(pathBox(w), form);
    ASSERT_EQ(w.list()->count(), 4);
    const struct {
        const char* name;
        const char* born;
    } rows[] = {{"Siti Nur`aini", "81234567890"},
                {"Budi Santoso", "3000000"},
                {"Dewi Lestari", "-5"},
                {"Agus Salim", "15/03/2009"}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(w.list()->text(r, 0), QString::number(r + 1));
        EXPECT_EQ(w.list()->text(r, 1), QStringLiteral("2025/%1").arg(r + 1, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(w.list()->text(r, 3), QString::fromUtf8(rows[r].name));
        // Column 4 is the birth date: plain numbers in date-formatted cells show as numbers, and
        // only the real date shows as day/month/year.
        EXPECT_EQ(w.list()->text(r, 4), QString::fromUtf8(rows[r].born));
        EXPECT_EQ(w.list()->text(r, 11), QStringLiteral("Kelas 7A"));
    }
}

// A workbook whose text cells are RSTRING records (a label with formatting
// runs): the text shows.
TEST_F(ExcelImportWindowTest, AnXlsOfRichTextLabelsPreviewsTheirText)
{
    const QString book = QStringLiteral(LUMADEX_TEST_DATA "/workbook-corpus/rich-text-labels.xls");
    ExcelImportWindow w(hooks());
    browse(w, book);
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(w.list()->count(), 3);
    EXPECT_EQ(w.list()->text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(w.list()->text(0, 1), QStringLiteral("Rich"));
    // A character beyond Latin-1, checking that wide text in these records survives the reading.
    EXPECT_EQ(w.list()->text(1, 1), QStringLiteral("\u0100badi"));
    EXPECT_EQ(w.list()->text(2, 1), QStringLiteral("Tanpa runs"));
}

TEST_F(ExcelImportWindowTest, CancellingTheFirstDialogEmptiesThePathOnly)
{
    ExcelImportWindow w(hooks());
    form::find<QLineEdit>(&w, n::Textpath)->setText(QStringLiteral("/typed.xlsx"));
    // No file was read before and nothing is queued, so the cancelled dialog leaves the path empty
    // and starts no reading.
    click(w, n::CmdCariFileExcel);
    EXPECT_TRUE(pathBox(w).isEmpty());
    EXPECT_FALSE(w.isReading());
    EXPECT_TRUE(prompts.messages.empty());
}

// A truncated workbook, a text file renamed, a zip bomb: one message naming
// the file and the reason each, an empty list, and the window goes on.
TEST_F(ExcelImportWindowTest, UnreadableFilesGiveOneMessageAndAnEmptyList)
{
    QFile good(filled);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // The first 3000 bytes of a good template, a file whose contents end early.
    const QString cut = write(QStringLiteral("potong.xlsx"), good.readAll().left(3000));
    const QString text = write(QStringLiteral("catatan.xlsx"), "NIS,Nama\n1,Budi\n");
    const QString bomb = files.filePath(QStringLiteral("bom.xlsx"));
    auto parts = minimalXlsxParts("<row r=\"2\"><c><v>1</v></c></row>");
    // One entry of 210,000,000 zero bytes compresses to almost nothing but unpacks past the 200 MB
    // the reader allows, which its reason names.
    parts.push_back({QStringLiteral("xl/media/nol.bin"), QByteArray(210 * 1000 * 1000, '\0')});
    ASSERT_TRUE(writeZip(bomb, parts));
    // Frees the 210 MB buffer once the zip is on disk.
    parts.clear();

    ExcelImportWindow w(hooks());
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{cut, "rusak"},
                 {text, "bukan file Excel"},
                 {bomb, "200 MB"},
                 // 5.5 KB whose shared strings count 4,294,967,295
                 {QStringLiteral(LUMADEX_TEST_DATA "/workbook-damaged/minimal-shared-string-count-4294967295.xls"),
                  "rusak"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each case first loads the good template, so the test proves the failure empties a full
        // list rather than finding it empty already.
        browse(w, filled);
        ASSERT_EQ(w.list()->count(), 3);
        prompts.messages.clear();
        browse(w, c.path);
        EXPECT_EQ(w.list()->count(), 0);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.last()->text.contains(QDir::toNativeSeparators(c.path)));
        EXPECT_TRUE(prompts.last()->text.contains(QLatin1String(c.reason))) << prompts.last()->text.toStdString();
        EXPECT_TRUE(form::find<QPushButton>(&w, n::CmdCariFileExcel)->isEnabled());
    }
}

TEST_F(ExcelImportWindowTest, ImportTakesThePreviewAndSaysWhatItSkipped)
{
    ExcelImportWindow w(hooks());
    // Import with nothing previewed: a warning, and no student added.
    click(w, n::CmdImportToAccess);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(studentCount(), 0);

    browse(w, filled);
    prompts.messages.clear();
    click(w, n::CmdImportToAccess);
    EXPECT_EQ(studentCount(), 3);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
    EXPECT_EQ(prompts.last()->buttons, MsgButtons::Ok);
    EXPECT_TRUE(prompts.last()->text.contains(QStringLiteral("Berhasil diimport: 3 siswa")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblanggota WHERE status = '0'")).toInt(), 3);

    // Again: nothing added, and why; the list of skipped rows on request.
    prompts.answers = {MsgResult::Yes};
    click(w, n::CmdImportToAccess);
    EXPECT_EQ(studentCount(), 3);
    EXPECT_EQ(prompts.last()->buttons, MsgButtons::YesNo);
    EXPECT_TRUE(prompts.last()->text.contains(QStringLiteral("Dilewati, sudah ada di database: 3")));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].lines.size(), 3);

    // No shows nothing further, so the list recorder stays at one call.
    prompts.answers = {MsgResult::No};
    click(w, n::CmdImportToAccess);
    EXPECT_EQ(lists.size(), 1u);
}

TEST_F(ExcelImportWindowTest, ReadOnlyDatabaseShowsTheFailureAndAddsNone)
{
    ExcelImportWindow w(hooks());
    browse(w, filled);
    db().execute(QStringLiteral("PRAGMA query_only = ON"));
    // The write fails while query_only is on, and the window reports it with a critical message
    // rather than letting the error escape.
    click(w, n::CmdImportToAccess);
    db().execute(QStringLiteral("PRAGMA query_only = OFF"));
    EXPECT_EQ(studentCount(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last()->text.startsWith(QStringLiteral("Data gagal diimport")));
}

TEST_F(ExcelImportWindowTest, CancelledReadingLeavesTheListEmptyWithoutAMessage)
{
    const QString big = files.filePath(QStringLiteral("besar.xlsx"));
    // Enough rows that the reading is still running when the next line checks it.
    ASSERT_TRUE(writeNumberedRows(big, 30000));
    ExcelImportWindow w(hooks());
    prompts.files.push_back(big);
    click(w, n::CmdCariFileExcel);
    EXPECT_TRUE(w.isReading());
    // Import stays disabled while the reading runs and comes back once it has been cancelled.
    EXPECT_FALSE(form::find<QPushButton>(&w, n::CmdImportToAccess)->isEnabled());
    w.cancelReading();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isReading(), 20000);
    EXPECT_EQ(w.list()->count(), 0);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(form::find<QPushButton>(&w, n::CmdImportToAccess)->isEnabled());
}

TEST_F(ExcelImportWindowTest, ClosingWhileReadingStopsTheReading)
{
    const QString big = files.filePath(QStringLiteral("besar.xlsx"));
    ASSERT_TRUE(writeNumberedRows(big, 30000));
    for (const bool byClose : {true, false}) {
        auto w = std::make_unique<ExcelImportWindow>(hooks());
        prompts.files.push_back(big);
        click(*w, n::CmdCariFileExcel);
        ASSERT_TRUE(w->isReading());
        if (byClose) {
            // Closing during the reading also empties the list. The other pass destroys the window
            // without closing it first.
            w->close();
            EXPECT_EQ(w->list()->count(), 0);
        }
        // The destructor waits for the worker thread; the test checks that this wait ends.
        w.reset(); // waits for the worker, never for ever
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ExcelImportWindowTest, ClosingAndOpeningAgainStartsEmpty)
{
    {
        ExcelImportWindow w(hooks());
        browse(w, filled);
        EXPECT_EQ(w.list()->count(), 3);
        // Closes the window; a new one must then start with no path and no rows.
        click(w, n::Command1);
    }
    ExcelImportWindow again(hooks());
    EXPECT_EQ(again.list()->count(), 0);
    EXPECT_TRUE(pathBox(again).isEmpty());
}

} // namespace

// The student list's own export chosen in "Browser": refused with one
// message before any row is shown, so nothing of it can be imported; the
// import template is read as before.
TEST_F(ExcelImportWindowTest, AnExportOfTheStudentListIsRefusedBeforeAnythingIsShown)
{
    ListModel exportedList;
    // An export built the way the student list writes it: its captions with 200 students.
    exportedList.setCaptions(studentColumnCaptions(studentFieldCaptions(db())));
    std::vector<ListRow> rows;
    for (int i = 1; i <= 200; ++i)
        rows.push_back({QString::number(1000 + i), QStringLiteral("00%1").arg(i), QStringLiteral("Siswa %1").arg(i),
                        QStringLiteral("Bandung, 1 Mei 2010"), QStringLiteral("Islam"), QStringLiteral("L"),
                        QStringLiteral("Jl. Kenanga"), QStringLiteral("X-1"), QStringLiteral("A"),
                        QStringLiteral("0812"), QStringLiteral("IPA")});
    exportedList.setRows(std::move(rows));
    const QString exported = files.filePath(QStringLiteral("ExportData Siswa13122026.xlsx"));
    writeStudentWorkbook(exported, exportedList);

    ExcelImportWindow w(hooks());
    browse(w, filled);
    ASSERT_EQ(w.list()->count(), 3);
    prompts.messages.clear();

    // The export is refused after the good template was shown, and the list is emptied as well, so
    // no row of it can reach the import.
    browse(w, exported);
    EXPECT_EQ(w.list()->count(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, exportNotImportText(exported));
    EXPECT_TRUE(prompts.last()->text.contains(QStringLiteral("bukan Form Import")));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Import File Excel"));

    // Import then finds nothing to take and warns, adding no student.
    click(w, n::CmdImportToAccess);
    EXPECT_EQ(studentCount(), 0);
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);

    browse(w, filled);
    EXPECT_EQ(w.list()->count(), 3);
}

// The message about an unreadable file in its own event loop, as the
// operator meets it: the reading's progress window went with the reading
// and never shows over the message, however long the message stands.
TEST_F(ExcelImportWindowTest, UnreadableFileMessageStandsWithoutTheProgress)
{
    const QString text = write(QStringLiteral("catatan.xlsx"), "NIS,Nama\n1,Budi\n");
    // Real message boxes run their own event loop, and the wrapper records both the texts answered
    // and whether a progress window appeared.
    RealMessageBoxes boxes(prompts);
    ExcelImportWindow w(hooks());
    w.show();
    browse(w, text);
    // The message must come; the bound only ends a hang. Then a while past
    // the moment the progress would show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.answered.isEmpty(); }, 60000));
    QTest::qWait(600);
    ASSERT_EQ(boxes.answered.size(), 1);
    EXPECT_TRUE(boxes.answered[0].contains(QStringLiteral("bukan file Excel"))) << boxes.answered[0].toStdString();
    // The progress window belongs to the reading and ended with it, so it never showed while the
    // message stood.
    EXPECT_FALSE(boxes.progressShown);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(form::find<QPushButton>(&w, n::CmdCariFileExcel)->isEnabled());
}
