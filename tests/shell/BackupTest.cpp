#include "shell/Backup.h"

#include "platform/ui/FormTable.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/Gate.h"
#include "tests/support/RealMessageBoxes.h"
#include "tests/support/WriteFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QDirIterator>

#include <QAccessible>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <thread>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumadex;
namespace bw = lumadex::backupwindow;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file by a path as the system spells it, whatever bytes it holds.
void writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
    ::close(fd);
}

QByteArray readRaw(const QByteArray& path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    ::close(fd);
    return bytes;
}

// The names in a folder, as the system spells them.
QList<QByteArray> rawNames(const QString& folder)
{
    QList<QByteArray> names;
    if (DIR* d = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names << QByteArray(e->d_name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class BackupTest : public test::ShellDatabaseTest {
protected:
    QTemporaryDir target;    // the folder the operator chooses
    QTemporaryDir elsewhere; // a folder outside the program's

    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        addStudent(QStringLiteral("1001"), QStringLiteral("Ani"));
        folder.write(QStringLiteral("photos/a.jpg"), "photo a");
        folder.write(QStringLiteral("photos/x.jpg.old"), "photo x");
        folder.write(QStringLiteral("photos/b.png"), "photo b");
        folder.write(QStringLiteral("photos/c.jpeg"), "photo c");
        folder.write(QStringLiteral("photos/D.JPG"), "photo d");
        folder.write(QStringLiteral("photos/sub/e.jpg"), "photo e");
    }

    // Puts count photos "<first + i>.jpg" of bytes each in place of the
    // fixture's; their names.
    QStringList putPhotos(int count, int first, int bytes)
    {
        QDir(photosFolder()).removeRecursively();
        QStringList photos;
        for (int i = 0; i < count; ++i) {
            photos << QStringLiteral("%1.jpg").arg(first + i);
            folder.write(QStringLiteral("photos/") + photos.last(), QByteArray(bytes, char('a' + i % 26)));
        }
        return photos;
    }
    // A database of some thousand pages, copied in several steps.
    void growDatabase()
    {
        dbConnection().execute(QStringLiteral("CREATE TABLE isian (x BLOB)"));
        dbConnection().execute(QStringLiteral("INSERT INTO isian VALUES (randomblob(4000000))"));
    }
    void addStudent(const QString& nis, const QString& nama)
    {
        dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, Nama, status) VALUES (?, ?, '0')"),
                               {nis, nama});
    }
    QString datedCopy() const
    {
        return QDir(target.path()).filePath(backupFolderName(QDate::currentDate()) + QStringLiteral("/base.mdb"));
    }
    QStringList studentsIn(const QString& file)
    {
        auto c = Connection::open(file, QStringLiteral("sandema"));
        return test::firstColumn(*c, QStringLiteral("SELECT Nama FROM tblanggota ORDER BY NIS"));
    }
    // Chooses the folder through "Open" with the worker's timer held, so the
    // test runs the ticks itself.
    void choose(BackupWindow& w, const QString& path)
    {
        prompts.folders.push_back(path);
        QTest::mouseClick(form::find<QPushButton>(&w, bw::cmdbrowse), Qt::LeftButton);
        form::find<QTimer>(&w, bw::Timer1)->stop();
    }
    // One backup into path through the window, to its end; the texts of the
    // messages it showed.
    QStringList backUpInto(const QString& path)
    {
        prompts.messages.clear();
        BackupWindow w;
        w.show();
        choose(w, path);
        runTicks(w);
        QStringList texts;
        for (const test::ShownMessage& m : prompts.messages)
            texts << m.text;
        return texts;
    }
    // Runs ticks until the window closes or stops, waiting for the backup
    // on its thread to end; gives up after most ticks with no backup under way.
    static void runTicks(BackupWindow& w, int most = 200)
    {
        int idle = 0;
        while (w.isVisible() && !w.halted() && idle < most) {
            w.tick();
            if (w.working())
                std::this_thread::yield();
            else
                ++idle;
        }
    }
};

// Holds the window's backup on its thread at the at-th step of the kind
// given, until open(); the hook goes with it.
class HeldBackup {
public:
    HeldBackup(BackupStep step, int at)
    {
        setBackupStepHook([this, step, at](BackupStep s) {
            if (s == step && ++seen_ == at) {
                held_ = true;
                gate_.pass();
            }
        });
    }
    ~HeldBackup()
    {
        gate_.open();
        setBackupStepHook({});
    }
    HeldBackup(const HeldBackup&) = delete;
    HeldBackup& operator=(const HeldBackup&) = delete;
    bool held() const { return held_; }
    // Runs the window's ticks until the backup stands held.
    void reach(BackupWindow& w) const
    {
        while (!held_) {
            w.tick();
            std::this_thread::yield();
        }
    }
    void open() { gate_.open(); }

private:
    test::Gate gate_;
    std::atomic<int> seen_{0};
    std::atomic<bool> held_{false};
};

