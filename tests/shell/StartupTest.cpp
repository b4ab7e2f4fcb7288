// Start-up: the fatal database error, the restart with "/admin", the main window.

#include "platform/ui/Ribbon.h"
#include "shell/MainWindow.h"
#include "shell/Restore.h"
#include "shell/Startup.h"
#include "tests/shell/MainWindowSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Records each startDetached call as a program and argument pair and answers with result, so a
// test can check whether and how startUp asked to start the program again. The override only
// records the call and starts no process.
class RecordingStarter : public ProcessStarter {
public:
    struct Call { QString program; QStringList arguments; };
    QVector<Call> calls;
    // The value every startDetached call returns. A test sets it to false to check that startUp
    // treats a failed start the same as one that worked.
    bool result = true;
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        calls.push_back({program, arguments});
        return result;
    }
};

// Counts the top-level widgets now shown, adding the bool isVisible as 0 or 1. A fatal start or a
// restart must leave the count at 0.
int visibleTopLevels()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible();
    return n;
}

// The program's database holding 300 students: some dozens of pages.
void createDatabaseOfManyPages()
{
    // Reopens the new database with the program's password and adds 300 students with 60-character
    // names, so the rows spread over many pages. A damage test can then hit a page of rows without
    // touching the first page.
    createShellDatabase();
    {
        auto c = Connection::open(databasePath(), databasePassword());
        // The 300 inserts are committed together at the end; the connection and the transaction go
        // when the block closes.
        Transaction rows(*c);
        for (int i = 0; i < 300; ++i)
            c->execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama) VALUES (?, ?)"),
                       {QString::number(i), QString(60, QLatin1Char('n'))});
        rows.commit();
    }
}

// The program's database with a schema of many pages, and students.
void createDatabaseOfManySchemaPages()
{
    createDatabaseOfManyPages();
    // Adds wide tables so the schema itself spans several pages, which
    // DamageOnAnyPageIsReportedAndRestoreIsReached needs for some damage to land on the schema.
    addWideTables(*Connection::open(databasePath(), databasePassword()), 12);
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty file read
// the same.
QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate drops any longer old content. The ASSERTs end only this helper on failure, and the
// calling test goes on.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// Going by these cases, the marker is "/admin" as an exact-case substring of any single argument:
// "x/admin" and "foo/administrator" count. "/ADMIN" does not, and neither does "/adm" split from
// "in" across two arguments.
TEST(StartupTest, AdminMarkerIsFoundInExactCaseAnywhere)
{
    const struct { QStringList args; bool admin; } cases[] = {
        {{}, false},
        {{QStringLiteral("/admin")}, true},
        {{QStringLiteral("x/admin")}, true},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("/admin")}, true},
        {{QStringLiteral("/ADMIN")}, false},
        {{QStringLiteral("/Admin")}, false},
        {{QStringLiteral("/adm"), QStringLiteral("in")}, false},
        {{QStringLiteral("foo/administrator")}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasAdminMarker(c.args), c.admin) << c.args.join(QLatin1Char(' ')).toStdString();
}

// The restart arguments are the old ones with "/admin" glued to the end of the last, with no
// space, or {"/admin"} alone when there were none. For example {"a", "b c"} gives {"a", "b
// c/admin"}. Both hasAdminMarker and the joined command-line text then see exactly one added
// "/admin".
TEST(StartupTest, RestartArgumentsAreTheCommandLineFollowedDirectlyByAdmin)
{
    const struct { QStringList args; QStringList next; } cases[] = {
        {{}, {QStringLiteral("/admin")}},
        {{QStringLiteral("x")}, {QStringLiteral("x/admin")}},
        {{QStringLiteral("/ADMIN")}, {QStringLiteral("/ADMIN/admin")}},
        {{QStringLiteral("a"), QStringLiteral("b c")}, {QStringLiteral("a"), QStringLiteral("b c/admin")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restartArguments(c.args), c.next);
        EXPECT_EQ(commandLineText(restartArguments(c.args)), commandLineText(c.args) + QStringLiteral("/admin"));
        EXPECT_TRUE(hasAdminMarker(restartArguments(c.args)));
    }
}

TEST(StartupTest, MissingDatabaseIsFatalBeforeAnythingElse)
{
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingStarter starter;
    // Both the plain start and the /admin start fail here. The messages are cleared each round, so
    // each start must raise exactly one critical "Error Load" prompt.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("/admin")}}) {
        prompts.messages.clear();
        StartupResult r = startUp(args, starter);
        EXPECT_EQ(r.outcome, StartupOutcome::Fatal);
        EXPECT_EQ(r.window, nullptr);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.last()->text, QStringLiteral("Fatal Error, Silakan Hub. Admin"));
        EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
        EXPECT_EQ(prompts.last()->title, QStringLiteral("Error Load"));
    }
    // The database is checked before the admin marker, so even the plain start asks for no restart
    // and creates no file.
    EXPECT_TRUE(starter.calls.isEmpty()) << "no restart after a fatal error";
    EXPECT_FALSE(hasDbConnection());
    EXPECT_FALSE(QFile::exists(databasePath())) << "the database is not created";
    EXPECT_EQ(visibleTopLevels(), 0);
}

