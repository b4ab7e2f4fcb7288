/*
 * Tests the Connection wrapper over a keyed SQLite database. It covers the fault reported when a
 * file is missing, keyed otherwise, not a database, cut short or overwritten, and keeping a file
 * with a damaged schema open. It also covers waiting on locks, nested transactions, bound values,
 * the translate SQL function, recordsets and streamed rows, backups that stop or meet disk errors,
 * and how result codes map to DbFault and its sentences. The fixture gives each test a temporary
 * directory whose base.mdb is made by fresh(), plus helpers to write raw bytes, read them back and
 * hold the file's exclusive lock from another thread. Most tests damage copies written under other
 * names; FailingStatementsTellTheirFault alters base.mdb itself.
 */
#include "platform/Database.h"
#include "tests/support/TestSupport.h"

// The macro must come before the include to have any effect on the header; the tests here take
// only result-code constants such as SQLITE_BUSY from it.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace lumadex;

namespace {

// Each test gets its own QTemporaryDir, which is removed with the fixture, so no file outlives the
// test that wrote it.
class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("base.mdb")); }
    // Both text columns compare with NOCASE, which later tests rely on when 'ABC' finds the row
    // stored as 'abc'.
    std::unique_ptr<Connection> fresh()
    {
        auto c = Connection::create(path(), QStringLiteral("sandema"));
        c->execute(QStringLiteral("CREATE TABLE t (NIS TEXT COLLATE NOCASE, Nama TEXT COLLATE NOCASE, n INTEGER)"));
        return c;
    }
    // A database of some forty pages.
    std::unique_ptr<Connection> freshOfManyPages()
    {
        auto c = fresh();
        // All 400 inserts commit together; a Transaction left without commit() rolls back, as
        // TransactionRollsBackWhenNotCommitted shows, so the commit is what keeps the rows.
        Transaction rows(*c);
        for (int i = 0; i < 400; ++i)
            c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                       {QString::number(i), QString(60, QLatin1Char('n')), i});
        rows.commit();
        return c;
    }
    // WriteOnly truncates, so writing the same name again replaces the earlier bytes. EXPECT_TRUE
    // is used rather than ASSERT_TRUE because gtest's ASSERT macros only work in functions
    // returning void.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // An empty array stands for a file that could not be opened.
    QByteArray contents(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Another connection takes the exclusive lock of the file in a thread of
    // its own and lets it go after holdMs, or when release is fulfilled;
    // returns once the lock is held.
    std::thread lockFor(int holdMs, std::shared_future<void> release = {})
    {
        // The promise is moved into the lambda, which must be mutable because set_value is not a
        // const member.
        std::promise<void> held;
        std::future<void> isHeld = held.get_future();
        std::thread t([this, holdMs, release, held = std::move(held)]() mutable {
            auto other = Connection::open(path(), QStringLiteral("sandema"));
            other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            held.set_value();
            // A default-constructed shared_future is not valid, so holdMs is used only when no
            // release was passed.
            if (release.valid())
                release.wait();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            // Ending the exclusive transaction is what gives the lock back to waiting openers.
            other->rollback();
        });
        // Blocking here makes sure the caller's own open runs while the lock is already held,
        // rather than racing ahead of the thread.
        isHeld.wait();
        return t;
    }
};

// A successful open yields DbFault::Other and drops the connection at once, so callers read Other
// as "it opened". The text of the error is copied out only when text is given.
DbFault faultOpening(const QString& file, const QString& key, int busyMs = Connection::kBusyTimeoutMs,
                     QString* text = nullptr)
{
    try {
        Connection::open(file, key, busyMs);
    } catch (const DbError& e) {
        if (text)
            *text = e.text();
        return e.fault();
    }
    return DbFault::Other; // opened: no fault to tell
}

