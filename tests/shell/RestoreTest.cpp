/*
 * Tests restoring the database from a chosen backup, both through the restore window and through
 * restoreDatabaseFrom. The program keeps running on the same connection object while the file
 * underneath it is replaced. The fixture seeds one student, Live. Backups are made with backupTo
 * into a second temporary folder. The window is driven by typing a path into its text box and
 * clicking its restore button, and the prompt stub records each message shown. After every restore
 * a test checks the message, the rows the connection now sees, and that the database folder holds
 * only base.mdb. The cases cover refused sources (damaged, cut short, wrong key, no tables, the
 * live file itself), failures (another program's lock, a full disk, faults run in a child process)
 * and the sweep of staging files that an interrupted restore leaves behind.
 */
#include "shell/Restore.h"

#include "layout/SharedLayout.h"
#include "platform/FileCopy.h"
#include "platform/ui/FormTable.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/WriteFaults.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace lumadex;
namespace rw = lumadex::restorewindow;
using lumadex::test::ShownMessage;

namespace {

// Seeds one live row, keeps backups in a folder away from the database, and offers helpers for
// making copies, writing raw bytes and listing the database folder.
class RestoreTest : public test::ShellDatabaseTest {
protected:
    // Holds backups and made-up source files, so a source only lies in the database folder when a
    // test puts it there on purpose.
    QTemporaryDir elsewhere;

    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        // Every test starts from the single row NIS 1 named Live.
        addStudent(QStringLiteral("1"), QStringLiteral("Live"));
    }