TEST(BackupNamesTest, DatedFolderAndPhotoNames)
{
    EXPECT_EQ(backupFolderName(QDate(2021, 10, 2)), QStringLiteral("Backup - 2021.10.02"));
    EXPECT_EQ(backupFolderName(QDate(1999, 12, 31)), QStringLiteral("Backup - 1999.12.31"));
    const struct {
        const char* name;
        bool copied;
    } cases[] = {{"a.jpg", true},      {"A.JPG", true},       {"x.jpg.old", true},  {"y.Jpg", true},
                 {"photo.jpgx", true}, {"b.png", true},       {"B.PNG", true},      {"c.Png", true},
                 {"c.jpeg", false},    {"jpg", false},        {"d.jpg.png", true},  {"e.pjpg", false},
                 {"f.png.old", false}, {"g.pngx", false},     {"png", false},       {"h.gif", false},
                 {".photo-abcdef.part", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isBackupPhotoName(QString::fromLatin1(c.name)), c.copied) << c.name;
}

TEST(BackupNamesTest, LeftoversAreOnlyTheBackupsOwnNames)
{
    const struct {
        const char* name;
        bool leftover;
    } cases[] = {
        // A photo on its way, and the database copy on its way with SQLite's files of it.
        {".backup-Ab3dE9.part", true},
        {"base.mdb.backup-Ab3dE9", true},
        {"base.mdb.backup-Ab3dE9.part", true},
        {"base.mdb.backup-Ab3dE9.part-journal", true},
        // What is not the backup's own stays, however like it looks.
        {"base.mdb", false},
        {"a.jpg", false},
        {"a.jpg.part", false},
        {".backup-Ab3dE.part", false},
        {".backup-Ab3dE9x.part", false},
        {".backup-Ab-dE9.part", false},
        {".backup-Ab3dE9", false},
        {"other.mdb.backup-Ab3dE9", false},
        {"base.mdb.backup-Ab3dE", false},
        {"base.mdb.backup-Ab3dE9.old", false},
        {"base.mdb.backup-Ab3dE9.part-wal", false},
        {"base.mdb.backup-Ab3d.part-journal", false},
        {"base.mdb.restore-Ab3dE9", false},
        {".photo-Ab3dE9.part", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBackupLeftoverName(QString::fromLatin1(c.name), QStringLiteral("base.mdb")), c.leftover) << c.name;
}

// Every file and folder below a folder, as relative paths.
QStringList treeOf(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// What a backup cut off left in the chosen folder goes at the next backup
// into it; whatever else stands there stays.
TEST_F(BackupTest, TheNextBackupRemovesWhatACutBackupLeft)
{
    QDir t(target.path());
    const QString today = backupFolderName(QDate::currentDate());
    const QString old = QStringLiteral("Backup - 2020.01.31");
    const QString cutOff = QStringLiteral("Backup - 2020.02.01");
    ASSERT_TRUE(t.mkpath(today));
    ASSERT_TRUE(t.mkpath(old));
    ASSERT_TRUE(t.mkpath(cutOff));
    ASSERT_TRUE(t.mkpath(QStringLiteral("Backup - lama")));
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(t.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The backup's own.
    put(QStringLiteral(".backup-Qw3rT1.part"), "half a photo");
    put(today + QStringLiteral("/base.mdb.backup-Zx81Ab"), "");
    put(today + QStringLiteral("/base.mdb.backup-Zx81Ab.part"), "half a database");
    put(today + QStringLiteral("/base.mdb.backup-Zx81Ab.part-journal"), "journal");
    put(cutOff + QStringLiteral("/base.mdb.backup-Po9iU8"), "copied, not checked");
    // Not the backup's own: the operator's files, an older finished backup.
    put(QStringLiteral("a.jpg.part"), "a download");
    put(QStringLiteral("catatan.txt"), "notes");
    put(old + QStringLiteral("/base.mdb"), "an older backup");
    put(old + QStringLiteral("/base.mdb.backup-Ab3dE.part"), "not of our making");
    put(QStringLiteral("Backup - lama/base.mdb.backup-Qw3rT1"), "not a dated folder");

    EXPECT_EQ(backUpInto(target.path()), QStringList{QStringLiteral("Backup database complete")});
    QStringList expected{QStringLiteral("Backup - lama"), QStringLiteral("Backup - lama/base.mdb.backup-Qw3rT1"),
                           old, old + QStringLiteral("/base.mdb"), old + QStringLiteral("/base.mdb.backup-Ab3dE.part"),
                           today, today + QStringLiteral("/base.mdb"), QStringLiteral("D.JPG"), QStringLiteral("a.jpg"),
                           QStringLiteral("a.jpg.part"), QStringLiteral("b.png"), QStringLiteral("catatan.txt"),
                           QStringLiteral("x.jpg.old")};
    expected.sort();
    EXPECT_EQ(treeOf(target.path()), expected);
    EXPECT_EQ(readAll(t.filePath(old + QStringLiteral("/base.mdb"))), QByteArray("an older backup"));
    EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});
}

// A link in the chosen folder is never entered nor removed, whatever its
// name: what it points to lies outside the folder and stays as it was.
TEST_F(BackupTest, LinksInTheChosenFolderAreNeitherEnteredNorRemoved)
{
    QDir t(target.path());
    QDir out(elsewhere.path());
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write(bytes);
    };
    const auto link = [](const QString& to, const QString& at) {
        ASSERT_TRUE(QFile::link(to, at)) << qPrintable(at);
    };
    // Outside: a folder holding a backup's own names, and a file.
    put(out.filePath(QStringLiteral(".backup-QWERTY.part")), "outside staging");
    put(out.filePath(QStringLiteral("base.mdb.backup-QWERTY")), "outside copy");
    put(out.filePath(QStringLiteral("base.mdb.backup-QWERTY.part-journal")), "outside journal");
    put(out.filePath(QStringLiteral("photo.jpg")), "outside photo");
    // In the chosen folder: links named like a dated folder and like staging
    // files, one whose file is gone among them, also inside a dated folder a
    // cut-off backup left (which therefore is not empty and stays).
    const QString datedLink = QStringLiteral("Backup - 2026.12.01");
    const QString cutOff = QStringLiteral("Backup - 2020.02.01");
    ASSERT_TRUE(t.mkpath(cutOff));
    const struct {
        QString to;
        QString at;
    } links[] = {
        {out.path(), t.filePath(datedLink)},
        {out.filePath(QStringLiteral("photo.jpg")), t.filePath(QStringLiteral(".backup-QWERTY.part"))},
        {out.filePath(QStringLiteral("gone.jpg")), t.filePath(QStringLiteral(".backup-Gone01.part"))},
        {out.filePath(QStringLiteral("base.mdb.backup-QWERTY")),
         t.filePath(cutOff + QStringLiteral("/base.mdb.backup-QWERTY"))},
    };
    for (const auto& l : links)
        link(l.to, l.at);
    put(t.filePath(cutOff + QStringLiteral("/base.mdb.backup-Po9iU8")), "copied, not checked");

    EXPECT_EQ(backUpInto(target.path()), QStringList{QStringLiteral("Backup database complete")});

    for (const auto& l : links) {
        EXPECT_TRUE(QFileInfo(l.at).isSymLink()) << qPrintable(l.at);
        EXPECT_EQ(QFileInfo(l.at).symLinkTarget(), l.to) << qPrintable(l.at);
    }
    EXPECT_FALSE(QFileInfo::exists(t.filePath(cutOff + QStringLiteral("/base.mdb.backup-Po9iU8"))));
    const QStringList outside{QStringLiteral(".backup-QWERTY.part"), QStringLiteral("base.mdb.backup-QWERTY"),
                              QStringLiteral("base.mdb.backup-QWERTY.part-journal"), QStringLiteral("photo.jpg")};
    EXPECT_EQ(treeOf(out.path()), outside);
    EXPECT_EQ(readAll(out.filePath(QStringLiteral(".backup-QWERTY.part"))), QByteArray("outside staging"));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("base.mdb.backup-QWERTY"))), QByteArray("outside copy"));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("photo.jpg"))), QByteArray("outside photo"));
    EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});
}

// The chosen folder itself may be reached through a link: the operator chose
// it, and what a cut-off backup left in it goes as in any other.
TEST_F(BackupTest, AChosenFolderReachedThroughALinkIsCleanedAsItself)
{
    QDir real(elsewhere.path());
    const QString cutOff = QStringLiteral("Backup - 2020.02.01");
    ASSERT_TRUE(real.mkpath(cutOff));
    for (const QString& name : {QStringLiteral(".backup-Qw3rT1.part"), cutOff + QStringLiteral("/base.mdb.backup-Po9iU8")}) {
        QFile f(real.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString chosen = QDir(target.path()).filePath(QStringLiteral("cadangan"));
    ASSERT_TRUE(QFile::link(real.path(), chosen));

    EXPECT_EQ(backUpInto(chosen), QStringList{QStringLiteral("Backup database complete")});
    EXPECT_FALSE(QFileInfo::exists(real.filePath(QStringLiteral(".backup-Qw3rT1.part"))));
    EXPECT_FALSE(QFileInfo::exists(real.filePath(cutOff)));
    EXPECT_EQ(studentsIn(real.filePath(backupFolderName(QDate::currentDate()) + QStringLiteral("/base.mdb"))),
              QStringList{QStringLiteral("Ani")});
}

// A link standing under the name of today's dated folder is not written
// through: the backup fails before anything is copied, and what the link
// points to stays as it was.
TEST_F(BackupTest, ALinkNamedLikeTodaysFolderIsNotWrittenThrough)
{
    QDir out(elsewhere.path());
    {
        QFile f(out.filePath(QStringLiteral("base.mdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an outside file");
    }
    const QString today = QDir(target.path()).filePath(backupFolderName(QDate::currentDate()));
    ASSERT_TRUE(QFile::link(out.path(), today));

    const QStringList shown = backUpInto(target.path());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Backup database gagal.\nFolder %1 tidak dapat dibuat\n"
                                       "Foto berikut juga gagal dicopy:\nsemua 4 foto di %2")
                            .arg(QDir::toNativeSeparators(today), QDir::toNativeSeparators(photosFolder())));
    EXPECT_TRUE(QFileInfo(today).isSymLink());
    EXPECT_EQ(treeOf(out.path()), QStringList{QStringLiteral("base.mdb")});
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("base.mdb"))), QByteArray("an outside file"));
}