TEST(StartupTest, DatabaseWithAnotherKeyIsFatal)
{
    TempProgramFolder folder;
    // The database is built with a key that differs from the program's password, and startUp must
    // refuse it as fatal.
    createShellDatabase(QStringLiteral("another key"));
    ScriptedPrompts prompts;
    RecordingStarter starter;
    StartupResult r = startUp({QStringLiteral("/admin")}, starter);
    EXPECT_EQ(r.outcome, StartupOutcome::Fatal);
    EXPECT_EQ(r.window, nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Fatal Error, Silakan Hub. Admin"));
    EXPECT_FALSE(hasDbConnection());
}

TEST(StartupTest, EmptyOrForeignDatabaseFileIsFatalAndStaysAsItWas)
{
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingStarter starter;
    // Two files are tried in turn: a real database with the right password but without the
    // program's tables, then an empty file. The prompts are not cleared in between, so two
    // messages are expected.
    QDir().mkpath(QFileInfo(databasePath()).absolutePath());
    {
        // A database of the right password without the program's tables.
        auto other = Connection::create(databasePath(), databasePassword());
        other->execute(QStringLiteral("CREATE TABLE other (x TEXT)"));
    }
    StartupResult r = startUp({QStringLiteral("/admin")}, starter);
    EXPECT_EQ(r.outcome, StartupOutcome::Fatal);
    ASSERT_TRUE(QFile::remove(databasePath()));
    folder.write(QStringLiteral("database/base.mdb"), QByteArray());
    r = startUp({QStringLiteral("/admin")}, starter);
    EXPECT_EQ(r.outcome, StartupOutcome::Fatal);
    EXPECT_EQ(r.window, nullptr);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Fatal Error, Silakan Hub. Admin"));
    EXPECT_FALSE(hasDbConnection());
    // The empty file is left at size 0 rather than being made into a database.
    EXPECT_EQ(QFileInfo(databasePath()).size(), 0) << "the empty file is not made a database";
}

TEST(StartupTest, WaitsOutAShortLockOfAnotherProgram)
{
    TempProgramFolder folder;
    createShellDatabase();
    ScriptedPrompts prompts;
    RecordingStarter starter;
    std::promise<void> held;
    std::future<void> isHeld = held.get_future();
    // The other thread takes an exclusive lock, signals through the promise, holds the lock for
    // 500 ms, then rolls back. Waiting on isHeld makes sure startUp begins while the lock is held,
    // so it has to wait the lock out and then run without a message.
    std::thread holder([&held] {
        auto other = Connection::open(databasePath(), databasePassword());
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        other->rollback();
    });
    isHeld.wait();
    StartupResult r = startUp({QStringLiteral("/admin")}, starter);
    // The join comes before the ASSERTs, because a failing ASSERT returns, and destroying a
    // still-joinable std::thread calls std::terminate.
    holder.join();
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    EXPECT_TRUE(prompts.messages.empty());
    r.window->close();
}

TEST(StartupTest, DamagedDatabaseIsReportedAndTheProgramGoesOn)
{
    TempProgramFolder folder;
    createDatabaseOfManyPages();
    QFile f(databasePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const QByteArray whole = bytes;
    // A page of students overwritten, then the file one byte short.
    bytes.replace(bytes.size() - 600, 100, QByteArray(100, 'x'));
    // Each damaged form is written over the same open file with resize(0), seek(0), write and
    // flush. Each start must still run and show one Exclamation "Perhatian" prompt that points to
    // Restore.
    for (const QByteArray& damaged : {bytes, whole.left(whole.size() - 1)}) {
        ASSERT_TRUE(f.resize(0) && f.seek(0) && f.write(damaged) == damaged.size() && f.flush());
        ScriptedPrompts prompts;
        RecordingStarter starter;
        StartupResult r = startUp({QStringLiteral("/admin")}, starter);
        ASSERT_EQ(r.outcome, StartupOutcome::Running);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
        EXPECT_EQ(prompts.last()->title, QStringLiteral("Perhatian"));
        EXPECT_TRUE(prompts.last()->text.contains(QStringLiteral("rusak")));
        EXPECT_TRUE(prompts.last()->text.contains(QStringLiteral("Restore")));
        r.window->close();
    }
}

TEST(StartupTest, TheDatabasesOwnReasonReachesTheLog)
{
    TempProgramFolder folder;
    createDatabaseOfManyPages();
    QByteArray whole;
    {
        QFile f(databasePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    QByteArray firstPageOverwritten = whole;
    // Overwrites the first 1024 bytes, the first page, whose opening proves the password. This
    // makes the case fatal, unlike the later cases that keep that page.
    firstPageOverwritten.replace(0, 1024, QByteArray(1024, 'x'));
    const struct {
        const char* damage;
        std::optional<QByteArray> file; // none: no database file at all
        StartupOutcome outcome;
    } cases[] = {
        {"no file", std::nullopt, StartupOutcome::Fatal},
        {"cut inside its first page", whole.left(700), StartupOutcome::Fatal},
        {"first page overwritten", firstPageOverwritten, StartupOutcome::Fatal},
        // Its first page opens with the password: damaged, and Restore is reached.
        {"cut to half", whole.left(whole.size() / 2), StartupOutcome::Running},
        {"one byte short", whole.left(whole.size() - 1), StartupOutcome::Running},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // The file is removed before each case, so "no file" really has none and every written
        // file starts fresh; a failed remove of an absent file is fine.
        QFile::remove(databasePath());
        if (c.file)
            folder.write(QStringLiteral("database/base.mdb"), *c.file);
        // The reason the database itself gives for the file.
        QString reason;
        // The expected log text is taken from checkDatabaseCopy's own DbError for the same file.
        // The case stops if no error comes.
        try {
            checkDatabaseCopy(databasePath());
        } catch (const DbError& e) {
            reason = e.text();
        }
        ASSERT_FALSE(reason.isEmpty());

        LogCapture log;
        ScriptedPrompts prompts;
        RecordingStarter starter;
        StartupResult r = startUp({QStringLiteral("/admin")}, starter);
        EXPECT_EQ(r.outcome, c.outcome);
        ASSERT_EQ(prompts.messages.size(), 1u);
        // startUp must log that same reason as a warning in the "lumadex.db" category, and no
        // logged line may hold the password.
        EXPECT_TRUE(log.holds(QStringLiteral("lumadex.db"), QtWarningMsg, reason)) << reason.toStdString();
        EXPECT_FALSE(log.anyHolds(databasePassword())) << "the database password is never logged";
        if (r.window)
            r.window->close();
    }
}

TEST(StartupTest, WithoutAdminStartsItselfAgainOnceAndEnds)
{
    TempProgramFolder folder;
    createShellDatabase();
    ScriptedPrompts prompts;
    const struct { QStringList args; QStringList next; } cases[] = {
        {{}, {QStringLiteral("/admin")}},
        {{QStringLiteral("x")}, {QStringLiteral("x/admin")}},
        {{QStringLiteral("/ADMIN")}, {QStringLiteral("/ADMIN/admin")}},
    };
    // A fresh starter for each case keeps the count of calls per start. Without "/admin", startUp
    // must start the given program exactly once with the restart arguments, close the database
    // again and return Restarted.
    for (const auto& c : cases) {
        RecordingStarter starter;
        StartupResult r = startUp(c.args, starter, QStringLiteral("/opt/lumadex/lumadex"));
        EXPECT_EQ(r.outcome, StartupOutcome::Restarted);
        EXPECT_EQ(r.window, nullptr);
        ASSERT_EQ(starter.calls.size(), 1);
        EXPECT_EQ(starter.calls[0].program, QStringLiteral("/opt/lumadex/lumadex"));
        EXPECT_EQ(starter.calls[0].arguments, c.next);
        EXPECT_TRUE(starter.calls[0].arguments.last().endsWith(QStringLiteral("/admin")));
        EXPECT_FALSE(hasDbConnection()) << "the database is closed again";
    }
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(visibleTopLevels(), 0);
}

TEST(StartupTest, RestartDefaultsToTheRunningProgramAndIgnoresAFailedStart)
{
    TempProgramFolder folder;
    createShellDatabase();
    ScriptedPrompts prompts;
    RecordingStarter starter;
    // Even a start that fails still ends as Restarted with no prompt. With no program given, the
    // running application's own file path is the one started.
    starter.result = false;
    StartupResult r = startUp({}, starter);
    EXPECT_EQ(r.outcome, StartupOutcome::Restarted);
    ASSERT_EQ(starter.calls.size(), 1);
    EXPECT_EQ(starter.calls[0].program, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST(StartupTest, WithAdminBuildsTheMainWindow)
{
    TempProgramFolder folder;
    createShellDatabase();
    ScriptedPrompts prompts;
    RecordingStarter starter;
    StartupResult r = startUp({QStringLiteral("/admin")}, starter);
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    ASSERT_NE(r.window, nullptr);
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_TRUE(hasDbConnection());
    EXPECT_TRUE(r.window->windowTitle().startsWith(QStringLiteral("Lumadex")));
    // A whole main window: three ribbon tabs, fourteen buttons, and the caption of button 11
    // beginning with "By ".
    EXPECT_EQ(r.window->ribbon->tabCount(), 3);
    EXPECT_EQ(r.window->ribbon->buttonCount(), 14);
    EXPECT_TRUE(r.window->ribbon->buttonCaption(11).startsWith(QStringLiteral("By ")));
    EXPECT_TRUE(prompts.messages.empty());
    r.window->close();
    // Closing the main window also closes the shared connection.
    EXPECT_FALSE(hasDbConnection());
}

TEST(StartupTest, MissingPictureFoldersDoNotStopTheProgram)
{
    TempProgramFolder folder;
    createShellDatabase();
    ASSERT_FALSE(QFileInfo::exists(imagesFolder()));
    ASSERT_FALSE(QFileInfo::exists(photosFolder()));
    ScriptedPrompts prompts;
    RecordingStarter starter;
    // "x/admin" counts as the admin marker. Missing image and photo folders only leave the
    // client's picture null, with no prompt.
    StartupResult r = startUp({QStringLiteral("x/admin")}, starter);
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    EXPECT_TRUE(r.window->client->picture().isNull());
    EXPECT_TRUE(prompts.messages.empty());
    r.window->close();
}

// 64 bytes overwritten on any page but the first (whose opening proves the
// password): the program reports the damage and goes on, also when the page
// holds the schema; its statements refuse as damaged, and Restore of a good
// backup brings everything back.
TEST(StartupTest, DamageOnAnyPageIsReportedAndRestoreIsReached)
{
    TempProgramFolder folder;
    createDatabaseOfManySchemaPages();
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("backup.mdb"));
    ASSERT_TRUE(QFile::copy(databasePath(), backup));
    const QByteArray whole = contentsOf(databasePath());
    // Pages are 1024 bytes, and the file must be a whole number of them for the page arithmetic
    // below.
    const int page = 1024;
    ASSERT_EQ(whole.size() % page, 0);
    const int pages = whole.size() / page;
    int schemaPages = 0; // pages whose damage stops the schema from being read
    // Page 1 is skipped, since damage there is fatal. Page p starts at (p-1)*1024, and 64 bytes
    // from offset 100 into it are zeroed; for p = 2 that is bytes 1124 to 1187.
    for (int p = 2; p <= pages; ++p) {
        SCOPED_TRACE(p);
        QByteArray damaged = whole;
        damaged.replace((p - 1) * page + 100, 64, QByteArray(64, '\0'));
        writeWhole(databasePath(), damaged);
        bool schemaDamaged = false;
        // A separate direct open shows whether this page belongs to the schema: the open then
        // fails, and only with DbFault::Damaged. Such pages are counted.
        try {
            Connection::open(databasePath(), databasePassword());
        } catch (const DbError& e) {
            schemaDamaged = true;
            EXPECT_EQ(e.fault(), DbFault::Damaged);
        }
        schemaPages += schemaDamaged;

        ScriptedPrompts prompts;
        RecordingStarter starter;
        StartupResult r = startUp({QStringLiteral("/admin")}, starter);
        ASSERT_EQ(r.outcome, StartupOutcome::Running);
        ASSERT_NE(r.window, nullptr);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.last()->text, QStringLiteral("Database rusak atau tidak utuh.\n"
                                                       "Gunakan menu Restore untuk mengembalikan database dari file backup."));
        EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
        // The shared connection records damage at open exactly when the direct open failed.
        EXPECT_EQ(dbConnection().damageAtOpen().has_value(), schemaDamaged);
        if (schemaDamaged) {
            // What needs the tables is refused in the program's words for damage.
            try {
                dbConnection().query(QStringLiteral("SELECT Nama FROM tblanggota"));
                ADD_FAILURE() << "a damaged schema was read";
            } catch (const DbError& e) {
                EXPECT_EQ(e.fault(), DbFault::Damaged);
                EXPECT_EQ(databaseErrorText(e), QStringLiteral("File database rusak atau tidak utuh."));
            }
            // The backup was copied before any damage. Restoring it must clear the damage mark and
            // bring back all 300 students and a whole file.
            const RestoreResult restored = restoreDatabaseFrom(backup);
            EXPECT_EQ(restored.outcome, RestoreOutcome::Restored) << restored.reason.toStdString();
            EXPECT_FALSE(dbConnection().damageAtOpen().has_value());
            EXPECT_EQ(dbConnection().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(), 300);
            EXPECT_NO_THROW(dbConnection().checkWhole());
        }
        // Closing the window frees the database, so the next page's damage can be written over it.
        r.window->close();
    }
    // Ensures the schema branch above really ran for at least one page.
    EXPECT_GT(schemaPages, 0) << "no page of the schema was damaged";
}

// A wrong password or a file that is no database of the program stays the
// bare fatal message; a lock held past the wait adds its reason below it.
TEST(StartupTest, ALockHeldPastTheWaitIsNamedBelowTheFatalMessage)
{
    TempProgramFolder folder;
    createShellDatabase();
    ScriptedPrompts prompts;
    RecordingStarter starter;
    // This connection's exclusive lock is held through the whole of startUp, so the wait runs out.
    // The fatal message then gains a second line about the lock.
    auto other = Connection::open(databasePath(), databasePassword());
    other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    // The lock is let go only once the start-up has given up waiting for it.
    StartupResult r = startUp({QStringLiteral("/admin")}, starter);
    other->rollback();
    EXPECT_EQ(r.outcome, StartupOutcome::Fatal);
    EXPECT_EQ(r.window, nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("Fatal Error, Silakan Hub. Admin\nDatabase sedang dikunci oleh program lain."));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Error Load"));
    EXPECT_FALSE(hasDbConnection());
}

// Files of a restore that the program's end cut short go at the start; the
// live database and files of other names stay.
TEST(StartupTest, ARestoreCutShortLeavesNothingAfterTheNextStart)
{
    TempProgramFolder folder;
    createDatabaseOfManyPages();
    const QByteArray live = contentsOf(databasePath());
    // Files named after the database with a ".restore-" suffix, and their ".old" copies, must be
    // deleted at start. "base.mdb.old" has another name and must stay.
    folder.write(QStringLiteral("database/base.mdb.restore-Qw3rTy"), live);
    folder.write(QStringLiteral("database/base.mdb.restore-Qw3rTy.old"), live);
    folder.write(QStringLiteral("database/base.mdb.old"), "chosen by the operator");
    ScriptedPrompts prompts;
    RecordingStarter starter;
    StartupResult r = startUp({QStringLiteral("/admin")}, starter);
    ASSERT_EQ(r.outcome, StartupOutcome::Running);
    EXPECT_TRUE(prompts.messages.empty());
    // Hidden files are listed too, sorted by name, so any leftover would show up. Exactly the live
    // database and the operator's file must remain.
    EXPECT_EQ(QDir(folder.file(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("base.mdb"), QStringLiteral("base.mdb.old")}));
    EXPECT_EQ(dbConnection().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(), 300);
    r.window->close();
}
