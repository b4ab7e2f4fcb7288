// A database fault met by a save, a deletion, the print queue's marking, the
// printed list's return or the Excel import: the operator reads the
// program's own sentence for the kind of fault, SQLite's words go to the
// log, and nothing is reported or kept as done.

#include "platform/ui/FormTable.h"
#include "printing/PrintQueueWindow.h"
#include "printing/PrintedListWindow.h"
#include "layout/SharedLayout.h"
#include "printing/PrintDialogs.h"
#include "register/EntryWindow.h"
#include "register/PhotoImportWindow.h"
#include "register/ExcelImport.h"
#include "register/ExcelImportWindow.h"
#include "register/StudentListWindow.h"
#include "tests/register/RegisterTestSupport.h"
#include "shell/StudentRecords.h"
#include "tests/support/WorkbookFixtures.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// The three ways apply() puts the database into a fault and lift() takes it out again; each row of
// kFaults pairs one of them with the message kind the program is expected to name.
enum class Fault { Locked, ReadOnly, Damaged };

// One row of kFaults: the fault to produce, a name for the failure trace, the DbFault whose
// databaseFaultText must end the operator's message, and a fragment of SQLite's text that the
// tests look for in the log and never on screen.
struct FaultCase {
    Fault fault;
    const char* name;
    DbFault kind;         // what the program makes of it
    const char* sqlWords; // SQLite's own words, which only the log shows
};

// Each test that loops over faults takes all three rows; the sqlWords are matched as substrings,
// so a longer SQLite sentence holding them still counts.
const FaultCase kFaults[] = {
    {Fault::Locked, "another program holds the write lock", DbFault::Locked, "database is locked"},
    {Fault::ReadOnly, "the database takes no changes", DbFault::ReadOnly, "readonly"},
    {Fault::Damaged, "the student table's page is damaged", DbFault::Damaged, "malformed"},
};

// Fixture for the fault tests: it reopens the connection, seeds two students, and gives apply/lift
// for each fault. The operations' unchanged checks rely on exactly these two seeded rows.
class DatabaseFaultTest : public RegisterDatabaseTest {
protected:
    // Collects log output so a test can ask with anyHolds whether SQLite's words were written.
    LogCapture log;
    // Temporary directory for the workbook read by the Excel import operation; it goes away with
    // the fixture.
    QTemporaryDir files;
    // Second connection that holds an exclusive transaction while Fault::Locked is applied; null
    // at every other time.
    std::unique_ptr<Connection> otherProgram;
    // The whole database file as it was before Fault::Damaged changed it; lift writes it back
    // unchanged.
    QByteArray intact;

    void SetUp() override
    {
        RegisterDatabaseTest::SetUp();
        // Another program's lock is waited for a moment only.
        closeDbConnection();
        // The connection is replaced before any student is added, so the seeded rows and every
        // later statement go through the reopened one.
        setDbConnection(Connection::open(databasePath(), QStringLiteral("sandema"), 50));
        addStudent({QStringLiteral("1"), QString(), QStringLiteral("Ani")});
        // Budi gets the status "Tercetak": the printed-list operation returns him, and its
        // unchanged check reads that status back.
        addStudent({QStringLiteral("2"), QString(), QStringLiteral("Budi")}, QStringLiteral("Tercetak"));
    }
    void TearDown() override
    {
        // Dropped before the base TearDown, so the second connection does not outlive the database
        // the base set up, even when a test stopped between apply and lift.
        otherProgram.reset();
        RegisterDatabaseTest::TearDown();
    }