    // Static so the loops and lambdas below can add rows; NIS and Nama are bound as parameters.
    static void addStudent(const QString& nis, const QString& nama)
    {
        dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama) VALUES (?, ?)"), {nis, nama});
    }
    // Names in NIS order; comparing these lists shows which database the connection is reading.
    static QStringList students()
    {
        return test::firstColumn(dbConnection(), QStringLiteral("SELECT Nama FROM tblanggota ORDER BY NIS"));
    }
    QString file(const QString& name) const { return elsewhere.filePath(name); }
    // A good copy: the live database as it stands now.
    QString makeCopy(const QString& name)
    {
        const QString p = file(name);
        // backupTo writes a copy of the live database as it is at this moment, so rows added later
        // are missing from the copy.
        dbConnection().backupTo(p);
        return p;
    }
    void writeFile(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& p)
    {
        QFile f(p);
        // Gives an empty array when the file cannot be opened, so a missing file reads the same as
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Goes through the window's button handler, the same path a user takes, so the messages come
    // from the window.
    void restoreThroughWindow(RestoreWindow& w, const QString& path)
    {
        form::find<QLineEdit>(&w, rw::Text1)->setText(path);
        QTest::mouseClick(form::find<QPushButton>(&w, rw::cmdrestore), Qt::LeftButton);
    }
    QStringList leftovers() const
    {
        // Files and folders in the database folder, dot entries excluded; after any restore that
        // folder should hold only base.mdb unless the test placed more there.
        return QDir(folder.file(QStringLiteral("database"))).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(RestoreTest, LooksAsDesigned)
{
    RestoreWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Restore"));
    EXPECT_EQ(form::find<QLabel>(&w, rw::Label14)->text(), QStringLiteral("Restore Database"));
    EXPECT_EQ(form::find<QLabel>(&w, rw::Label1)->text(), QStringLiteral("Pilih file database"));
    EXPECT_EQ(form::find<QPushButton>(&w, rw::Command1)->text(), QStringLiteral("..."));
    EXPECT_TRUE(form::find<QPushButton>(&w, rw::Command1)->font().bold());
    EXPECT_EQ(form::find<QPushButton>(&w, rw::cmdrestore)->text(), QStringLiteral("Restore"));
    EXPECT_EQ(form::find<QPushButton>(&w, rw::Command2)->text(), QStringLiteral("Tutup"));
    EXPECT_TRUE(form::find<QLineEdit>(&w, rw::Text1)->text().isEmpty());
    EXPECT_FALSE(form::find<QLineEdit>(&w, rw::Text1)->isReadOnly());
    // The window has a fixed size: its minimum and maximum are equal.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    form::find<QLineEdit>(&w, rw::Text1)->setText(QStringLiteral("/home/office/Backup - 2021.10.02/base.mdb"));
    test::grabIfAsked(w, "restore");
    // The Tutup button hides the window.
    QTest::mouseClick(form::find<QPushButton>(&w, rw::Command2), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(RestoreTest, ValidCopyIsInUseWithoutARestart)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    // A row added after the copy, which a successful restore must drop.
    addStudent(QStringLiteral("2"), QStringLiteral("Added after the copy"));
    // The connection's address is kept to show that the restore reuses the same connection object
    // instead of replacing it.
    Connection* before = &dbConnection();

    RestoreWindow w;
    w.show();
    restoreThroughWindow(w, copy);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Restore Complete"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Restore"));
    // The window stays open after a successful restore.
    EXPECT_TRUE(w.isVisible());

    EXPECT_EQ(&dbConnection(), before);
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
    // The connection writes to the restored file, which a fresh open sees.
    addStudent(QStringLiteral("3"), QStringLiteral("After restore"));
    // A separate connection opened on the path sees Live plus After restore, 2 rows. This shows
    // the shared connection writes to the restored file and not to a leftover handle on the old
    // one.
    auto check = Connection::open(databasePath(), QStringLiteral("sandema"));
    EXPECT_EQ(check->scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(), 2);
    // No staging copy or old file is left next to the database.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
    // The source is left as it was.
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(RestoreTest, RefusedSourcesLeaveTheOldDatabase)
{
    // 8192 bytes of x, with no database header.
    writeFile(file(QStringLiteral("junk.mdb")), QByteArray(8192, 'x'));
    writeFile(file(QStringLiteral("empty.mdb")), QByteArray());
    // A real database created under a different key, so the program's key cannot read it.
    Connection::create(file(QStringLiteral("otherkey.mdb")), QStringLiteral("another"))
        ->execute(QStringLiteral("CREATE TABLE tblanggota (NIS TEXT)"));
    // Created with the program's key but without a tblanggota table.
    Connection::create(file(QStringLiteral("notables.mdb")), QStringLiteral("sandema"))
        ->execute(QStringLiteral("CREATE TABLE other (x TEXT)"));
    // The last two sources are the live file itself and the same file reached through a .. step,
    // which must be refused just like the plain path.
    const QString cases[] = {file(QStringLiteral("junk.mdb")), file(QStringLiteral("empty.mdb")),
                             file(QStringLiteral("otherkey.mdb")), file(QStringLiteral("notables.mdb")),
                             databasePath(), folder.file(QStringLiteral("database/../database/base.mdb"))};
    RestoreWindow w;
    w.show();
    for (const QString& source : cases) {
        // Cleared each time, so every source must produce exactly one message of its own.
        prompts.messages.clear();
        restoreThroughWindow(w, source);
        ASSERT_EQ(prompts.messages.size(), 1u) << source.toStdString();
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Restore"));
        EXPECT_NE(prompts.messages[0].text, QStringLiteral("Restore Complete"));
        EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
    }
}

TEST_F(RestoreTest, EmptyBoxAndMissingFile)
{
    RestoreWindow w;
    w.show();
    // An empty box gives an Information message asking for a file first.
    restoreThroughWindow(w, QString());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Pilih File database terlebihdahulu"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Restore"));

    prompts.messages.clear();
    // A path that does not exist and a folder path both show nothing and change nothing.
    restoreThroughWindow(w, file(QStringLiteral("nothing-here.mdb")));
    restoreThroughWindow(w, elsewhere.path()); // a folder is no file
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
}