// The backup of the next test, in a process of its own that kills itself
// (SIGKILL, as a power cut or a killed program) at the moment it is told.
constexpr char kKillFolder[] = "LUMADEX_BACKUP_KILL_FOLDER";
constexpr char kKillDestination[] = "LUMADEX_BACKUP_KILL_DESTINATION";
constexpr char kKillStep[] = "LUMADEX_BACKUP_KILL_STEP";
constexpr char kKillAt[] = "LUMADEX_BACKUP_KILL_AT";

TEST(BackupKilled, DISABLED_BacksUpUntilKilled)
{
    if (qEnvironmentVariableIsEmpty(kKillFolder))
        GTEST_SKIP() << "run by BackupTest.ABackupKilledAtAnyStepNeverLooksFinished";
    setProgramFolder(qEnvironmentVariable(kKillFolder));
    setDbConnection(Connection::open(databasePath(), QStringLiteral("sandema")));
    const auto step = static_cast<BackupStep>(qEnvironmentVariableIntValue(kKillStep));
    const int at = qEnvironmentVariableIntValue(kKillAt);
    int seen = 0;
    makeBackup(databasePath(), photosFolder(), qEnvironmentVariable(kKillDestination), QDate::currentDate(),
               [&](BackupStep s) {
                   if (s == step && ++seen == at)
                       ::raise(SIGKILL);
               });
    closeDbConnection();
    FAIL() << "the backup ended before the moment it was to be killed";
}

// Killed while it copies the photos, while it copies the database, or
// just before the database copy takes its name: no dated folder holds a
// database beside fewer photos, and the next backup into the same folder is
// told complete and leaves there only the photos and the dated folders
// holding the database.
TEST_F(BackupTest, ABackupKilledAtAnyStepNeverLooksFinished)
{
    constexpr int kPhotos = 1500;
    const QStringList photos = putPhotos(kPhotos, 10000, 2048);
    growDatabase();
    const QString olderBackup = QStringLiteral("Backup - 2020.01.31");

    const struct {
        const char* moment;
        BackupStep step;
        int at;
    } cases[] = {
        {"after the first photo", BackupStep::PhotoCopied, 1},
        {"halfway through the photos", BackupStep::PhotoCopied, kPhotos / 2},
        {"after the last photo", BackupStep::PhotoCopied, kPhotos},
        {"inside the database copy", BackupStep::DatabaseStep, 1},
        {"before the database copy takes its name", BackupStep::DatabaseCopied, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        QTemporaryDir dest;
        ASSERT_TRUE(copyDatabaseToBackup(databasePath(), dest.path(), nullptr, QDate(2020, 1, 31)));
        const QString olderCopy = QDir(dest.path()).filePath(olderBackup + QStringLiteral("/base.mdb"));
        const QByteArray older = readAll(olderCopy);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillFolder), folder.path());
        env.insert(QString::fromLatin1(kKillDestination), dest.path());
        env.insert(QString::fromLatin1(kKillStep), QString::number(int(c.step)));
        env.insert(QString::fromLatin1(kKillAt), QString::number(c.at));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=BackupKilled.DISABLED_BacksUpUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(-1));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the backup was not killed at its moment";

        // Nothing there looks like a finished backup of today.
        EXPECT_FALSE(QFileInfo::exists(QDir(dest.path()).filePath(backupFolderName(QDate::currentDate())
                                                                  + QStringLiteral("/base.mdb"))));
        EXPECT_EQ(readAll(olderCopy), older);

        EXPECT_EQ(backUpInto(dest.path()), QStringList{QStringLiteral("Backup database complete")});
        const QString today = backupFolderName(QDate::currentDate());
        QStringList expected = photos;
        expected << olderBackup << olderBackup + QStringLiteral("/base.mdb") << today
                 << today + QStringLiteral("/base.mdb");
        expected.sort();
        EXPECT_EQ(treeOf(dest.path()), expected);
        EXPECT_EQ(readAll(olderCopy), older);
        EXPECT_EQ(studentsIn(QDir(dest.path()).filePath(today + QStringLiteral("/base.mdb"))),
                  QStringList{QStringLiteral("Ani")});
        EXPECT_EQ(readAll(QDir(dest.path()).filePath(photos.last())), QByteArray(2048, char('a' + (kPhotos - 1) % 26)));
    }
}

TEST_F(BackupTest, LooksAsDesigned)
{
    BackupWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Back Up"));
    EXPECT_EQ(form::find<QLabel>(&w, bw::Label14)->text(), QStringLiteral("Backup Database"));
    EXPECT_EQ(form::find<QLabel>(&w, bw::Label1)->text(), QStringLiteral("Backup Destination"));
    EXPECT_EQ(form::find<QPushButton>(&w, bw::cmdbrowse)->text(), QStringLiteral("Open"));
    EXPECT_EQ(form::find<QPushButton>(&w, bw::cmdbrowse)->toolTip(), QStringLiteral("Browse"));
    EXPECT_EQ(form::find<QPushButton>(&w, bw::Command1)->text(), QStringLiteral("Tutup"));
    EXPECT_TRUE(form::find<QLineEdit>(&w, bw::txtDestination)->isReadOnly());
    EXPECT_TRUE(form::find<QLineEdit>(&w, bw::txtDestination)->text().isEmpty());
    EXPECT_EQ(form::find<QLabel>(&w, bw::lblInform)->text(), QStringLiteral("Creating backup......."));
    EXPECT_EQ(form::find<QLabel>(&w, bw::lblCount)->text(), QStringLiteral("(0%)..."));
    EXPECT_FALSE(form::find<QLabel>(&w, bw::lblInform)->isVisible());
    EXPECT_FALSE(form::find<QLabel>(&w, bw::lblCount)->isVisible());
    EXPECT_FALSE(form::find<QProgressBar>(&w, bw::progStat)->isVisible());
    EXPECT_EQ(form::find<QProgressBar>(&w, bw::progStat)->value(), 0);
    EXPECT_EQ(form::find<QTimer>(&w, bw::Timer1)->interval(), 25);
    EXPECT_TRUE(form::find<QTimer>(&w, bw::Timer1)->isActive());
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    test::grabIfAsked(w, "backup-waiting");
    form::find<QTimer>(&w, bw::Timer1)->stop();
    form::find<QLineEdit>(&w, bw::txtDestination)->setText(target.path());
    for (int i = 0; i < 20; ++i)
        w.tick();
    test::grabIfAsked(w, "backup-working");
}