TEST_F(DatabaseTest, OpenRefusesMissingFileAndWrongKey)
{
    // Opening does not create the file: before fresh() runs, the path refuses.
    EXPECT_THROW(Connection::open(path(), QStringLiteral("sandema")), DbError);
    // The connection is closed at once so that the later opens meet a finished file and no open
    // handle.
    fresh().reset();
    EXPECT_THROW(Connection::open(path(), QStringLiteral("other")), DbError);
    EXPECT_NO_THROW(Connection::open(path(), QStringLiteral("sandema")));
    // A plain file that is no database is refused too.
    QFile f(dir.filePath(QStringLiteral("junk.mdb")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(Connection::open(f.fileName(), QStringLiteral("sandema")), DbError);
}

TEST_F(DatabaseTest, OpenTellsWhyAFileDoesNotOpen)
{
    // The temporary connection is destroyed at the end of this statement, so the file is closed
    // before its bytes are read.
    const int page = freshOfManyPages()->scalar(QStringLiteral("PRAGMA page_size")).toInt();
    const QByteArray whole = contents(path());
    ASSERT_EQ(whole.size() % page, 0);
    // The standard 15-character SQLite header plus its NUL makes 16 bytes, padded to 4096: an
    // unencrypted file that the keyed open must refuse as NotADatabase.
    QByteArray plain("SQLite format 3");
    plain.append('\0').append(QByteArray(4096 - 16, '\0'));
    const struct {
        const char* what;
        QString file;
        QString key;
        DbFault fault;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("none.mdb")), QStringLiteral("sandema"), DbFault::Missing},
        {"another key", path(), QStringLiteral("other"), DbFault::WrongKey},
        {"text", write(QStringLiteral("text.mdb"), QByteArray("[Form12]\nkey=value\n").repeated(400)),
         QStringLiteral("sandema"), DbFault::NotADatabase},
        {"zeros", write(QStringLiteral("zeros.mdb"), QByteArray(8192, '\0')), QStringLiteral("sandema"),
         DbFault::NotADatabase},
        {"unencrypted", write(QStringLiteral("plain.mdb"), plain), QStringLiteral("sandema"), DbFault::NotADatabase},
        {"cut inside page 1", write(QStringLiteral("p1.mdb"), whole.left(700)), QStringLiteral("sandema"),
         DbFault::Damaged},
        {"cut at a page", write(QStringLiteral("cut.mdb"), whole.left(whole.size() / 2 / page * page)),
         QStringLiteral("sandema"), DbFault::Damaged},
    };
    // As a worked case, 41 pages of 1024 bytes make 41984 bytes; 41984/2 = 20992, /1024 = 20,
    // ×1024 = 20480, so "cut at a page" keeps exactly 20 whole pages.
    for (const auto& c : cases)
        EXPECT_EQ(faultOpening(c.file, c.key), c.fault) << c.what;
}