TEST_F(RestoreTest, StrayFilesOfOldTemporaryNamesAreNeitherInTheWayNorTouched)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    addStudent(QStringLiteral("2"), QStringLiteral("Second"));
    // Folders carrying the older temporary names, each with a file inside, must neither block the
    // restore nor be removed by it.
    for (const QString& b : {QStringLiteral("base.mdb.restore"), QStringLiteral("base.mdb.old")})
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("database/") + b + QStringLiteral("/keep"))));
    // The direct call returns a RestoreResult whose outcome tells Restored, Refused or Failed
    // apart.
    EXPECT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Restored);
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
    EXPECT_EQ(leftovers(), (QStringList{QStringLiteral("base.mdb"), QStringLiteral("base.mdb.old"),
                                        QStringLiteral("base.mdb.restore")}));
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("database/base.mdb.old/keep"))).isDir());
}

TEST_F(RestoreTest, LockOfAnotherProgramFailsTheRestoreAndKeepsTheLiveDatabase)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    addStudent(QStringLiteral("2"), QStringLiteral("Second"));
    {
        // A second connection holds an exclusive transaction, so the restore cannot take the live
        // file for itself.
        auto other = Connection::open(databasePath(), QStringLiteral("sandema"), 100);
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        const RestoreResult r = restoreDatabaseFrom(copy);
        EXPECT_EQ(r.outcome, RestoreOutcome::Failed);
        // The failure reason names the lock.
        EXPECT_TRUE(r.reason.contains(QStringLiteral("dikunci"))) << r.reason.toStdString();
        other->rollback();
    }
    // After the failure the shared connection stays open, is not left inside a transaction, and
    // still holds both rows.
    EXPECT_TRUE(dbConnection().isOpen());
    EXPECT_FALSE(dbConnection().inTransaction());
    EXPECT_EQ(students(), (QStringList{QStringLiteral("Live"), QStringLiteral("Second")}));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
    // Once the lock is gone the same copy restores.
    EXPECT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Restored);
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
}

// Every way a chosen file can be cut short or named, through the window: the
// chosen file keeps every byte, and the database afterwards holds either the
// backup's rows (a whole backup) or the live rows (anything else).
TEST_F(RestoreTest, CutAndOddlyNamedBackupsNeverCostARowOrAByte)
{
    // A backup of several pages, and live rows that differ from it.
    {
        // 300 rows of 80-character names in one transaction make the backup span several pages, at
        // least 8 as asserted below.
        Transaction rows(dbConnection());
        for (int i = 0; i < 300; ++i)
            addStudent(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), QString(80, QLatin1Char('b')));
        rows.commit();
    }
    const QString backup = makeCopy(QStringLiteral("backup.mdb"));
    const QByteArray whole = readFile(backup);
    // The page size is read from the database; the backup must be a whole number of pages.
    const int page = dbConnection().scalar(QStringLiteral("PRAGMA page_size")).toInt();
    const int pages = whole.size() / page;
    ASSERT_EQ(whole.size() % page, 0);
    ASSERT_GE(pages, 8);
    const QStringList backupRows = students();
    // Removing the B rows and adding Live two makes the live rows differ from the backup's rows.
    dbConnection().execute(QStringLiteral("DELETE FROM tblanggota WHERE NIS LIKE 'B%'"));
    addStudent(QStringLiteral("2"), QStringLiteral("Live two"));
    const QStringList liveRows = students();

    const QString dbFolder = folder.file(QStringLiteral("database"));
    const struct {
        const char* what;
        QString path;
        qsizetype size; // bytes of the backup the file holds
        bool restores;
    } cases[] = {
        {"cut inside page 1", file(QStringLiteral("p1.mdb")), page / 2, false},
        {"cut in the middle of a page", file(QStringLiteral("mid.mdb")), pages / 2 * page + page / 2, false},
        {"cut at a page boundary", file(QStringLiteral("pages.mdb")), pages / 2 * page, false},
        {"cut inside the last page", file(QStringLiteral("last.mdb")), whole.size() - page / 2, false},
        {"one byte short", file(QStringLiteral("short.mdb")), whole.size() - 1, false},
        {"whole", file(QStringLiteral("whole.mdb")), whole.size(), true},
        {"named as a restore's temporary", dbFolder + QStringLiteral("/base.mdb.restore"), whole.size(), true},
        {"named as the old database", dbFolder + QStringLiteral("/base.mdb.old"), whole.size(), true},
        {"cut, named as the old database", dbFolder + QStringLiteral("/base.mdb.old"), whole.size() - 1, false},
    };
    RestoreWindow w;
    w.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same live rows.
        if (students() != liveRows) {
            ASSERT_EQ(restoreDatabaseFrom(file(QStringLiteral("live.mdb"))).outcome, RestoreOutcome::Restored);
        }
        // Saved fresh in each case, so the next case can return to these rows.
        dbConnection().backupTo(file(QStringLiteral("live.mdb")));
        // Writes only the first c.size bytes of the backup.
        writeFile(c.path, whole.left(c.size));
        // Read back so the check after the restore compares against the bytes actually on disk.
        const QByteArray chosen = readFile(c.path);
        prompts.messages.clear();
        restoreThroughWindow(w, c.path);
        ASSERT_EQ(prompts.messages.size(), 1u);
        const ShownMessage& m = prompts.messages[0];
        if (c.restores) {
            EXPECT_EQ(m.text, QStringLiteral("Restore Complete"));
            EXPECT_TRUE(students() == backupRows) << students().size() << " rows";
        } else {
            EXPECT_EQ(m.icon, MsgIcon::Critical);
            // Every cut file is refused as damaged, with the word rusak in the message.
            EXPECT_TRUE(m.text.contains(QStringLiteral("rusak"))) << m.text.toStdString();
            EXPECT_TRUE(students() == liveRows) << students().size() << " rows";
        }
        EXPECT_EQ(readFile(c.path), chosen) << "the chosen file is left as it was";
        QStringList expected{QStringLiteral("base.mdb")};
        // A chosen file that lies in the database folder is expected in the listing as well, and
        // is deleted afterwards so the next case starts clean.
        if (c.path.startsWith(dbFolder))
            expected.append(QFileInfo(c.path).fileName());
        // Sorted to match the listing's name order, since base.mdb.old and base.mdb.restore sort
        // after base.mdb.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(leftovers(), expected);
        if (c.path.startsWith(dbFolder))
            QFile::remove(c.path);
    }
    // The live file itself is refused and stays.
    prompts.messages.clear();
    // The live file chosen as its own source is refused, and its rows stay.
    restoreThroughWindow(w, databasePath());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(students() == liveRows);
}