TEST_F(BackupTest, CancelledPickerLeavesTheBoxAndNothingRuns)
{
    BackupWindow w;
    w.show();
    choose(w, QString());
    EXPECT_EQ(prompts.dialogTitles, QStringList{QStringLiteral("Select backup path")});
    EXPECT_TRUE(form::find<QLineEdit>(&w, bw::txtDestination)->text().isEmpty());
    for (int i = 0; i < 10; ++i)
        w.tick();
    EXPECT_EQ(form::find<QProgressBar>(&w, bw::progStat)->value(), 0);
    EXPECT_FALSE(form::find<QProgressBar>(&w, bw::progStat)->isVisible());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(QFileInfo::exists(datedCopy()));

    // A later cancel keeps a folder chosen before.
    choose(w, target.path());
    choose(w, QString());
    EXPECT_EQ(form::find<QLineEdit>(&w, bw::txtDestination)->text(), target.path());
}

TEST_F(BackupTest, CopiesDatabaseAndPhotosThenCompletes)
{
    BackupWindow w;
    w.show();
    choose(w, target.path());
    w.tick();
    // The first working tick starts the backup on its thread and shows the bar.
    EXPECT_TRUE(w.working());
    EXPECT_TRUE(form::find<QProgressBar>(&w, bw::progStat)->isVisible());
    EXPECT_TRUE(form::find<QLabel>(&w, bw::lblCount)->isVisible());
    EXPECT_TRUE(form::find<QLabel>(&w, bw::lblInform)->isVisible());
    runTicks(w);

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(form::find<QProgressBar>(&w, bw::progStat)->value(), 100);
    EXPECT_EQ(form::find<QLabel>(&w, bw::lblCount)->text(), QStringLiteral("(100%)..."));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Backup database complete"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Backup"));

    EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});
    QDir t(target.path());
    EXPECT_EQ(readAll(t.filePath(QStringLiteral("a.jpg"))), QByteArray("photo a"));
    EXPECT_EQ(readAll(t.filePath(QStringLiteral("x.jpg.old"))), QByteArray("photo x"));
    EXPECT_EQ(readAll(t.filePath(QStringLiteral("D.JPG"))), QByteArray("photo d"));
    EXPECT_EQ(readAll(t.filePath(QStringLiteral("b.png"))), QByteArray("photo b"));
    EXPECT_FALSE(t.exists(QStringLiteral("c.jpeg")));
    EXPECT_FALSE(t.exists(QStringLiteral("e.jpg")));
    EXPECT_FALSE(t.exists(QStringLiteral("sub")));
    // Nothing half-written is left behind.
    EXPECT_TRUE(t.entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());

    // Further ticks do nothing.
    w.tick();
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// The photos the program stores, PNG and JPEG in any letter case, are all
// in the backup.
TEST_F(BackupTest, EveryStoredPhotoIsInTheBackup)
{
    QDir(photosFolder()).removeRecursively();
    const QStringList names = {QStringLiteral("A.png"), QStringLiteral("B.jpg"), QStringLiteral("C.JPG")};
    for (const QString& name : names)
        folder.write(QStringLiteral("photos/") + name, "photo " + name.toLatin1());
    BackupWindow w;
    w.show();
    choose(w, target.path());
    runTicks(w);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Backup database complete"));
    for (const QString& name : names)
        EXPECT_EQ(readAll(QDir(target.path()).filePath(name)), "photo " + name.toLatin1()) << name.toStdString();
}

// A photo that cannot be copied is named with the reason; the backup is not
// told complete, and the photos that could be copied are there whole.
TEST_F(BackupTest, APhotoThatIsNotCopiedIsNamedAndTheBackupIsNotComplete)
{
    const struct {
        const char* fault;
        QString photo;
        QString reason;
        std::function<void()> arrange;
        bool limitFileSize; // writes past 256 KB fail, as on a full disk
    } cases[] = {
        {"a photo that does not read", QStringLiteral("B.jpg"), QStringLiteral("file tidak dapat dibaca"),
         [this] {
             // Reading the process's own memory at offset 0 fails with an I/O error.
             ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("photos/B.jpg"))));
             ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), folder.file(QStringLiteral("photos/B.jpg"))));
         },
         false},
        {"a link to a photo that is gone", QStringLiteral("B.jpg"), QStringLiteral("file tidak ditemukan"),
         [this] {
             ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("photos/B.jpg"))));
             ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("gone.jpg")),
                                     folder.file(QStringLiteral("photos/B.jpg"))));
         },
         false},
        {"a pipe under a photo's name", QStringLiteral("B.jpg"), QStringLiteral("bukan file biasa"),
         [this] {
             ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("photos/B.jpg"))));
             ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("photos/B.jpg"))).constData(), 0644), 0);
         },
         false},
        {"a full disk", QStringLiteral("C.JPG"), QStringLiteral("disk tujuan penuh"),
         [this] { folder.write(QStringLiteral("photos/C.JPG"), QByteArray(512 * 1024, 'c')); },
         true},
        {"a folder in the photo's place", QStringLiteral("A.png"),
         QStringLiteral("tidak dapat ditulis ke folder tujuan"),
         [this] { ASSERT_TRUE(QDir(target.path()).mkpath(QStringLiteral("A.png/x"))); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QDir(photosFolder()).removeRecursively();
        QDir(target.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target.path()));
        folder.write(QStringLiteral("photos/A.png"), "photo A");
        folder.write(QStringLiteral("photos/B.jpg"), "photo B");
        folder.write(QStringLiteral("photos/C.JPG"), "photo C");
        c.arrange();
        prompts.messages.clear();

        BackupWindow w;
        w.show();
        choose(w, target.path());
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.limitFileSize) {
                limit.emplace(256 * 1024);
                ASSERT_TRUE(limit->set());
            }
            runTicks(w);
        }

        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
        EXPECT_EQ(prompts.last()->title, QStringLiteral("Backup"));
        EXPECT_EQ(prompts.last()->text, QStringLiteral("Backup belum lengkap, foto berikut gagal dicopy:\n%1 (%2)")
                                            .arg(c.photo, c.reason));
        EXPECT_TRUE(w.halted());
        EXPECT_TRUE(w.isVisible());
        EXPECT_LT(form::find<QProgressBar>(&w, bw::progStat)->value(), 100);
        EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});
        QDir t(target.path());
        for (const QString& name : {QStringLiteral("A.png"), QStringLiteral("B.jpg"), QStringLiteral("C.JPG")}) {
            if (name != c.photo) {
                EXPECT_EQ(readAll(t.filePath(name)), "photo " + name.left(1).toLatin1()) << name.toStdString();
            }
        }
        EXPECT_TRUE(t.entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty()) << "nothing half-written stays";
    }
}

// A photo whose name is no valid text (a byte that is no character) is in
// the backup under the very same bytes, and the backup is complete.
TEST_F(BackupTest, PhotosWhoseNamesAreNoTextAreBackedUpUnderTheSameBytes)
{
    QDir(photosFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(photosFolder()));
    const QByteArray photos = QFile::encodeName(photosFolder());
    const QList<QByteArray> names = {QByteArrayLiteral("S6\xff.jpg"), QByteArrayLiteral("\xc3(.png"),
                                     QByteArrayLiteral("caf\xe9.JPG"), QByteArrayLiteral("ok.jpg")};
    for (const QByteArray& name : names)
        writeRaw(photos + '/' + name, "photo " + name);

    EXPECT_EQ(backUpInto(target.path()), QStringList{QStringLiteral("Backup database complete")});
    QList<QByteArray> expected = names;
    expected << backupFolderName(QDate::currentDate()).toUtf8();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rawNames(target.path()), expected);
    for (const QByteArray& name : names)
        EXPECT_EQ(readRaw(QFile::encodeName(target.path()) + '/' + name), "photo " + name) << name.toHex().data();
}