    // Must be paired with lift for the same Fault: lift relies on what apply left behind in
    // otherProgram and intact.
    void apply(Fault f)
    {
        switch (f) {
        case Fault::Locked:
            otherProgram = Connection::open(databasePath(), QStringLiteral("sandema"));
            // The second connection takes the write lock and keeps it, so the fixture's
            // connection, which waits only briefly, meets a locked database.
            otherProgram->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            break;
        case Fault::ReadOnly:
            // query_only makes the connection refuse any change while reads still succeed, so
            // windows still open and only writes fail.
            db().execute(QStringLiteral("PRAGMA query_only = ON"));
            break;
        case Fault::Damaged: {
            // The table's root page number comes from sqlite_master; page 1 holds the file header
            // and the schema, which the ASSERT keeps out of the damaged range.
            const qint64 root =
                db().scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'tblanggota'")).toLongLong();
            // Page size in bytes as this connection reports it; the byte offsets below are whole
            // pages plus an offset within the page.
            const qint64 pageSize = db().scalar(QStringLiteral("PRAGMA cipher_page_size")).toLongLong();
            ASSERT_GT(root, 1);
            ASSERT_GT(pageSize, 0);
            // Closed before the file is rewritten, so no page of the old content is held by the
            // connection; reopen then reads the damaged bytes.
            db().close();
            QFile file(databasePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The full file is kept first, so lift can restore it byte for byte.
            intact = file.readAll();
            QByteArray damaged = intact;
            // Page N starts at (N-1)*pageSize, and bytes 64 to 191 of the root page are inverted;
            // for example root 3 with 4096-byte pages inverts bytes 8256 to 8383, leaving the
            // page's first 64 bytes as they were.
            for (qint64 i = (root - 1) * pageSize + 64; i < (root - 1) * pageSize + 192; ++i)
                damaged[i] = char(~damaged[i]);
            // Written from offset 0 with the same length, so the file keeps its size and differs
            // only in the inverted range.
            file.seek(0);
            file.write(damaged);
            file.close();
            db().reopen();
            break;
        }
        }
    }
    void lift(Fault f)
    {
        switch (f) {
        case Fault::Locked:
            // The exclusive transaction is rolled back before the connection goes, so the second
            // connection leaves no change behind.
            otherProgram->rollback();
            otherProgram.reset();
            break;
        case Fault::ReadOnly:
            db().execute(QStringLiteral("PRAGMA query_only = OFF"));
            break;
        case Fault::Damaged: {
            db().close();
            QFile file(databasePath());
            // Truncate before writing, so the file holds exactly the saved bytes whatever was
            // written to it since.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(intact);
            file.close();
            db().reopen();
            break;
        }
        }
    }

    QString status(const QString& nis)
    {
        // Reads the status column of one student by number; the queue and printed-list checks
        // compare it with "0" and "Tercetak".
        return db().scalar(QStringLiteral("SELECT status FROM tblanggota WHERE NIS = ?"), {nis}).toString();
    }
    // Row count of the student table; the save, both deletions and the import are expected to
    // leave it at 2.
    int students() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(); }