TEST_F(RestoreTest, RefusalNamesWhatIsWrongWithTheFile)
{
    // Text repeated 300 times, so the file is a good size but has no database header.
    writeFile(file(QStringLiteral("text.mdb")), QByteArray("[Form12]\ncmbkertas=A4 HVS\n").repeated(300));
    writeFile(file(QStringLiteral("empty.mdb")), QByteArray());
    Connection::create(file(QStringLiteral("otherkey.mdb")), QStringLiteral("another"))
        ->execute(QStringLiteral("CREATE TABLE tblanggota (NIS TEXT)"));
    const struct {
        const char* name;
        const char* says;
    } cases[] = {{"text.mdb", "bukan database"},
                 {"empty.mdb", "bukan database"},
                 {"otherkey.mdb", "kata sandi"}};
    // Each refusal names its cause: text and empty files as not a database, and the wrong key as a
    // password matter.
    for (const auto& c : cases) {
        const RestoreResult r = restoreDatabaseFrom(file(QString::fromLatin1(c.name)));
        EXPECT_EQ(r.outcome, RestoreOutcome::Refused) << c.name;
        EXPECT_TRUE(r.reason.contains(QString::fromLatin1(c.says))) << c.name << ": " << r.reason.toStdString();
    }
    // Checking the source must not write to it; an empty file stays at zero bytes.
    EXPECT_EQ(QFileInfo(file(QStringLiteral("empty.mdb"))).size(), 0) << "an empty file stays empty";
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")});
}