// Such a photo that cannot be copied is named in the message (its bad byte
// shown as the replacement character), and the backup is not told complete.
TEST_F(BackupTest, APhotoWhoseNameIsNoTextThatIsNotCopiedIsNamed)
{
    const QByteArray name = QByteArrayLiteral("S6\xff.jpg");
    writeRaw(QFile::encodeName(photosFolder()) + '/' + name, "photo S6");
    // A folder stands in its place in the chosen folder.
    ASSERT_EQ(::mkdir((QFile::encodeName(target.path()) + '/' + name).constData(), 0755), 0);

    BackupWindow w;
    w.show();
    choose(w, target.path());
    runTicks(w);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Backup belum lengkap, foto berikut gagal dicopy:\nS6\uFFFD.jpg "
                                                   "(tidak dapat ditulis ke folder tujuan)"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_TRUE(w.halted());
    EXPECT_LT(form::find<QProgressBar>(&w, bw::progStat)->value(), 100);
    EXPECT_EQ(readAll(QDir(target.path()).filePath(QStringLiteral("a.jpg"))), QByteArray("photo a"));
}

// When the disk is full the database copy fails and so do the photos: the
// message gives the database's reason, then names the photos not copied
// (the first ten, then how many more); the live database is kept.
TEST_F(BackupTest, AFullDiskNamesThePhotosNotCopiedWithTheDatabaseFailure)
{
    QDir(photosFolder()).removeRecursively();
    for (int i = 0; i < 13; ++i)
        folder.write(QStringLiteral("photos/%1.jpg").arg(1000 + i), QByteArray(4096, 'p'));
    folder.write(QStringLiteral("photos/empty.jpg"), QByteArray());

    BackupWindow w;
    w.show();
    choose(w, target.path());
    {
        // Nothing grows past one byte: no photo but the empty one and no
        // database page fits.
        const test::FileSizeLimit full(1);
        ASSERT_TRUE(full.set());
        runTicks(w);
    }
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QString text = prompts.last()->text;
    QStringList photoLines;
    for (int i = 0; i < 10; ++i)
        photoLines << QStringLiteral("%1.jpg (disk tujuan penuh)").arg(1000 + i);
    photoLines << QStringLiteral("\u2026 dan 3 foto lainnya");
    const QString photoPart = QStringLiteral("\nFoto berikut juga gagal dicopy:\n") + photoLines.join(QLatin1Char('\n'));
    // The backup file with the destination's reason, never a sentence about the live database.
    EXPECT_EQ(text, QStringLiteral("Backup database gagal.\n%1 tidak dapat ditulis: disk tujuan penuh")
                            .arg(QDir::toNativeSeparators(datedCopy()))
                        + photoPart);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_TRUE(w.halted());
    EXPECT_TRUE(w.isVisible());

    EXPECT_EQ(test::firstColumn(dbConnection(), QStringLiteral("SELECT Nama FROM tblanggota")),
              QStringList{QStringLiteral("Ani")});
    EXPECT_FALSE(QFileInfo::exists(datedCopy()));
    EXPECT_EQ(rawNames(QFileInfo(datedCopy()).path()), QList<QByteArray>()) << "nothing half-written stays";
    EXPECT_TRUE(QDir(target.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

// A photo that the account running the program may not read (another
// account's, mode 000) is tried and named like every other failure; a photo
// folder it may not open is told, never taken for one without photos.
TEST_F(BackupTest, WhatThisAccountMayNotReadIsNamed)
{
    QTemporaryDir photos;
    const QFile::Permissions openToAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(target.path(), openToAll | QFile::WriteGroup | QFile::WriteOther));
    const auto write = [&](const QString& name, const QByteArray& bytes, QFile::Permissions mode) {
        QFile f(QDir(photos.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        ASSERT_TRUE(f.setPermissions(mode));
    };
    write(QStringLiteral("A.jpg"), "photo A", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    write(QStringLiteral("B.png"), "photo B", {});

    // Root reads what mode 000 closes all the same: the copy then runs with
    // the file rights of an ordinary account ("nobody"), for this thread only.
    struct FileRights {
        bool dropped = geteuid() == 0;
        FileRights()
        {
            if (dropped) {
                ::setfsgid(65534);
                ::setfsuid(65534);
            }
        }
        ~FileRights()
        {
            if (dropped) {
                ::setfsuid(0);
                ::setfsgid(0);
            }
        }
    };
    const struct {
        const char* fault;
        QFile::Permissions folderMode;
        QString error;
        bool goodPhotoCopied;
    } cases[] = {
        {"a photo of mode 000", openToAll, QStringLiteral("B.png (file tidak boleh dibaca)"), true},
        {"a photo folder of mode 000", {},
         QStringLiteral("semua foto di %1 (folder tidak boleh dibaca)").arg(QDir::toNativeSeparators(photos.path())),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QFile::remove(QDir(target.path()).filePath(QStringLiteral("A.jpg")));
        ASSERT_TRUE(QFile::setPermissions(photos.path(), c.folderMode));
        QString error;
        bool copied = false;
        {
            const FileRights rights;
            QFile probe(QDir(photos.path()).filePath(QStringLiteral("B.png")));
            if (probe.open(QIODevice::ReadOnly))
                GTEST_SKIP() << "this account reads a file of mode 000 anyway, so nothing here is unreadable";
            copied = copyBackupPhotos(photos.path(), target.path(), &error);
        }
        ASSERT_TRUE(QFile::setPermissions(photos.path(), openToAll));
        EXPECT_FALSE(copied);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(readAll(QDir(target.path()).filePath(QStringLiteral("A.jpg"))),
                  c.goodPhotoCopied ? QByteArray("photo A") : QByteArray());
        EXPECT_FALSE(QFileInfo::exists(QDir(target.path()).filePath(QStringLiteral("B.png"))));
    }
}

// Past ten failed photos the message counts the rest.
TEST_F(BackupTest, ManyFailedPhotosAreNamedTenThenCounted)
{
    QDir(photosFolder()).removeRecursively();
    for (int i = 0; i < 13; ++i) {
        const QString name = QStringLiteral("%1.png").arg(1000 + i);
        folder.write(QStringLiteral("photos/") + name, "p");
        ASSERT_TRUE(QDir(target.path()).mkpath(name + QStringLiteral("/x")));
    }
    QString error;
    EXPECT_FALSE(copyBackupPhotos(photosFolder(), target.path(), &error));
    const QStringList lines = error.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), QStringLiteral("1000.png (tidak dapat ditulis ke folder tujuan)"));
    EXPECT_EQ(lines.at(9), QStringLiteral("1009.png (tidak dapat ditulis ke folder tujuan)"));
    EXPECT_EQ(lines.last(), QStringLiteral("\u2026 dan 3 foto lainnya"));
}

TEST_F(BackupTest, TheCopyIsMadeOnceNotAtEveryTick)
{
    HeldBackup held(BackupStep::DatabaseCopied, 1);
    BackupWindow w;
    w.show();
    choose(w, target.path());
    held.reach(w);
    // What changes once the copies are made is not in this backup, however
    // many ticks run before it ends.
    addStudent(QStringLiteral("1002"), QStringLiteral("Budi"));
    folder.write(QStringLiteral("photos/late.jpg"), "late");
    for (int i = 0; i < 20; ++i)
        w.tick();
    held.open();
    runTicks(w);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Backup database complete"));
    EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});
    EXPECT_FALSE(QFileInfo::exists(QDir(target.path()).filePath(QStringLiteral("late.jpg"))));
}

TEST_F(BackupTest, SecondBackupTheSameDayReplacesBoth)
{
    {
        BackupWindow w;
        w.show();
        choose(w, target.path());
        runTicks(w);
    }
    addStudent(QStringLiteral("1002"), QStringLiteral("Budi"));
    folder.write(QStringLiteral("photos/a.jpg"), "photo a, new");
    prompts.messages.clear();

    BackupWindow w;
    w.show();
    choose(w, target.path());
    w.tick();
    // A new window starts again from the beginning.
    EXPECT_EQ(form::find<QProgressBar>(&w, bw::progStat)->value(), 0);
    EXPECT_EQ(form::find<QLabel>(&w, bw::lblCount)->text(), QStringLiteral("(0%)..."));
    runTicks(w);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Backup database complete"));
    EXPECT_EQ(studentsIn(datedCopy()), (QStringList{QStringLiteral("Ani"), QStringLiteral("Budi")}));
    EXPECT_EQ(readAll(QDir(target.path()).filePath(QStringLiteral("a.jpg"))), QByteArray("photo a, new"));
}

TEST_F(BackupTest, MissingPhotoFolderStillCopiesTheDatabaseAndStops)
{
    QDir(photosFolder()).removeRecursively();
    BackupWindow w;
    w.show();
    choose(w, target.path());
    runTicks(w);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              QDir::toNativeSeparators(photosFolder()) + QStringLiteral(" folder tidak ditemukan"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("NISN"));
    EXPECT_TRUE(w.halted());
    EXPECT_FALSE(form::find<QTimer>(&w, bw::Timer1)->isActive());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(form::find<QProgressBar>(&w, bw::progStat)->value(), 0);
    EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});

    // With the folder back, choosing again finishes the backup.
    folder.write(QStringLiteral("photos/a.jpg"), "photo a");
    choose(w, target.path());
    EXPECT_FALSE(w.halted());
    runTicks(w);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Backup database complete"));
    EXPECT_TRUE(QFileInfo::exists(QDir(target.path()).filePath(QStringLiteral("a.jpg"))));
}