// A file whose first page opens with the key but whose schema does not read
// is damaged; kept open, its statements refuse as damage. A file the key
// does not open stays refused whichever way it is opened.
TEST_F(DatabaseTest, ADamagedSchemaIsKeptOpenOnlyWhenTheKeyOpensTheFile)
{
    {
        // Eight tables of 60 long column definitions make the schema span several pages, so
        // overwriting some later page is bound to hit it.
        auto c = freshOfManyPages();
        for (int t = 0; t < 8; ++t) {
            QStringList columns;
            for (int i = 0; i < 60; ++i)
                columns << QStringLiteral("column_of_some_length_%1 TEXT").arg(i);
            c->execute(QStringLiteral("CREATE TABLE wide%1 (%2)").arg(t).arg(columns.join(QStringLiteral(", "))));
        }
    }
    const QByteArray whole = contents(path());
    const int page = 1024;
    ASSERT_EQ(whole.size() % page, 0);
    int schemaPages = 0;
    // Page 1 is skipped here because damage there is checked below, where it shows as WrongKey.
    for (int p = 2; p <= whole.size() / page; ++p) {
        SCOPED_TRACE(p);
        QByteArray damaged = whole;
        // The 64 bytes overwritten start 100 bytes into page p; for p = 3 that is bytes 2148 to
        // 2211.
        damaged.replace((p - 1) * page + 100, 64, QByteArray(64, 'x'));
        const QString file = write(QStringLiteral("damaged.mdb"), damaged);
        QString text;
        const DbFault strict = faultOpening(file, QStringLiteral("sandema"), Connection::kBusyTimeoutMs, &text);
        // Other means the open succeeded (see faultOpening), so the overwritten page held no part
        // of the schema.
        if (strict == DbFault::Other) {
            // The schema reads: the damage is left to checkWhole().
            EXPECT_FALSE(Connection::openKeepingDamaged(file, QStringLiteral("sandema"))->damageAtOpen());
            continue;
        }
        ++schemaPages;
        EXPECT_EQ(strict, DbFault::Damaged) << text.toStdString();
        auto kept = Connection::openKeepingDamaged(file, QStringLiteral("sandema"));
        ASSERT_TRUE(kept->damageAtOpen());
        EXPECT_EQ(kept->damageAtOpen()->fault(), DbFault::Damaged);
        try {
            kept->query(QStringLiteral("SELECT * FROM t"));
            ADD_FAILURE() << "a damaged schema was read";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Damaged) << e.text().toStdString();
        }
        EXPECT_THROW(kept->checkWhole(), DbError);
        // Opened again, it is found as damaged again.
        kept->reopen();
        EXPECT_TRUE(kept->damageAtOpen());
        // A whole file in its place opens whole.
        kept->close();
        write(QStringLiteral("damaged.mdb"), whole);
        kept->reopen();
        EXPECT_FALSE(kept->damageAtOpen());
        EXPECT_EQ(kept->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 400);
    }
    // Without this, a loop that never hit a schema page would pass without testing anything.
    EXPECT_GT(schemaPages, 0) << "no page of the schema was damaged";

    QByteArray firstPage = whole;
    firstPage.replace(100, 64, QByteArray(64, 'x'));
    const struct {
        const char* what;
        QString file;
        QString key;
        DbFault fault;
    } refused[] = {
        {"another key", path(), QStringLiteral("other"), DbFault::WrongKey},
        {"text", write(QStringLiteral("text.mdb"), QByteArray("[Form12]\nkey=value\n").repeated(400)),
         QStringLiteral("sandema"), DbFault::NotADatabase},
        {"cut inside page 1", write(QStringLiteral("p1.mdb"), whole.left(700)), QStringLiteral("sandema"),
         DbFault::Damaged},
        // Damage on the first page cannot be told from another key.
        {"first page overwritten", write(QStringLiteral("first.mdb"), firstPage), QStringLiteral("sandema"),
         DbFault::WrongKey},
    };
    // Unlike the schema damage above, each of these still makes openKeepingDamaged throw, with the
    // same fault a plain open gives.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            Connection::openKeepingDamaged(c.file, c.key);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), c.fault) << e.text().toStdString();
        }
    }
}

TEST_F(DatabaseTest, CheckWholeFindsWhatOpeningDoesNot)
{
    EXPECT_NO_THROW(freshOfManyPages()->checkWhole());
    const QByteArray whole = contents(path());
    QByteArray overwritten = whole;
    // 100 bytes starting 600 before the end; with pages of 1024 or 4096 bytes this lies inside the
    // last page, past anything opening reads.
    overwritten.replace(whole.size() - 600, 100, QByteArray(100, 'x'));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"inside the last page", whole.left(whole.size() - 512)},
        {"one byte short", whole.left(whole.size() - 1)},
        {"a page overwritten", overwritten},
    };
    // Each damaged file is accepted either way it fails: refused at open as Damaged, or opened and
    // then failing checkWhole as Damaged.
    for (const auto& c : cases) {
        const QString file = write(QStringLiteral("damaged.mdb"), c.bytes);
        std::unique_ptr<Connection> opened;
        try {
            opened = Connection::open(file, QStringLiteral("sandema"));
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Damaged) << c.what;
            continue;
        }
        try {
            opened->checkWhole();
            ADD_FAILURE() << c.what << " passed the check";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Damaged) << c.what;
        }
    }
}