// A copy the disk has no room for is told as a full disk, in the words the
// backup uses for it; the live database stays in use.
TEST_F(RestoreTest, AFullDiskIsToldAsSuchAndKeepsTheLiveDatabase)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    addStudent(QStringLiteral("2"), QStringLiteral("Second"));
    RestoreWindow w;
    w.show();
    {
        // The file-size limit applies only inside this block, around the restore's copy, and set()
        // must succeed for the case to mean anything.
        const test::FileSizeLimit full(1);
        ASSERT_TRUE(full.set());
        restoreThroughWindow(w, copy);
    }
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The general failure line comes first, followed by the copy's reason after a newline.
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("Restore gagal, database lama tetap dipakai.\nFile tidak dapat dicopy: disk tujuan penuh"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_EQ(students(), (QStringList{QStringLiteral("Live"), QStringLiteral("Second")}));
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
}

TEST_F(RestoreTest, ReadOnlySourceGivesAWritableDatabase)
{
    const QString copy = makeCopy(QStringLiteral("ro.mdb"));
    // The source can only be read, yet the restored live file must still accept writes.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Restored);
    EXPECT_NO_THROW(addStudent(QStringLiteral("9"), QStringLiteral("Writable")));
    EXPECT_EQ(students().size(), 2);
}

TEST_F(RestoreTest, ChooseButtonAndCancel)
{
    RestoreWindow w;
    w.show();
    // Queued answers for the file dialog: a path first, then an empty string meaning cancel.
    prompts.files = {file(QStringLiteral("first.mdb")), QString()};
    QTest::mouseClick(form::find<QPushButton>(&w, rw::Command1), Qt::LeftButton);
    EXPECT_EQ(form::find<QLineEdit>(&w, rw::Text1)->text(), file(QStringLiteral("first.mdb")));
    // The dialog title contains two spaces between its words.
    EXPECT_EQ(prompts.dialogTitles, QStringList{QStringLiteral("Pilih  Database")});
    // Cancel after a choice shows that choice again, over what was typed.
    form::find<QLineEdit>(&w, rw::Text1)->setText(QStringLiteral("typed"));
    // The second click is cancelled, and the box goes back to the earlier choice, replacing the
    // typed text.
    QTest::mouseClick(form::find<QPushButton>(&w, rw::Command1), Qt::LeftButton);
    EXPECT_EQ(form::find<QLineEdit>(&w, rw::Text1)->text(), file(QStringLiteral("first.mdb")));

    RestoreWindow fresh;
    fresh.show();
    form::find<QLineEdit>(&fresh, rw::Text1)->setText(QStringLiteral("typed"));
    // A fresh window that is cancelled before any choice clears the box and shows no message.
    QTest::mouseClick(form::find<QPushButton>(&fresh, rw::Command1), Qt::LeftButton); // cancelled before any choice
    EXPECT_TRUE(form::find<QLineEdit>(&fresh, rw::Text1)->text().isEmpty());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(RestoreTest, LoadedCardLayoutIsDiscarded)
{
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    // Loads the shared card layout; a successful restore must discard it.
    sharedLayout();
    ASSERT_TRUE(sharedLayoutLoaded());
    ASSERT_EQ(restoreDatabaseFrom(copy).outcome, RestoreOutcome::Restored);
    EXPECT_FALSE(sharedLayoutLoaded());
}

// A restore the program's end cut short leaves its copy of the chosen file,
// and maybe the live file's second name, beside the database; the sweep
// removes exactly those names directly in the database folder.
TEST_F(RestoreTest, SweepRemovesOnlyARestoresOwnFilesInTheDatabaseFolder)
{
    // Staging names are base.mdb.restore- followed by exactly six ASCII letters or digits, with an
    // optional .old. The others vary the length, the characters, the case, the prefix or the
    // suffix, and none of them match.
    const QStringList staging = {
        QStringLiteral("base.mdb.restore-AbC123"), QStringLiteral("base.mdb.restore-abcdef"),
        QStringLiteral("base.mdb.restore-000000"), QStringLiteral("base.mdb.restore-Zz9Zz9.old"),
    };
    const QStringList others = {
        QStringLiteral("base.mdb.restore"),           QStringLiteral("base.mdb.restore-"),
        QStringLiteral("base.mdb.restore-abcde"),     QStringLiteral("base.mdb.restore-abcdefg"),
        QStringLiteral("base.mdb.restore-abc_ef"),    QStringLiteral("base.mdb.restore-abcd\u00e9f"),
        QStringLiteral("BASE.mdb.restore-abcdef"),    QStringLiteral("base.MDB.restore-abcdef"),
        QStringLiteral("base.mdb.Restore-abcdef"),    QStringLiteral("base.mdb.restore-abcdef.OLD"),
        QStringLiteral("base.mdb.restore-abcdef.ol"), QStringLiteral("base.mdb.restore-abcdef.old.old"),
        QStringLiteral("base.mdb.restore-abcdef.part"), QStringLiteral("base.mdb.restore-abcdef~"),
        QStringLiteral("xbase.mdb.restore-abcdef"),   QStringLiteral("base.mdb.old"),
        QStringLiteral("base.mdb-journal"),           QStringLiteral("base.mdb.backup-abcdef"),
        QStringLiteral(".base.mdb.restore-abcdef"),   QStringLiteral("base.mdb.restore-abcdef.old.part"),
    };
    const QString dbFolder = folder.file(QStringLiteral("database"));
    // Each name is tested with isRestoreStagingName and also written as a file in the database
    // folder for the sweep.
    for (const QString& name : staging + others) {
        EXPECT_EQ(isRestoreStagingName(name), staging.contains(name)) << name.toStdString();
        writeFile(QDir(dbFolder).filePath(name), "x");
    }
    EXPECT_FALSE(isRestoreStagingName(QStringLiteral("base.mdb")));
    // The same names elsewhere, and a folder of such a name, stay.
    ASSERT_TRUE(QDir().mkpath(QDir(dbFolder).filePath(QStringLiteral("base.mdb.restore-qwerty"))));
    ASSERT_TRUE(QDir().mkpath(QDir(dbFolder).filePath(QStringLiteral("sub"))));
    writeFile(QDir(dbFolder).filePath(QStringLiteral("sub/base.mdb.restore-abcdef")), "x");
    // The same names outside the database folder, at the top and under photos, must stay.
    folder.write(QStringLiteral("base.mdb.restore-abcdef"), "x");
    folder.write(QStringLiteral("photos/base.mdb.restore-abcdef"), "x");

    // The sweep returns how many files it removed: the four staging files here.
    EXPECT_EQ(sweepRestoreStaging(), staging.size());
    QStringList left = others;
    left << QStringLiteral("base.mdb") << QStringLiteral("base.mdb.restore-qwerty") << QStringLiteral("sub");
    left.sort();
    // Hidden is included so the dot-prefixed name shows up and can be checked as kept.
    EXPECT_EQ(QDir(dbFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), left);
    EXPECT_TRUE(QFileInfo::exists(QDir(dbFolder).filePath(QStringLiteral("sub/base.mdb.restore-abcdef"))));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("base.mdb.restore-abcdef"))));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("photos/base.mdb.restore-abcdef"))));
    EXPECT_EQ(students(), QStringList{QStringLiteral("Live")}) << "the live database is untouched";
    // A second sweep finds nothing more to remove.
    EXPECT_EQ(sweepRestoreStaging(), 0);
}