TEST_F(BackupTest, MissingDestinationIsReportedOnce)
{
    const QString gone = target.path() + QStringLiteral("/gone");
    BackupWindow w;
    w.show();
    choose(w, gone);
    for (int i = 0; i < 20; ++i)
        w.tick();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, gone + QStringLiteral("tidak ditemukan"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("NISN"));
    EXPECT_FALSE(QFileInfo::exists(gone));
}

// The messages in their own event loops, on the worker's own timer, as the
// operator meets them: no tick runs while a message stands, so each shows
// once, and the window lives on until it closes.
TEST_F(BackupTest, RealMessagesShowOnceOnTheWorkersTimer)
{
    const QString gone = target.path() + QStringLiteral("/gone");
    const struct {
        QString folder;
        QString message;
        bool closes;
    } cases[] = {{gone, gone + QStringLiteral("tidak ditemukan"), false},
                 {target.path(), QStringLiteral("Backup database complete"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        test::RealMessageBoxes boxes(prompts);
        BackupWindow w;
        w.show();
        prompts.folders.push_back(c.folder);
        QTest::mouseClick(form::find<QPushButton>(&w, bw::cmdbrowse), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.answered.isEmpty(); }, 30000));
        QTest::qWait(300);
        EXPECT_EQ(boxes.answered, QStringList{c.message});
        EXPECT_EQ(w.isVisible(), !c.closes);
    }
}

TEST_F(BackupTest, FailedDatabaseCopyIsAnErrorNotCompletion)
{
    // A file stands where the dated folder belongs.
    QFile blocker(QDir(target.path()).filePath(backupFolderName(QDate::currentDate())));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    BackupWindow w;
    w.show();
    choose(w, target.path());
    runTicks(w);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Backup"));
    EXPECT_NE(prompts.messages[0].text, QStringLiteral("Backup database complete"));
    // No photo was copied: they are counted.
    EXPECT_EQ(prompts.messages[0].text,
              QStringLiteral("Backup database gagal.\nFolder %1 tidak dapat dibuat\nFoto berikut juga gagal dicopy:\n"
                             "semua 4 foto di %2")
                  .arg(QDir::toNativeSeparators(blocker.fileName()), QDir::toNativeSeparators(photosFolder())));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(QDir(target.path()).filePath(QStringLiteral("a.jpg"))));
}

// While the backup copies on its thread the window answers and its bar
// moves with the files copied; closing it (Tutup, the close box) stops the
// backup after the file being copied: the photos copied so far stay,
// nothing half-written stays, no dated folder holds the database copy, and
// the next backup into the folder completes.
TEST_F(BackupTest, TheWindowAnswersWhileItCopiesAndClosingStopsTheBackup)
{
    constexpr int kPhotos = 20;
    const QStringList photos = putPhotos(kPhotos, 100, 1024);
    growDatabase();
    const QString today = backupFolderName(QDate::currentDate());

    const struct {
        const char* moment;
        BackupStep step;
        int at;
        bool closeBox; // else Tutup
        int photosCopied;
    } cases[] = {
        {"at the fifth photo", BackupStep::PhotoCopied, 5, false, 5},
        {"inside the database copy", BackupStep::DatabaseStep, 2, true, kPhotos},
        {"before the database copy takes its name", BackupStep::DatabaseCopied, 1, false, kPhotos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        QTemporaryDir dest;
        prompts.messages.clear();
        HeldBackup held(c.step, c.at);
        BackupWindow w;
        w.show();
        choose(w, dest.path());
        held.reach(w);

        // The backup is held on its thread; the window answers all the same.
        w.tick();
        auto* bar = form::find<QProgressBar>(&w, bw::progStat);
        EXPECT_GT(bar->value(), 0) << "the bar moves with the files copied";
        EXPECT_LT(bar->value(), 100);
        EXPECT_EQ(form::find<QLabel>(&w, bw::lblCount)->text(), QStringLiteral("(%1%)...").arg(bar->value()));
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&w);
        ASSERT_NE(shown, nullptr);
        EXPECT_GT(shown->childCount(), 0);
        if (c.closeBox)
            w.close();
        else
            QTest::mouseClick(form::find<QPushButton>(&w, bw::Command1), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible()) << "it closes once the file being copied is done";
        EXPECT_FALSE(form::find<QPushButton>(&w, bw::Command1)->isEnabled());
        EXPECT_FALSE(form::find<QPushButton>(&w, bw::cmdbrowse)->isEnabled());
        held.open();
        runTicks(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_TRUE(prompts.messages.empty());
        QStringList expected = photos.mid(0, c.photosCopied);
        expected << today;
        expected.sort();
        EXPECT_EQ(treeOf(dest.path()), expected) << "the copies made so far, nothing that looks finished";

        EXPECT_EQ(backUpInto(dest.path()), QStringList{QStringLiteral("Backup database complete")});
        expected = photos;
        expected << today << today + QStringLiteral("/base.mdb");
        expected.sort();
        EXPECT_EQ(treeOf(dest.path()), expected);
        EXPECT_EQ(studentsIn(QDir(dest.path()).filePath(today + QStringLiteral("/base.mdb"))),
                  QStringList{QStringLiteral("Ani")});
    }
}

// Another folder chosen while a backup copies: that backup stops after the
// file being copied and the new folder is backed up whole.
TEST_F(BackupTest, AnotherFolderChosenWhileItCopiesIsBackedUpInstead)
{
    QTemporaryDir first;
    HeldBackup held(BackupStep::PhotoCopied, 1);
    BackupWindow w;
    w.show();
    choose(w, first.path());
    held.reach(w);
    choose(w, target.path());
    held.open();
    runTicks(w);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Backup database complete"));
    EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});
    EXPECT_FALSE(QFileInfo::exists(QDir(first.path()).filePath(backupFolderName(QDate::currentDate())
                                                               + QStringLiteral("/base.mdb"))));
}