TEST_F(DatabaseTest, OpenWaitsOutAShortLockAndNamesALongOne)
{
    // One row is inserted so that the count after waiting proves the open got through to the data.
    fresh()->execute(QStringLiteral("INSERT INTO t VALUES ('1', 'a', 1)"));
    {
        // The lock is let go after 500 ms; the open is expected to wait it out with the default
        // busy timeout and not throw.
        std::thread holder = lockFor(500);
        std::unique_ptr<Connection> c;
        EXPECT_NO_THROW(c = Connection::open(path(), QStringLiteral("sandema")));
        // The holder thread is joined before the connection is used, so its connection is gone by
        // then.
        holder.join();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    }
    // A lock held past the wait, however slowly the waiting goes.
    std::promise<void> release;
    // Since release is valid, holdMs is ignored and the lock stays until set_value below; the 100
    // ms wait must then fail however slowly it runs.
    std::thread holder = lockFor(0, release.get_future().share());
    QString text;
    EXPECT_EQ(faultOpening(path(), QStringLiteral("sandema"), 100, &text), DbFault::Locked);
    // The text must speak of the lock and never of the key, so a locked file is not mistaken for a
    // wrong key.
    EXPECT_TRUE(text.contains(QStringLiteral("locked"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("key"))) << text.toStdString();
    release.set_value();
    holder.join();
}

TEST_F(DatabaseTest, NestedTransactionUndoesOnlyItsOwnWork)
{
    auto c = fresh();
    {
        Transaction outer(*c);
        c->execute(QStringLiteral("INSERT INTO t VALUES ('1', 'kept', 1)"));
        {
            // This inner transaction is never committed, so its destructor undoes only row '2' and
            // leaves the outer work.
            Transaction inner(*c);
            c->execute(QStringLiteral("INSERT INTO t VALUES ('2', 'undone', 2)"));
        }
        {
            Transaction inner(*c);
            c->execute(QStringLiteral("INSERT INTO t VALUES ('3', 'inner', 3)"));
            inner.commit();
        }
        EXPECT_TRUE(c->inTransaction());
        outer.commit();
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT group_concat(Nama, ',') FROM t")).toString(),
              QStringLiteral("kept,inner"));
    {
        Transaction outer(*c);
        Transaction inner(*c);
        c->execute(QStringLiteral("DELETE FROM t"));
        inner.commit(); // final only with the outer one, which is left
    }
    // Both rows remain: the inner commit of the DELETE counted for nothing once the outer
    // transaction rolled back.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

TEST_F(DatabaseTest, BoundValuesAreStoredLiterallyAndComparedWithoutCase)
{
    auto c = fresh();
    // Quotes inside a bound value are stored as text and never read as SQL, so the WHERE below
    // matches exactly one row.
    const QString evil = QStringLiteral("x' OR '1'='1");
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {evil, QStringLiteral("Jum'at \"x\""), 1});
    // A default QVariant binds as NULL.
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {QStringLiteral("abc"), QVariant(), 2});
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t WHERE NIS = ?"), {evil}).toInt(), 1);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Nama FROM t WHERE NIS = ?"), {evil}).toString(),
              QStringLiteral("Jum'at \"x\""));
    // Found through the NOCASE collation of NIS, although the stored value is 'abc'.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT n FROM t WHERE NIS = ?"), {QStringLiteral("ABC")}).toInt(), 2);
    // execute returns the number of rows changed, here 1.
    EXPECT_EQ(c->execute(QStringLiteral("DELETE FROM t WHERE NIS = ?"), {evil}), 1);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    // One value for three placeholders is refused instead of binding the rest as NULL.
    EXPECT_THROW(c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {1}), DbError);
}