    static void click(QWidget* w, const char* name)
    {
        // An ASSERT in a void helper returns from the helper only, so a missing button records a
        // failure and the caller goes on.
        QPushButton* b = form::find<QPushButton>(w, name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void clickRow(ListView* list, int row)
    {
        // Clicks the centre of the row in the viewport, as the operator picks a student, rather
        // than setting the current row directly.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    }
};

// One operation of the operator that writes: the window it is done in
// (opened before the fault), what is done, the start of the failure's
// message, its success message, and whether the database is as before.
struct Operation {
    const char* name;
    // Builds the window before the fault is applied, so its own reads while opening succeed and
    // show no message.
    std::function<std::unique_ptr<QWidget>()> open;
    // Runs between apply and lift; the fault meets exactly this operation.
    std::function<void(QWidget*)> act;
    // Prefix of the expected text: the whole message must be this plus databaseFaultText of the
    // fault's kind.
    QString failure;
    // No message of the run may start with this, so a success shown before the failure also fails
    // the test.
    QString success;
    // Evaluated after lift, on a database that works again, to show the failed write left no
    // trace.
    std::function<bool()> unchanged;
};

TEST_F(DatabaseFaultTest, EveryWriteShowsTheProgramsTextForTheFaultAndChangesNothing)
{
    const QString workbook = files.filePath(QStringLiteral("isi.xlsx"));
    // Written once before the loops; every import run reads the same filled template.
    ASSERT_TRUE(writeFilledTemplate(workbook, importTemplateHeaders(registerCaptions())));

    const std::vector<Operation> operations = {
        {"Simpan in the entry window",
         [] {
             auto w = std::make_unique<EntryWindow>();
             // Student "7" Citra is typed but not yet stored, so a failed save keeps the count at
             // 2.
             form::find<QLineEdit>(w.get(), entrywindow::TextNis)->setText(QStringLiteral("7"));
             form::find<QLineEdit>(w.get(), entrywindow::TextNama)->setText(QStringLiteral("Citra"));
             return w;
         },
         [](QWidget* w) { click(w, entrywindow::Cmdsimpan); }, QStringLiteral("Data gagal disimpan.\n"),
         QStringLiteral("Data Sudah Tersimpan"), [this] { return students() == 2; }},
        {"Hapus in the entry window",
         [] {
             auto w = std::make_unique<EntryWindow>();
             // Picked by a click, so "Hapus" has a student to delete when the fault arrives.
             clickRow(w->studentList(), 0);
             return w;
         },
         [](QWidget* w) { click(w, entrywindow::Cmdhapus); }, QStringLiteral("Data gagal dihapus.\n"),
         QStringLiteral("Telah dihapus"), [this] { return students() == 2; }},
        {"Hapus in the student list",
         [] {
             auto w = std::make_unique<StudentListWindow>(StudentListHooks{});
             w->list()->setCurrentRow(0);
             return w;
         },
         [](QWidget* w) { click(w, studentlistwindow::Command3); }, QStringLiteral("Data gagal dihapus: "),
         QStringLiteral("Telah dihapus"), [this] { return students() == 2; }},
        {"Tambahkan Ke Daftar sudah Cetak",
         [] {
             // The print callback does nothing; Command1 moves the clicked candidate into the
             // queue before the fault, so Command8 has a student to mark, and student "1" must
             // keep status "0".
             auto w = std::make_unique<PrintQueueWindow>([](QWidget*, const StudentRecordCollection&) {});
             clickRow(w->candidates(), 0);
             click(w.get(), printqueuewindow::Command1);
             return w;
         },
         [](QWidget* w) { click(w, printqueuewindow::Command8); },
         QStringLiteral("Gagal ditambahkan ke daftar sudah cetak, tidak ada data yang diubah.\n"),
         QStringLiteral("Berhasil ditambahkan"), [this] { return status(QStringLiteral("1")) == QStringLiteral("0"); }},
        {"return from the printed list",
         [] { return std::make_unique<PrintedListWindow>(); },
         [](QWidget* w) {
             ListView* list = static_cast<PrintedListWindow*>(w)->list();
             const QPoint at = list->rowRect(0).center();
             // A click picks row 0 and the double click returns that student; on failure Budi
             // keeps "Tercetak".
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
         },
         QStringLiteral("Data gagal dikeluarkan dari daftar cetak.\n"), QStringLiteral("data berhasil di keluarkan"),
         [this] { return status(QStringLiteral("2")) == QStringLiteral("Tercetak"); }},
        {"Import in Import File Excel",
         [this, workbook] {
             auto w = std::make_unique<ExcelImportWindow>(ImportHooks{});
             w->show();
             // The queued path answers the file dialog opened by CmdCariFileExcel.
             prompts.files.push_back(workbook);
             click(w.get(), excelimportwindow::CmdCariFileExcel);
             // Waits up to 20 s for the workbook read to end; EXPECT rather than ASSERT because
             // this lambda returns the window.
             EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isReading(); }, 20000));
             EXPECT_EQ(w->list()->count(), 3);
             return w;
         },
         [](QWidget* w) { click(w, excelimportwindow::CmdImportToAccess); },
         QStringLiteral("Data gagal diimport, tidak ada data yang ditambahkan.\n"), QStringLiteral("Import selesai"),
         [this] { return students() == 2; }},
    };

    // Every fault meets every operation: 3 faults times 6 operations give 18 runs, each on a
    // window of its own.
    for (const FaultCase& f : kFaults) {
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.name) + ", " + f.name);
            // Cleared per run, so last() and the success scan see this run's messages only.
            prompts.messages.clear();
            std::unique_ptr<QWidget> w = op.open();
            w->show();
            // The streamed text is evaluated only when the assertion fails, that is when a message
            // exists, so last() is never taken on an empty list here.
            ASSERT_TRUE(prompts.messages.empty()) << prompts.last()->text.toStdString();
            apply(f.fault);
            op.act(w.get());
            // Lifted before the checks, so unchanged() and the status reads run on a working
            // database.
            lift(f.fault);

            ASSERT_FALSE(prompts.messages.empty());
            const ShownMessage& shown = *prompts.last();
            EXPECT_EQ(shown.text, op.failure + databaseFaultText(f.kind));
            // A failure is shown with the critical icon, not as a warning or information.
            EXPECT_EQ(shown.icon, MsgIcon::Critical);
            for (const ShownMessage& m : prompts.messages)
                EXPECT_FALSE(m.text.startsWith(op.success)) << m.text.toStdString();
            EXPECT_TRUE(op.unchanged());
            if (f.sqlWords) {
                // SQLite's own words must reach the log and never the operator's message.
                EXPECT_FALSE(shown.text.contains(QLatin1String(f.sqlWords)));
                EXPECT_TRUE(log.anyHolds(QLatin1String(f.sqlWords)));
            }
            // Each window is destroyed before the next run opens its own.
            w.reset();
        }
    }
}