// With the message box in its own event loop, as the operator meets it:
// while the backup copies no message stands and the window answers; the
// completion message comes once every copy is made.
TEST_F(BackupTest, TheCompletionMessageComesWhenTheCopiesAreDone)
{
    HeldBackup held(BackupStep::DatabaseCopied, 1);
    test::RealMessageBoxes boxes(prompts);
    QStringList doneWhenShown;
    boxes.onShown = [&](const QString&) {
        for (const QString& name : {datedCopy(), QDir(target.path()).filePath(QStringLiteral("a.jpg"))})
            if (QFileInfo::exists(name))
                doneWhenShown << QFileInfo(name).fileName();
    };
    BackupWindow w;
    w.show();
    prompts.folders.push_back(target.path());
    QTest::mouseClick(form::find<QPushButton>(&w, bw::cmdbrowse), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return held.held(); }, 30000));
    bool answered = false;
    QMetaObject::invokeMethod(&w, [&answered] { answered = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000)) << "the window answers while the backup copies";
    QTest::qWait(300);
    EXPECT_TRUE(boxes.answered.isEmpty()) << "no message before the copies are done";
    EXPECT_TRUE(w.isVisible());
    held.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 30000));
    EXPECT_EQ(boxes.answered, QStringList{QStringLiteral("Backup database complete")});
    EXPECT_EQ(doneWhenShown, (QStringList{QStringLiteral("base.mdb"), QStringLiteral("a.jpg")}));
}