// The copy a restore makes has a name the sweep knows.
TEST_F(RestoreTest, ARestoresCopyIsNamedAsTheSweepKnowsIt)
{
    const QString dbFolder = folder.file(QStringLiteral("database"));
    // copyToNewFile with the staging prefix creates a uniquely named copy, and both that name and
    // the name with .old are staging names.
    const QString copy = copyToNewFile(makeCopy(QStringLiteral("copy.mdb")), dbFolder,
                                       QStringLiteral("base.mdb.restore-"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(isRestoreStagingName(QFileInfo(copy).fileName())) << copy.toStdString();
    EXPECT_TRUE(isRestoreStagingName(QFileInfo(copy).fileName() + QStringLiteral(".old")));
    EXPECT_EQ(sweepRestoreStaging(), 1);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
}

// While a restore of another running program is under way (it holds the
// database folder's shared lock), its files are not taken from it.
TEST_F(RestoreTest, SweepLeavesTheFilesOfARestoreUnderWay)
{
    const QString dbFolder = folder.file(QStringLiteral("database"));
    writeFile(QDir(dbFolder).filePath(QStringLiteral("base.mdb.restore-AbC123")), "x");
    // Opens the database folder itself and takes a shared flock on it, as a restore in progress in
    // another process holds.
    const int fd = ::open(QFile::encodeName(dbFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    // While that shared lock is held, the sweep removes nothing.
    EXPECT_EQ(sweepRestoreStaging(), 0);
    // A restore of this program meanwhile shares the lock and goes through.
    EXPECT_EQ(restoreDatabaseFrom(makeCopy(QStringLiteral("copy.mdb"))).outcome, RestoreOutcome::Restored);
    ::close(fd);
    // Once the descriptor is closed the lock is released, and the sweep removes the one staging
    // file.
    EXPECT_EQ(sweepRestoreStaging(), 1);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
}

} // namespace

// The restore of the next test, in a child process started as the program
// would be under a fault of the database's disk; it hands the messages
// shown to the parent.
TEST_F(RestoreTest, DISABLED_RestoresUnderAFault)
{
    // faultOrder is present only when the parent test starts this as a child; run on its own, the
    // test skips.
    const std::optional<test::FaultOrder> order = test::faultOrder();
    if (!order)
        GTEST_SKIP() << "run by RestoreTest.AFaultWhereTheDatabaseLiesIsToldInTheProgramsWordsAndKeepsIt";
    // Sets up the requested fault; a non-empty notSet() means the fault could not be arranged
    // here, and that becomes a skip the parent collects.
    const auto fault = test::workForTheParentUnder(*order);
    if (!fault->notSet().isEmpty())
        GTEST_SKIP() << fault->notSet().toStdString();
    RestoreWindow w;
    w.show();
    restoreThroughWindow(w, order->path);
    QStringList texts;
    for (const ShownMessage& m : prompts.messages)
        texts << m.text;
    // The parent compares only the message texts the child sends back.
    test::passToParent(texts);
}

// The restore of a 3.3 MB backup where the database's folder cannot take
// it: the program started under a smaller file-size limit, a read-only disk,
// a folder without write permission. The reason is told in the program's
// own words, no copy stays beside the database and the live one is as it was.
TEST_F(RestoreTest, AFaultWhereTheDatabaseLiesIsToldInTheProgramsWordsAndKeepsIt)
{
    // A 3.3 MB blob makes the copy larger than test::kFileSizeLimitBytes, as the assert below
    // requires.
    dbConnection().execute(QStringLiteral("CREATE TABLE isian (x BLOB)"));
    dbConnection().execute(QStringLiteral("INSERT INTO isian VALUES (randomblob(3300000))"));
    const QString copy = makeCopy(QStringLiteral("copy.mdb"));
    ASSERT_GT(QFileInfo(copy).size(), qint64(test::kFileSizeLimitBytes));
    addStudent(QStringLiteral("2"), QStringLiteral("Second"));
    // The live file's bytes before any case, compared after each case to show it is unchanged byte
    // for byte.
    const QByteArray live = readFile(databasePath());
    // What the child reads is open to an ordinary account.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QString databaseFolder = folder.file(QStringLiteral("database"));
    for (const QString& f : {folder.path(), databaseFolder, elsewhere.path()})
        ASSERT_TRUE(QFile::setPermissions(f, open));

    const struct {
        const char* fault;
        test::WriteFault kind;
        bool folderClosed;
        QString told;
    } cases[] = {
        {"the file-size limit", test::WriteFault::FileSizeLimit, false, QStringLiteral("disk tujuan penuh")},
        {"a read-only disk", test::WriteFault::ReadOnlyDisk, false, QStringLiteral("disk tujuan hanya dapat dibaca")},
        {"a folder without write permission", test::WriteFault::NoWritePermission, true,
         QStringLiteral("folder tujuan tidak boleh ditulis")},
    };
    QStringList skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Only the no-write-permission case removes the owner's write bit from the database
        // folder, and the bit is restored as soon as the child ends.
        ASSERT_TRUE(QFile::setPermissions(databaseFolder, c.folderClosed ? open & ~QFile::WriteOwner : open));
        const test::ChildRun run = test::runUnderFault(QStringLiteral("RestoreTest.DISABLED_RestoresUnderAFault"),
                                                       {c.kind, folder.path(), copy});
        ASSERT_TRUE(QFile::setPermissions(databaseFolder, open));
        // The child must end on its own and exit with code 0 for its texts to count.
        ASSERT_TRUE(run.ended) << "the restore ended the program\n" << run.output.toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        // A case the system cannot set up is recorded and skipped; the remaining cases still run,
        // and the skip is reported at the end.
        if (!run.skipped.isEmpty()) {
            skipped << QStringLiteral("%1: %2").arg(QString::fromLatin1(c.fault), run.skipped);
            continue;
        }
        EXPECT_EQ(run.texts, QStringList{QStringLiteral("Restore gagal, database lama tetap dipakai.\n"
                                                        "File tidak dapat dicopy: ") + c.told});
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
        EXPECT_EQ(readFile(databasePath()), live);
    }
    // Checked through the parent's own connection after all the children have run.
    EXPECT_EQ(students(), (QStringList{QStringLiteral("Live"), QStringLiteral("Second")}));
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not set up on this system: " << skipped.join(QStringLiteral("; ")).toStdString();
}

// Where the database's file system gives a file no second name (FAT on a
// stick), the live file is kept by a copy while the restored one takes its
// place: the restore goes through. When that copy does not fit under the
// file-size limit, the reason is told and the live database stays.
TEST_F(RestoreTest, WithoutHardLinksTheLiveFileIsKeptByACopy)
{
    // The small copy is made before the blob is added, so it fits under the limit while the live
    // file is larger than it, as the next two asserts require.
    const QString copy = makeCopy(QStringLiteral("small.mdb"));
    dbConnection().execute(QStringLiteral("CREATE TABLE isian (x BLOB)"));
    dbConnection().execute(QStringLiteral("INSERT INTO isian VALUES (randomblob(3300000))"));
    addStudent(QStringLiteral("2"), QStringLiteral("Second"));
    ASSERT_LT(QFileInfo(copy).size(), qint64(test::kFileSizeLimitBytes));
    ASSERT_GT(QFileInfo(databasePath()).size(), qint64(test::kFileSizeLimitBytes));
    const QByteArray live = readFile(databasePath());
    const QString child = QStringLiteral("RestoreTest.DISABLED_RestoresUnderAFault");

    // With no hard links the live file has to be kept by a full copy, and that copy exceeds the
    // size limit. The restore fails with a message naming the live path in native separators.
    test::ChildRun run = test::runUnderFault(
        child, {test::WriteFault::FileSizeLimit | test::WriteFault::NoHardLinks, folder.path(), copy});
    ASSERT_TRUE(run.ended) << "the restore ended the program\n" << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    if (!run.skipped.isEmpty())
        GTEST_SKIP() << "not set up on this system: " << run.skipped.toStdString();
    EXPECT_EQ(run.texts, QStringList{QStringLiteral("Restore gagal, database lama tetap dipakai.\n%1 tidak dapat "
                                                    "disimpan sementara: disk tujuan penuh")
                                         .arg(QDir::toNativeSeparators(databasePath()))});
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
    EXPECT_EQ(readFile(databasePath()), live);

    // Without the size limit the copy of the live file fits, and the restore completes; a fresh
    // connection then sees only the backup's Live row.
    run = test::runUnderFault(child, {test::WriteFault::NoHardLinks, folder.path(), copy});
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_EQ(run.texts, QStringList{QStringLiteral("Restore Complete")});
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("base.mdb")});
    const auto restored = Connection::open(databasePath(), QStringLiteral("sandema"));
    EXPECT_EQ(test::firstColumn(*restored, QStringLiteral("SELECT Nama FROM tblanggota ORDER BY NIS")),
              QStringList{QStringLiteral("Live")});
}