// A window that shows the field captions, opened while another program
// holds the database past the wait: it says the captions could not be read
// and why, in the program's words, and shows no design name ("Text3",
// "Label15") where a caption would stand.
TEST_F(DatabaseFaultTest, AWindowOpenedUnderALockSaysItsCaptionsWereNotRead)
{
    // A window that reads the field captions while it opens, with a name for the failure trace.
    struct CaptionWindow {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
    };
    const std::vector<CaptionWindow> windows = {
        {"Import Foto", [] { return std::make_unique<PhotoImportWindow>(); }},
        {"Print  (one student)", [] { return std::make_unique<PrintByNumberDialog>(); }},
        {"Entry Data", [] { return std::make_unique<EntryWindow>(); }},
        {"Data Siswa", [] { return std::make_unique<StudentListWindow>(StudentListHooks{}); }},
        {"Import File Excel", [] { return std::make_unique<ExcelImportWindow>(ImportHooks{}); }},
        {"Custome Print",
         [] { return std::make_unique<PrintQueueWindow>([](QWidget*, const StudentRecordCollection&) {}); }},
        {"Daftar data sudah Cetak", [] { return std::make_unique<PrintedListWindow>(); }},
    };
    // Matches "Text" or "Label" followed by a digit at a word start, such as "Text3" or "Label15";
    // "Textbook" has no digit and does not match.
    const QRegularExpression designName(QStringLiteral("\\b(Text|Label)\\d"));
    // The one message a locked database must produce, built from the program's text for the Locked
    // fault.
    const QString told = fieldCaptionsUnreadText(databaseFaultText(DbFault::Locked));
    for (const CaptionWindow& cw : windows) {
        SCOPED_TRACE(cw.name);
        prompts.messages.clear();
        discardSharedLayout(); // as after the designer closed: the next window reads the layout
        // The lock is held only while the window is built and shown, so it is exactly the
        // captions' read that meets it.
        apply(Fault::Locked);
        std::unique_ptr<QWidget> w = cw.open();
        w->show();
        lift(Fault::Locked);

        QStringList texts;
        for (const ShownMessage& m : prompts.messages)
            texts << m.text;
        // QStringList::contains compares whole strings, so the message must equal told, not merely
        // include it.
        EXPECT_TRUE(texts.contains(told)) << texts.join(QStringLiteral(" | ")).toStdString();
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains(QStringLiteral("database is locked"))) << t.toStdString();
        // Every label's text and every list's column captions are gathered, since either could
        // show a design name.
        QStringList shown;
        for (const QLabel* label : w->findChildren<QLabel*>())
            shown << label->text();
        for (const ListView* list : w->findChildren<ListView*>())
            shown << list->rows()->captions();
        for (const QString& t : shown)
            EXPECT_FALSE(designName.match(t).hasMatch()) << t.toStdString();
        w.reset();
    }
    discardSharedLayout();
}

} // namespace

namespace {

// "Data Siswa" opened on a student table that cannot be read: one message
// names the fault (the captions' when they were not read either), and the
// empty list is never the only sign.
TEST_F(DatabaseFaultTest, AStudentListThatCannotBeReadIsToldOnce)
{
    // The damaged case spoils only the student table, so captions still read and the message names
    // the student data; under the lock the captions fail first and their message is the only one.
    const struct {
        Fault fault;
        QString told;
    } cases[] = {
        {Fault::Damaged, QStringLiteral("Data siswa tidak dapat dibaca.\n") + databaseFaultText(DbFault::Damaged)},
        {Fault::Locked, fieldCaptionsUnreadText(databaseFaultText(DbFault::Locked))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        prompts.messages.clear();
        apply(c.fault);
        {
            // Built in an inner scope, so the window is gone before lift closes and rewrites the
            // file.
            StudentListWindow w(StudentListHooks{});
            // Exactly one message: an empty list alone, or a second message for the same fault,
            // fails here.
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, c.told);
            EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
        }
        lift(c.fault);
        prompts.messages.clear();
        // Once the fault is lifted, a new window opens with no message and lists both seeded
        // students.
        StudentListWindow w(StudentListHooks{});
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(w.findChild<ListView*>()->count(), 2);
    }
}

} // namespace