// A photo whose name the destination does not take is told so, not as a
// folder that may not be written: here the whole path is longer than the
// system takes, while the staging file's short name fits.
TEST_F(BackupTest, APhotoWhoseNameTheDestinationRefusesIsToldSo)
{
    QDir(photosFolder()).removeRecursively();
    const QString longName = QString(240, QLatin1Char('n')) + QStringLiteral(".jpg");
    folder.write(QStringLiteral("photos/") + longName, "photo n");
    folder.write(QStringLiteral("photos/a.jpg"), "photo a");
    QString deep = target.path();
    while (deep.size() < 4000 - 60)
        deep += QLatin1Char('/') + QString(50, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_GT(QFile::encodeName(deep + QLatin1Char('/') + longName).size(), PATH_MAX);
    QString error;
    EXPECT_FALSE(copyBackupPhotos(photosFolder(), deep, &error));
    EXPECT_EQ(error, longName + QStringLiteral(" (nama file tidak diterima oleh disk tujuan)"));
    EXPECT_EQ(readAll(deep + QStringLiteral("/a.jpg")), QByteArray("photo a"));
    EXPECT_EQ(QDir(deep).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.jpg")});
}

TEST_F(BackupTest, RunsOnItsOwnTimer)
{
    BackupWindow w;
    w.show();
    prompts.folders.push_back(target.path());
    QTest::mouseClick(form::find<QPushButton>(&w, bw::cmdbrowse), Qt::LeftButton);
    // The worker needs only the event loop; wait (generously) for it to finish.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 30000));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Backup database complete"));
    EXPECT_EQ(studentsIn(datedCopy()), QStringList{QStringLiteral("Ani")});
}

TEST_F(BackupTest, CopyDatabaseToBackupReplacesAnOlderCopy)
{
    const QDate day(2021, 10, 2);
    QString error;
    ASSERT_TRUE(copyDatabaseToBackup(databasePath(), target.path(), &error, day)) << error.toStdString();
    const QString copy = QDir(target.path()).filePath(QStringLiteral("Backup - 2021.10.02/base.mdb"));
    EXPECT_EQ(studentsIn(copy), QStringList{QStringLiteral("Ani")});
    addStudent(QStringLiteral("1002"), QStringLiteral("Budi"));
    ASSERT_TRUE(copyDatabaseToBackup(databasePath(), target.path(), &error, day));
    EXPECT_EQ(studentsIn(copy).size(), 2);
    EXPECT_FALSE(copyDatabaseToBackup(databasePath(), target.path() + QStringLiteral("/none"), &error, day));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(BackupTest, CopyThatIsNotWholeNeverReplacesAnOlderCopy)
{
    const QDate day(2021, 10, 2);
    QString error;
    ASSERT_TRUE(copyDatabaseToBackup(databasePath(), target.path(), &error, day)) << error.toStdString();
    const QString copy = QDir(target.path()).filePath(QStringLiteral("Backup - 2021.10.02/base.mdb"));
    const QByteArray good = readAll(copy);

    // A database file (not the open one) that a crash cut short, and one
    // without the student table: neither becomes the backup.
    const QString cut = QDir(elsewhere.path()).filePath(QStringLiteral("base.mdb"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(good.left(good.size() - 1));
    out.close();
    error.clear();
    EXPECT_FALSE(copyDatabaseToBackup(cut, target.path(), &error, day));
    EXPECT_TRUE(error.contains(QStringLiteral("rusak"))) << error.toStdString();
    ASSERT_TRUE(QFile::remove(cut));
    Connection::create(cut, QStringLiteral("sandema"))->execute(QStringLiteral("CREATE TABLE other (x TEXT)"));
    EXPECT_FALSE(copyDatabaseToBackup(cut, target.path(), &error, day));

    EXPECT_EQ(readAll(copy), good);
    EXPECT_EQ(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("base.mdb")})
        << "no half-written copy is left behind";
}

} // namespace

// A database copy that the disk cannot hold leaves nothing in the dated
// folder: neither the unfinished copy nor its rollback journal.
TEST_F(BackupTest, ADatabaseCopyThatDoesNotFitLeavesNothingBehind)
{
    dbConnection().execute(QStringLiteral("CREATE TABLE isian (x BLOB)"));
    dbConnection().execute(QStringLiteral("INSERT INTO isian VALUES (randomblob(1000000))"));
    QString error;
    bool copied = true;
    {
        const test::FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(full.set());
        copied = copyDatabaseToBackup(databasePath(), target.path(), &error, QDate(2020, 1, 31));
    }
    EXPECT_FALSE(copied);
    EXPECT_FALSE(error.isEmpty());
    const QString dated = QDir(target.path()).filePath(QStringLiteral("Backup - 2020.01.31"));
    EXPECT_EQ(rawNames(dated), QList<QByteArray>()) << "nothing half-written stays";
}

// The backup of the next test, in a child process started as the program
// would be under a fault of the destination; it hands the messages shown
// to the parent.
TEST_F(BackupTest, DISABLED_BacksUpUnderAFault)
{
    const std::optional<test::FaultOrder> order = test::faultOrder();
    if (!order)
        GTEST_SKIP() << "run by BackupTest.AFaultOfTheDestinationIsToldInTheProgramsWordsAndLeavesNothingBehind";
    const auto fault = test::workForTheParentUnder(*order);
    if (!fault->notSet().isEmpty())
        GTEST_SKIP() << fault->notSet().toStdString();
    test::passToParent(backUpInto(order->path));
}

// The same, with the fault coming once the database copy has begun (a
// stick gone read-only while it is written).
TEST_F(BackupTest, DISABLED_BacksUpUnderAFaultFromTheDatabaseCopy)
{
    const std::optional<test::FaultOrder> order = test::faultOrder();
    if (!order)
        GTEST_SKIP() << "run by BackupTest.AFaultOfTheDestinationIsToldInTheProgramsWordsAndLeavesNothingBehind";
    closeDbConnection();
    setProgramFolder(order->programFolder);
    setDbConnection(Connection::open(databasePath(), QStringLiteral("sandema")));
    std::unique_ptr<test::ProgramUnderFault> fault;
    setBackupStepHook([&](BackupStep step) {
        if (step == BackupStep::DatabaseStep && !fault)
            fault = std::make_unique<test::ProgramUnderFault>(order->fault);
    });
    const QStringList texts = backUpInto(order->path);
    setBackupStepHook({});
    ASSERT_TRUE(fault) << "the database was copied in one step";
    if (!fault->notSet().isEmpty())
        test::passSkipToParent(fault->notSet());
    else
        test::passToParent(texts);
}

// A destination that cannot take the backup: the program started under a
// file-size limit smaller than the database, a read-only disk (a
// write-protected stick), a folder without write permission. The backup is
// told as failed with the destination's reason in the program's own words,
// nothing half-written stays, and the live database is as it was.
TEST_F(BackupTest, AFaultOfTheDestinationIsToldInTheProgramsWordsAndLeavesNothingBehind)
{
    // A database of 3.3 MB, more than the file-size limit lets a file hold.
    dbConnection().execute(QStringLiteral("CREATE TABLE isian (x BLOB)"));
    dbConnection().execute(QStringLiteral("INSERT INTO isian VALUES (randomblob(3300000))"));
    ASSERT_GT(QFileInfo(databasePath()).size(), qint64(test::kFileSizeLimitBytes));
    const QByteArray live = readAll(databasePath());
    // What the child reads is open to an ordinary account.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QFile::Permissions closed = open & ~QFile::WriteOwner;
    const QFile::Permissions writable = open | QFile::WriteGroup | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), open));

    const QString today = backupFolderName(QDate::currentDate());
    const QStringList photos = {QStringLiteral("D.JPG"), QStringLiteral("a.jpg"), QStringLiteral("b.png"),
                                QStringLiteral("x.jpg.old")};
    const auto allPhotosNotCopied = [] {
        return QStringLiteral("\nFoto berikut juga gagal dicopy:\nsemua 4 foto di ")
               + QDir::toNativeSeparators(photosFolder());
    };
    const auto eachPhotoNotCopied = [&photos](const QString& why) {
        QString text = QStringLiteral("\nFoto berikut juga gagal dicopy:");
        for (const QString& p : photos)
            text += QStringLiteral("\n%1 (%2)").arg(p, why);
        return text;
    };
    // Today's folder: not there yet, or holding an earlier backup of the day
    // (writable, or of mode 555).
    enum class Dated { Absent, There, ThereClosed };
    const struct {
        const char* fault;
        test::WriteFault kind;
        bool fromTheDatabaseCopy; // else from the start
        bool destinationClosed;
        Dated dated;
        // The message after "Backup database gagal.\n", with the path of
        // the dated folder for <dated>.
        QString told;
        bool photosCopied;
    } cases[] = {
        {"the file-size limit", test::WriteFault::FileSizeLimit, false, false, Dated::Absent,
         QStringLiteral("<dated>/base.mdb tidak dapat ditulis: disk tujuan penuh"), true},
        {"a disk gone read-only while the database is copied", test::WriteFault::ReadOnlyDisk, true, false,
         Dated::Absent, QStringLiteral("<dated>/base.mdb tidak dapat ditulis: disk tujuan hanya dapat dibaca"), true},
        {"a read-only disk", test::WriteFault::ReadOnlyDisk, false, false, Dated::Absent,
         QStringLiteral("Folder <dated> tidak dapat dibuat: disk tujuan hanya dapat dibaca") + allPhotosNotCopied(), false},
        {"a read-only disk holding today's folder", test::WriteFault::ReadOnlyDisk, false, false, Dated::There,
         QStringLiteral("<dated>/base.mdb tidak dapat ditulis: disk tujuan hanya dapat dibaca")
             + eachPhotoNotCopied(QStringLiteral("disk tujuan hanya dapat dibaca")),
         false},
        {"a folder without write permission", test::WriteFault::NoWritePermission, false, true, Dated::Absent,
         QStringLiteral("Folder <dated> tidak dapat dibuat: folder tujuan tidak boleh ditulis") + allPhotosNotCopied(),
         false},
        {"today's folder without write permission", test::WriteFault::NoWritePermission, false, false,
         Dated::ThereClosed,
         QStringLiteral("<dated>/base.mdb tidak dapat ditulis: folder tujuan tidak boleh ditulis"), true},
    };
    QStringList skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QTemporaryDir dest;
        const QString dated = QDir(dest.path()).filePath(today);
        const QString earlier = dated + QStringLiteral("/base.mdb");
        if (c.dated != Dated::Absent) {
            ASSERT_TRUE(QDir(dest.path()).mkdir(today));
            writeRaw(QFile::encodeName(earlier), "an earlier backup of the day");
            ASSERT_TRUE(QFile::setPermissions(dated, c.dated == Dated::ThereClosed ? closed : writable));
        }
        ASSERT_TRUE(QFile::setPermissions(dest.path(), c.destinationClosed ? closed : writable));

        const test::ChildRun run = test::runUnderFault(
            c.fromTheDatabaseCopy ? QStringLiteral("BackupTest.DISABLED_BacksUpUnderAFaultFromTheDatabaseCopy")
                                  : QStringLiteral("BackupTest.DISABLED_BacksUpUnderAFault"),
            {c.kind, folder.path(), dest.path()});
        ASSERT_TRUE(run.ended) << "the backup ended the program\n" << run.output.toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        if (!run.skipped.isEmpty()) {
            skipped << QStringLiteral("%1: %2").arg(QString::fromLatin1(c.fault), run.skipped);
            continue;
        }
        ASSERT_EQ(run.texts.size(), 1) << run.output.toStdString();
        EXPECT_EQ(run.texts[0], QStringLiteral("Backup database gagal.\n")
                                    + QString(c.told).replace(QStringLiteral("<dated>"),
                                                              QDir::toNativeSeparators(dated)));

        // Nothing half-written: the photos that were copied, and the dated
        // folder that was made (empty) or was there (with its earlier copy).
        QStringList expected = c.photosCopied ? photos : QStringList();
        if (c.dated != Dated::Absent || c.photosCopied)
            expected << today;
        if (c.dated != Dated::Absent) {
            expected << today + QStringLiteral("/base.mdb");
            EXPECT_EQ(readAll(earlier), QByteArray("an earlier backup of the day"));
        }
        expected.sort();
        EXPECT_EQ(treeOf(dest.path()), expected);
        EXPECT_EQ(readAll(databasePath()), live);
    }
    EXPECT_EQ(test::firstColumn(dbConnection(), QStringLiteral("SELECT Nama FROM tblanggota")),
              QStringList{QStringLiteral("Ani")});
    if (!skipped.isEmpty())
        GTEST_SKIP() << "not set up on this system: " << skipped.join(QStringLiteral("; ")).toStdString();
}
