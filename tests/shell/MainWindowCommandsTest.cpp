// The ribbon's command table, as the main window runs it.

#include "platform/ui/Ribbon.h"
#include "shell/Commands.h"
#include "shell/MainWindow.h"
#include "shell/Restore.h"
#include "tests/shell/MainWindowSupport.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Fixture for running main-window commands. Tests write files through db.folder, script file
// answers in prompts.files, and read back recorded dialog titles and messages from prompts.
class MainWindowCommandsTest : public ::testing::Test {
protected:
    // registerCommand is a free function, so openers outlive any one MainWindow. Clearing before
    // and after each test makes every test start with no opener registered.
    void SetUp() override { clearRegisteredCommands(); }
    void TearDown() override { clearRegisteredCommands(); }

    // Builds a solid-colour JPEG in memory, 24 x 16 unless a size is given. Tests compare stored
    // files byte for byte against these bytes, so the exact encoded bytes matter, not just the
    // decoded picture.
    QByteArray jpeg(const QColor& colour, const QSize& size = QSize(24, 16))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG");
        return bytes;
    }
    // Returns an empty array when the file cannot be opened, so a missing wallpaper reads as empty
    // rather than failing.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    OpenShellDatabase db;
    ScriptedPrompts prompts;
};

} // namespace

// Without a registered opener, each id opens one modal titled with its caption, compared exactly,
// including the trailing space in "Print ". No message box is raised for any of them.
TEST_F(MainWindowCommandsTest, EveryWindowCommandWithoutAnOpenerShowsItsCaption)
{
    MainWindow w;
    const struct { const char* id; const char* caption; } table[] = {
        {"0", "Import File Excel"}, {"1", "Entry Data"}, {"3", "Back Up"}, {"4", "Restore"},
        {"6", "Setting Card"}, {"11", "Print "}, {"12", "Print By Kelas"}, {"13", "Import Foto"},
        {"14", "Custome Print"}, {"15", "Data Siswa"},
    };
    for (const auto& c : table) {
        // A fresh closer for each id, so its titles hold only the dialogs opened by that one
        // command.
        ModalCloser closer;
        w.runCommand(QString::fromLatin1(c.id));
        EXPECT_EQ(closer.titles, QStringList{QString::fromLatin1(c.caption)}) << c.id;
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainWindowCommandsTest, RegisteredOpenerRunsOnceWithTheMainWindowAsOwner)
{
    MainWindow w;
    QVector<QWidget*> owners;
    // Id "1" maps to CmdInputData. The opener replaces the caption dialog, so no modal should
    // appear at all.
    registerCommand(CmdInputData, [&](QWidget* owner) { owners << owner; });
    ModalCloser closer;
    w.runCommand(QStringLiteral("1"));
    ASSERT_EQ(owners.size(), 1);
    EXPECT_EQ(owners[0], &w);
    EXPECT_TRUE(closer.titles.isEmpty());
}

TEST_F(MainWindowCommandsTest, RibbonClickRunsTheCommandOfItsId)
{
    MainWindow w;
    int runs = 0;
    registerCommand(CmdStudentList, [&](QWidget*) { ++runs; });
    // The window is given a real size and the ribbon refreshed so buttons get laid out. An empty
    // rect would make the click below land on nothing.
    w.resize(1200, 700);
    Ribbon* r = w.ribbon;
    r->refresh();
    // "15" is the ribbon id of CmdStudentList. A mouse click at the button's centre must reach
    // runCommand exactly once.
    const int i = r->buttonIndex(QStringLiteral("15"));
    ASSERT_GE(i, 0);
    ASSERT_FALSE(r->buttonRect(i).isEmpty());
    QTest::mouseClick(r, Qt::LeftButton, {}, r->buttonRect(i).center());
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowCommandsTest, IdsWithoutACommandDoNothing)
{
    MainWindow w;
    // Covers gaps in the numbering, ids past the end, a negative id, text, an empty id and
    // trailing junk. None of these opens a dialog or shows a message.
    for (const char* id : {"2", "7", "9", "16", "18", "99", "-1", "abc", "", "1x"}) {
        ModalCloser closer;
        w.runCommand(QString::fromLatin1(id));
        EXPECT_TRUE(closer.titles.isEmpty()) << id;
    }
    EXPECT_TRUE(prompts.messages.empty());
    bool ok = true;
    // commandNumber accepts surrounding spaces (" 17 " gives 17 with ok set) but rejects a
    // fraction such as "1.5".
    EXPECT_EQ(commandNumber(QStringLiteral(" 17 "), &ok), 17);
    EXPECT_TRUE(ok);
    commandNumber(QStringLiteral("1.5"), &ok);
    EXPECT_FALSE(ok);
}

// Id "10" is CmdPrintAll. With no student, the emptiness check comes before the opener: the opener
// stays uncalled, and an exclamation titled "Cetak" appears instead.
TEST_F(MainWindowCommandsTest, PrintAllWithNoStudentSaysDataIsEmpty)
{
    MainWindow w;
    int opened = 0;
    registerCommand(CmdPrintAll, [&](QWidget*) { ++opened; });
    w.runCommand(QStringLiteral("10"));
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text, QStringLiteral("Data masih kosong"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Cetak"));
}

TEST_F(MainWindowCommandsTest, PrintAllWithAStudentOpensThePreview)
{
    // The student is added before the window is built. The first block runs without an opener and
    // sees the "Preview" modal. After registering, the same id calls the opener once with no
    // message.
    db.addStudent(QStringLiteral("1001"));
    MainWindow w;
    {
        ModalCloser closer;
        w.runCommand(QStringLiteral("10"));
        EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Preview")});
    }
    int opened = 0;
    registerCommand(CmdPrintAll, [&](QWidget*) { ++opened; });
    w.runCommand(QStringLiteral("10"));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainWindowCommandsTest, PrintAllReportsADatabaseFailure)
{
    MainWindow w;
    // Dropping tblanggota makes the print-all query fail at run time, after the window was built
    // on a whole database.
    dbConnection().execute(QStringLiteral("drop table tblanggota"));
    w.runCommand(QStringLiteral("10"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    // The program's own words; SQLite's ("no such table") stay in the log.
    EXPECT_EQ(prompts.last()->text, databaseFaultText(DbFault::Other));
}

// Id "17" is the wallpaper command, and wallpaperPath() is images/latar.jpg in db.folder. With no
// file scripted, the one file prompt comes back cancelled, and the stored wallpaper keeps its
// bytes.
TEST_F(MainWindowCommandsTest, WallpaperCancelChangesNothing)
{
    db.folder.write(QStringLiteral("images/latar.jpg"), jpeg(Qt::blue));
    const QByteArray before = read(wallpaperPath());
    MainWindow w;
    w.runCommand(QStringLiteral("17"));
    EXPECT_EQ(prompts.dialogTitles.size(), 1);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(read(wallpaperPath()), before);
}

// A file that is no picture, or a picture cut short (a copy broken off),
// ends the command without a word; the wallpaper stays as it was.
TEST_F(MainWindowCommandsTest, WallpaperThatIsNoPictureOrCutShortKeepsTheOldOne)
{
    db.folder.write(QStringLiteral("images/latar.jpg"), jpeg(Qt::blue));
    const QByteArray before = read(wallpaperPath());
    const QByteArray photo = noisyPictureBytes("jpeg");
    const QByteArray gif = gifBytes();
    // The three cases are plain text, a JPEG cut in half, and a GIF cut in half under a .jpg name.
    // Every one must be refused silently, so the extension alone does not decide.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"fake.jpg", "not a picture at all"},
        {"terpotong.jpg", photo.left(photo.size() / 2)},
        {"terpotong-gif.jpg", gif.left(gif.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("elsewhere/") + QLatin1String(c.name);
        db.folder.write(name, c.bytes);
        // One scripted answer per case, consumed by that case's new window.
        prompts.files.push_back(db.folder.file(name));
        MainWindow w;
        w.runCommand(QStringLiteral("17"));
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(read(wallpaperPath()), before);
    }
}

// A photographer's 45-megapixel photo is a wallpaper like any other: the
// file is stored as chosen, the picture held at most at the screen's size.
TEST_F(MainWindowCommandsTest, ALargePhotoBecomesTheWallpaper)
{
    // The screen size is the bound. Asserting it is narrower than 8256 makes sure the large photo
    // is really shrunk. The stored file stays byte-identical to the chosen one, while the window's
    // picture and loadWallpaper are bounded per side. For example, on a 1920 x 1080 screen, 8256 x
    // 5504 bounded gives 1920 x 1080.
    const QSize screen = wallpaperSize();
    ASSERT_TRUE(screen.isValid());
    ASSERT_LT(screen.width(), 8256);
    const QByteArray chosen = largePhotoBytes();
    db.folder.write(QStringLiteral("pictures/B45.jpg"), chosen);
    prompts.files.push_back(db.folder.file(QStringLiteral("pictures/B45.jpg")));
    MainWindow w;
    w.runCommand(QStringLiteral("17"));
    EXPECT_EQ(read(wallpaperPath()), chosen);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Pelmora"));
    EXPECT_EQ(w.client->picture().size(), QSize(8256, 5504).boundedTo(screen));
    EXPECT_EQ(loadWallpaper().size(), QSize(8256, 5504).boundedTo(screen));
    // At the next start it is held so from the start.
    MainWindow next;
    // A second window, built after the copy, must load the stored file already bounded, without
    // running the command.
    EXPECT_EQ(next.client->picture().size(), QSize(8256, 5504).boundedTo(screen));
}

// A JPEG coded arithmetically (cjpeg -arithmetic), whose white 4000 x 3000
// picture takes 211 bytes, is a wallpaper like any other.
TEST_F(MainWindowCommandsTest, AnArithmeticallyCodedJpegBecomesTheWallpaper)
{
    const QSize screen = wallpaperSize();
    ASSERT_TRUE(screen.isValid());
    QFile white(QStringLiteral(LUMADEX_TEST_DATA "/pictures/white-4000x3000-arithmetic.jpg"));
    ASSERT_TRUE(white.open(QIODevice::ReadOnly));
    const QByteArray chosen = white.readAll();
    // The size check confirms the fixture really is the 211-byte arithmetic file. The centre pixel
    // being white shows the picture was decoded, not just sized.
    ASSERT_EQ(chosen.size(), 211);
    db.folder.write(QStringLiteral("pictures/putih.jpg"), chosen);
    prompts.files.push_back(db.folder.file(QStringLiteral("pictures/putih.jpg")));
    MainWindow w;
    w.runCommand(QStringLiteral("17"));
    EXPECT_EQ(read(wallpaperPath()), chosen);
    EXPECT_EQ(w.client->picture().size(), QSize(4000, 3000).boundedTo(screen));
    const QImage loaded = loadWallpaper();
    ASSERT_EQ(loaded.size(), QSize(4000, 3000).boundedTo(screen));
    EXPECT_EQ(loaded.pixel(loaded.width() / 2, loaded.height() / 2), qRgb(255, 255, 255));
}

// The screen's size is the most a wallpaper is held at; a smaller one is
// held as it is, not enlarged.
TEST_F(MainWindowCommandsTest, TheWallpaperIsHeldAtMostAtTheScreensSize)
{
    const QSize screen = wallpaperSize();
    ASSERT_TRUE(screen.isValid());
    // Keeping the screen below 3000 x 2400 makes the first size shrink on both sides. On a 1920 x
    // 1080 screen: 3000 x 2400 gives 1920 x 1080, 200 x 3000 gives 200 x 1080, and 30 x 20 stays
    // 30 x 20.
    ASSERT_LT(screen.width(), 3000);
    ASSERT_LT(screen.height(), 2400);
    for (const QSize size : {QSize(3000, 2400), QSize(200, 3000), QSize(30, 20)}) {
        // Writing latar.jpg directly tests loadWallpaper alone, without the wallpaper command.
        db.folder.write(QStringLiteral("images/latar.jpg"), jpeg(Qt::green, size));
        EXPECT_EQ(loadWallpaper().size(), size.boundedTo(screen)) << size.width();
    }
}

TEST_F(MainWindowCommandsTest, WallpaperIsCopiedAndTheOperatorToldToRestart)
{
    const QByteArray chosen = jpeg(Qt::green, QSize(30, 20));
    // The name has a space and an upper-case extension, and no images folder exists yet, so the
    // command must create it. The restart message is shown, yet the live client picture already
    // shows the new 30 x 20 picture.
    db.folder.write(QStringLiteral("pictures/new one.JPG"), chosen);
    prompts.files.push_back(db.folder.file(QStringLiteral("pictures/new one.JPG")));
    MainWindow w; // no wallpaper yet, nor an images folder
    ASSERT_TRUE(w.client->picture().isNull());
    w.runCommand(QStringLiteral("17"));
    EXPECT_EQ(read(wallpaperPath()), chosen);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->text,
              QStringLiteral("silakan tutup aplikasi, kemudian buka lagi aplikasi untuk melihat perubahan"));
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Information);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Pelmora"));
    EXPECT_EQ(w.client->picture().size(), QSize(30, 20));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(imagesFolder()).entryList(QDir::Files), QStringList{QStringLiteral("latar.jpg")});
}

TEST_F(MainWindowCommandsTest, ChoosingTheWallpaperItselfKeepsIt)
{
    db.folder.write(QStringLiteral("images/latar.jpg"), jpeg(Qt::red));
    const QByteArray before = read(wallpaperPath());
    // The chosen file is the wallpaper itself. Copying it onto itself must leave its bytes
    // unchanged and still end with the usual "Pelmora" message.
    prompts.files.push_back(wallpaperPath());
    MainWindow w;
    w.runCommand(QStringLiteral("17"));
    EXPECT_EQ(read(wallpaperPath()), before);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->title, QStringLiteral("Pelmora"));
}

TEST_F(MainWindowCommandsTest, WallpaperThatCannotBeWrittenIsReportedWithItsPath)
{
    // images is a file, so the wallpaper cannot be written below it.
    db.folder.write(QStringLiteral("images"), "a file where the folder should be");
    db.folder.write(QStringLiteral("pictures/p.jpg"), jpeg(Qt::yellow));
    prompts.files.push_back(db.folder.file(QStringLiteral("pictures/p.jpg")));
    MainWindow w;
    w.runCommand(QStringLiteral("17"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
    EXPECT_TRUE(prompts.last()->text.contains(QDir::toNativeSeparators(wallpaperPath())))
        << prompts.last()->text.toStdString();
    EXPECT_EQ(read(db.folder.file(QStringLiteral("images"))), "a file where the folder should be");
}

// A database whose schema did not read: every command that needs its tables
// refuses with the program's words for damage and opens nothing; Restore,
// About and Wallpaper still open, and after a restore everything works.
TEST_F(MainWindowCommandsTest, ADamagedSchemaLeavesOnlyRestoreAboutAndWallpaper)
{
    // The backup is taken while the file is whole, and the connection is closed so the file can be
    // rewritten on disk.
    addWideTables(dbConnection(), 8);
    const QString backup = db.folder.file(QStringLiteral("backup.mdb"));
    dbConnection().backupTo(backup);
    closeDbConnection();
    // Find a page whose damage keeps the schema from being read.
    QByteArray whole = read(databasePath());
    bool damaged = false;
    // Starting from the second 1024-byte unit, each try zeros 64 bytes at offset 100 within it, in
    // a fresh copy of the whole file. For p = 2 that is bytes 1124 to 1187. The file is reopened
    // keeping damage, and the loop stops at the first try where damageAtOpen has a value.
    for (int p = 2; p <= whole.size() / 1024 && !damaged; ++p) {
        QByteArray bytes = whole;
        bytes.replace((p - 1) * 1024 + 100, 64, QByteArray(64, '\0'));
        QFile f(databasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        setDbConnection(Connection::openKeepingDamaged(databasePath(), databasePassword()));
        damaged = dbConnection().damageAtOpen().has_value();
        // Closed before the next try, so the file can be truncated and written again.
        if (!damaged)
            closeDbConnection();
    }
    ASSERT_TRUE(damaged);

    MainWindow w;
    int opened = 0;
    // Every listed id gets the same counting opener. A refused command therefore shows as opened
    // staying 0, while Restore shows as 1.
    for (int id : {CmdImportExcel, CmdInputData, CmdBackup, CmdRestore, CmdReset, CmdSetting, CmdAbout, CmdPrintAll,
                   CmdPrintByKey, CmdPrintByFilter, CmdImportPhoto, CmdPrintCustom, CmdStudentList})
        registerCommand(id, [&opened](QWidget*) { ++opened; });
    const struct {
        int id;
        bool refused;
    } cases[] = {
        {CmdImportExcel, true},   {CmdInputData, true},     {CmdBackup, true},      {CmdReset, true},
        {CmdSetting, true},       {CmdPrintAll, true},      {CmdPrintByKey, true},  {CmdPrintByFilter, true},
        {CmdImportPhoto, true},   {CmdPrintCustom, true},   {CmdStudentList, true}, {CmdRestore, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // commandNeedsTables must agree with what running the id actually does. Messages and the
        // count are reset so each case is judged alone.
        EXPECT_EQ(commandNeedsTables(c.id), c.refused);
        prompts.messages.clear();
        opened = 0;
        w.runCommand(QString::number(c.id));
        if (c.refused) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.last()->text, QStringLiteral("File database rusak atau tidak utuh."));
            EXPECT_EQ(prompts.last()->icon, MsgIcon::Critical);
            EXPECT_EQ(opened, 0);
        } else {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(opened, 1);
        }
    }
    // About and Wallpaper are checked only through commandNeedsTables here, not run.
    EXPECT_FALSE(commandNeedsTables(CmdAbout));
    EXPECT_FALSE(commandNeedsTables(CmdWallpaper));

    // Once a restore has put a whole file in its place, the commands work again.
    ASSERT_EQ(restoreDatabaseFrom(backup).outcome, RestoreOutcome::Restored);
    prompts.messages.clear();
    opened = 0;
    w.runCommand(QString::number(CmdStudentList));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(opened, 1);
}