// translate(text, from, to) turns characters, also of more than one byte,
// and keeps every byte of a text it has nothing to turn in, also bytes that
// are no UTF-8; a reopened connection knows it as well.
TEST_F(DatabaseTest, TranslateTurnsEachCharacterOfFromIntoItsPartnerInTo)
{
    auto c = fresh();
    const QString quotes = QStringLiteral("`\u2019\u2018"), apostrophes = QStringLiteral("'''");
    const struct {
        QVariant text, from, to, result;
    } cases[] = {
        {QStringLiteral("MA`RUF"), quotes, apostrophes, QStringLiteral("MA'RUF")},
        {QStringLiteral("Ma\u2019ruf \u2018x\u2019 12`"), quotes, apostrophes, QStringLiteral("Ma'ruf 'x' 12'")},
        {QStringLiteral("Siti \u00e9\u20ac"), quotes, apostrophes, QStringLiteral("Siti \u00e9\u20ac")},
        {QStringLiteral("a\u2019b"), QStringLiteral("\u2019"), QString(), QStringLiteral("ab")}, // dropped
        {QStringLiteral("abc"), QStringLiteral("ab"), QStringLiteral("ba"), QStringLiteral("bac")},
        {QStringLiteral("\u20ac\u2019"), QStringLiteral("\u2018"), QStringLiteral("'"), QStringLiteral("\u20ac\u2019")},
        {QStringLiteral(""), quotes, apostrophes, QStringLiteral("")},
        {QVariant(), quotes, apostrophes, QVariant()},
        {QStringLiteral("x"), QVariant(), apostrophes, QVariant()},
        {QStringLiteral("x"), quotes, QVariant(), QVariant()},
        {12, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("92")},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.text.toString().toStdString() + " / " + t.from.toString().toStdString());
        const QVariant got = c->scalar(QStringLiteral("SELECT translate(?, ?, ?)"), {t.text, t.from, t.to});
        // Null-ness is checked apart from the text because a null QVariant and an empty string
        // both give an empty toString().
        EXPECT_EQ(got.isNull(), t.result.isNull());
        EXPECT_EQ(got.toString(), t.result.toString());
    }

    // Bytes that are no UTF-8 (a stray continuation byte, a sequence cut
    // short) stay as they are around what is turned.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT hex(translate(CAST(x'80e280' || '`' || x'e2809960c3' AS TEXT), "
                                       "'`\u2019', '''-'))"))
                  .toString(),
              QStringLiteral("80E280272D27C3"));

    // A column compared through it, on a connection opened again.
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {QStringLiteral("12\u2019E"), QStringLiteral("x"), 1});
    // The first connection is closed so that the query below runs only on a newly opened one,
    // which must also know translate.
    c.reset();
    auto again = Connection::open(path(), QStringLiteral("sandema"));
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT n FROM t WHERE translate(NIS, '\u2019', '''') = ? COLLATE NOCASE"),
                            {QStringLiteral("12'e")})
                  .toInt(),
              1);
}

// fieldIndex and field by name ignore case, a NULL field differs from an empty one, and reading a
// field at eof throws.
TEST_F(DatabaseTest, RecordsetByPositionAndNameNullDistinctFromEmpty)
{
    auto c = fresh();
    c->execute(QStringLiteral("INSERT INTO t VALUES ('1', NULL, 5)"));
    c->execute(QStringLiteral("INSERT INTO t VALUES ('2', '', 6)"));
    Recordset rs = c->query(QStringLiteral("SELECT * FROM t ORDER BY 1"));
    ASSERT_EQ(rs.recordCount(), 2);
    // Indexes are zero-based: Nama is the second column.
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("nama")), 1);
    EXPECT_TRUE(rs.field(QStringLiteral("NAMA")).isNull());
    EXPECT_EQ(rs.field(2).toInt(), 5);
    rs.moveNext();
    EXPECT_FALSE(rs.field(QStringLiteral("nama")).isNull());
    EXPECT_EQ(rs.text(1), QString());
    EXPECT_THROW(rs.field(QStringLiteral("nope")), DbError);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.field(0), DbError);
}

TEST_F(DatabaseTest, TransactionRollsBackWhenNotCommitted)
{
    auto c = fresh();
    {
        Transaction t(*c);
        c->execute(QStringLiteral("INSERT INTO t VALUES ('1', 'a', 1)"));
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    {
        Transaction t(*c);
        c->execute(QStringLiteral("INSERT INTO t VALUES ('1', 'a', 1)"));
        t.commit();
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    // hasTable ignores case; columns returns the names with the case they were declared with.
    EXPECT_TRUE(c->hasTable(QStringLiteral("T")));
    EXPECT_EQ(c->columns(QStringLiteral("t")),
              (QStringList{QStringLiteral("NIS"), QStringLiteral("Nama"), QStringLiteral("n")}));
}

TEST_F(DatabaseTest, BackupWritesACopyThatOpensWithTheKey)
{
    auto c = fresh();
    c->execute(QStringLiteral("INSERT INTO t VALUES ('7', 'copy', 1)"));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    c->backupTo(copy);
    c->execute(QStringLiteral("INSERT INTO t VALUES ('8', 'later', 1)"));
    // The second backup replaces the first copy, so the copy counts 2 rows.
    c->backupTo(copy); // replaces
    auto other = Connection::open(copy, QStringLiteral("sandema"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
    // true when the copy opens with this connection's key and holds the named table; a table it
    // lacks gives false.
    EXPECT_TRUE(c->fileOpensWithKey(copy, QStringLiteral("t")));
    EXPECT_FALSE(c->fileOpensWithKey(copy, QStringLiteral("tblanggota")));
    // A destination in a missing folder is reported as DbError.
    EXPECT_THROW(c->backupTo(dir.filePath(QStringLiteral("no/such/folder/x.mdb"))), DbError);
}

// A copy asked to stop between its steps leaves nothing; one whose own
// files the disk refuses (here its journal, the first file written, past a
// file-size limit) carries the disk's errno, so it is never taken for a
// fault of the database copied; a copy read through a connection opened
// again (opener) on another thread holds what is committed.
TEST_F(DatabaseTest, BackupStopsOnRequestAndTellsTheDestinationsFaultApart)
{
    auto c = fresh();
    c->execute(QStringLiteral("CREATE TABLE isian (x BLOB)"));
    // 600000 random bytes make the copy need more than one step, as the next line checks.
    c->execute(QStringLiteral("INSERT INTO isian VALUES (randomblob(600000))"));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    const auto left = [this] {
        return QDir(dir.path()).entryList({QStringLiteral("copy.mdb*")}, QDir::Files | QDir::Hidden);
    };
    EXPECT_GT(c->backupStepCount(), 1);
    int steps = 0;
    // The callback returns false on its second call (++steps gives 2, and 2 < 2 fails), so the
    // backup stops and returns false.
    EXPECT_FALSE(c->backupTo(copy, [&steps] { return ++steps < 2; }));
    EXPECT_EQ(steps, 2);
    // The pattern copy.mdb* with QDir::Hidden also catches side files such as a journal, so
    // nothing of the stopped copy may remain.
    EXPECT_EQ(left(), QStringList());

    {
        // The limit object lives only in this block, so later backups are not bound by it.
        const test::FileSizeLimit full(1);
        ASSERT_TRUE(full.set());
        try {
            c->backupTo(copy);
            ADD_FAILURE() << "a copy past the limit was made";
        } catch (const DbError& e) {
            // The disk's errno reaches the error, which marks the failure as the destination's.
            EXPECT_EQ(e.systemCode(), EFBIG) << e.text().toStdString();
        }
    }
    EXPECT_EQ(left(), QStringList());

    // opener() gives a callable that opens a new connection to the same file, here called on
    // another thread.
    const auto open = c->opener();
    std::unique_ptr<Connection> reader;
    std::thread([&] {
        reader = open();
        EXPECT_TRUE(reader->backupTo(copy));
    }).join();
    // The copy made through the reader holds the one committed isian row.
    EXPECT_EQ(Connection::open(copy, QStringLiteral("sandema"))->scalar(QStringLiteral("SELECT count(*) FROM isian")).toInt(),
              1);
}

} // namespace

TEST_F(DatabaseTest, StreamedRowsReadAsTheRecordsetShowsThem)
{
    auto c = fresh();
    c->execute(QStringLiteral("INSERT INTO t VALUES ('1', NULL, 5)"));
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {QStringLiteral("2"), QStringLiteral("Jum'at"), 1.5});
    QStringList seen;
    // The callback runs once per row; a field past the last one reads as empty text, as r.text(7)
    // shows.
    c->forEachRow(QStringLiteral("SELECT * FROM t WHERE n > ? ORDER BY 1"), {0}, [&](const RowReader& r) {
        EXPECT_EQ(r.fieldCount(), 3);
        seen << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(r.text(0), r.text(1), r.text(2),
                         r.isNull(1) ? QStringLiteral("null") : QStringLiteral("set"), r.text(7));
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1||5|null|"), QStringLiteral("2|Jum'at|1.5|set|")}));
    Recordset rs = c->query(QStringLiteral("SELECT n FROM t ORDER BY 1"));
    // The REAL 1.5 reads as "1.5" both streamed and from the recordset.
    EXPECT_EQ(rs.text(0), QStringLiteral("1.5")); // the streamed text is the recordset's

    int rows = 0;
    // A missing table and a placeholder left unbound both throw before any row reaches the
    // callback, so rows stays 0.
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT * FROM nothing"), {}, [&](const RowReader&) { ++rows; }),
                 DbError);
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT * FROM t WHERE n = ?"), {}, [&](const RowReader&) { ++rows; }),
                 DbError);
    EXPECT_EQ(rows, 0);
}

namespace {

// A statement that does not throw records a test failure and yields Other.
DbFault faultOf(const std::function<void()>& statement)
{
    try {
        statement();
    } catch (const DbError& e) {
        return e.fault();
    }
    ADD_FAILURE() << "the statement did not fail";
    return DbFault::Other;
}

} // namespace

// Extended codes are expected to land with their primary code; SQLITE_NOTADB from a statement
// counts as Damaged.
TEST_F(DatabaseTest, ResultCodesAreSortedIntoTheFaultsTheOperatorCanActOn)
{
    const struct {
        int code;
        DbFault fault;
    } codes[] = {
        {SQLITE_BUSY, DbFault::Locked},
        {SQLITE_BUSY_SNAPSHOT, DbFault::Locked},
        {SQLITE_LOCKED, DbFault::Locked},
        {SQLITE_LOCKED_SHAREDCACHE, DbFault::Locked},
        {SQLITE_CORRUPT, DbFault::Damaged},
        {SQLITE_CORRUPT_VTAB, DbFault::Damaged},
        {SQLITE_NOTADB, DbFault::Damaged},
        {SQLITE_READONLY, DbFault::ReadOnly},
        {SQLITE_READONLY_DBMOVED, DbFault::ReadOnly},
        {SQLITE_PERM, DbFault::ReadOnly},
        {SQLITE_FULL, DbFault::Full},
        {SQLITE_IOERR, DbFault::Io},
        {SQLITE_IOERR_WRITE, DbFault::Io},
        {SQLITE_IOERR_FSYNC, DbFault::Io},
        {SQLITE_CANTOPEN, DbFault::Io},
        {SQLITE_ERROR, DbFault::Other},
        {SQLITE_CONSTRAINT_UNIQUE, DbFault::Other},
        {SQLITE_NOMEM, DbFault::Other},
    };
    for (const auto& c : codes)
        EXPECT_EQ(dbFaultOfCode(c.code), c.fault) << c.code;
}

TEST_F(DatabaseTest, EveryFaultHasItsOwnSentenceAndSQLitesWordsStayOutOfIt)
{
    const DbFault faults[] = {DbFault::Other,   DbFault::Missing,  DbFault::Locked,
                              DbFault::WrongKey, DbFault::NotADatabase, DbFault::Damaged,
                              DbFault::ReadOnly, DbFault::Full,     DbFault::Io};
    QStringList texts;
    for (DbFault f : faults) {
        const QString text = databaseFaultText(f);
        EXPECT_FALSE(text.isEmpty());
        // Each fault must have a sentence of its own, with no two the same.
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        texts << text;
    }
    const DbError locked(QStringLiteral("database is locked"), DbFault::Locked);
    // The error's SQLite message is replaced by the fault's own sentence.
    EXPECT_EQ(databaseErrorText(locked), QStringLiteral("Database sedang dikunci oleh program lain."));
    // A DbError built from text alone is expected to show the sentence for Other.
    EXPECT_EQ(databaseErrorText(DbError(QStringLiteral("no such table: x"))), databaseFaultText(DbFault::Other));
}

// A statement that fails on a lock, a database that takes no changes, a
// full database and a damaged page says which of them it met.
TEST_F(DatabaseTest, FailingStatementsTellTheirFault)
{
    freshOfManyPages().reset();
    // A 50 ms busy wait keeps the lock cases below short.
    auto db = Connection::open(path(), QStringLiteral("sandema"), 50);
    const auto insert = [&] {
        db->execute(QStringLiteral("INSERT INTO t VALUES ('x', ?, 1)"), {QString(20000, QLatin1Char('y'))});
    };

    auto other = Connection::open(path(), QStringLiteral("sandema"));
    // IMMEDIATE keeps other writers out but lets readers in, so only the insert fails; EXCLUSIVE
    // then keeps out the read as well.
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_EQ(faultOf(insert), DbFault::Locked);
    other->execute(QStringLiteral("ROLLBACK"));
    other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    EXPECT_EQ(faultOf([&] { db->query(QStringLiteral("SELECT * FROM t")); }), DbFault::Locked);
    other->rollback();
    other.reset();

    db->execute(QStringLiteral("PRAGMA query_only = ON"));
    EXPECT_EQ(faultOf(insert), DbFault::ReadOnly);
    db->execute(QStringLiteral("PRAGMA query_only = OFF"));

    const qint64 pages = db->scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    // Capping the page count at its current value makes the 20000-character row, which needs new
    // pages, fail as Full.
    db->execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    EXPECT_EQ(faultOf(insert), DbFault::Full);
    db.reset();

    // A page in the middle of the table no longer decrypts.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Assuming 4096-byte pages, a 40960-byte file gives 40960/4096 = 10, /2 = 5, ×4096 = 20480,
    // +100 = 20580. The 64 bytes from there are inverted.
    const qint64 at = (file.size() / 4096 / 2) * 4096 + 100;
    file.seek(at);
    QByteArray bytes = file.read(64);
    for (char& b : bytes)
        b = char(~b);
    file.seek(at);
    file.write(bytes);
    file.close();
    // Opening succeeds; only reading the table reaches the damaged page.
    db = Connection::open(path(), QStringLiteral("sandema"), 50);
    EXPECT_EQ(faultOf([&] { db->query(QStringLiteral("SELECT * FROM t")); }), DbFault::Damaged);
}
