/*
 * Checks the reset command, which asks for confirmation and, on yes, deletes every row of
 * tblanggota and the plain files directly inside the photos and photo folders. The fixture seeds
 * three students, one class row, and files both at the top of those folders and in their
 * subfolders, plus one file under images. Prompts take their answers from a queued list and record
 * every message shown. Each test queues an answer, runs the reset, then checks the recorded
 * messages and what is left in the database and on disk. A reset with no queued answer still goes
 * ahead, as the later tests show.
 */
#include "shell/EmptyFolder.h"
#include "shell/Reset.h"

#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumadex;

namespace {

// Adds the seeded students, class row and files on top of the shared database fixture.
class ResetTest : public test::ShellDatabaseTest {
protected:
    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        // The NIS values include a slash and single quotes, and are bound as parameters; the reset
        // must still remove all three rows.
        for (const char* nis : {"1", "2/a", "x' OR '1'='1"})
            dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, status) VALUES (?, '0')"),
                                   {QString::fromLatin1(nis)});
        // One class row, which a confirmed reset must leave in place.
        dbConnection().execute(QStringLiteral("INSERT INTO t_kelas (kelas) VALUES ('X IPA')"));
        // Top-level files, including the hidden dot file, are expected to go; files in the sub
        // folders and under images must stay.
        for (const char* f : {"photos/1.jpg", "photos/2-a.png", "photos/.hidden", "photos/sub/keep.jpg",
                              "photo/old.jpg", "photo/sub/keep.txt", "images/logo.gif"})
            folder.write(QString::fromLatin1(f), "x");
    }

    // Number of rows now in tblanggota.
    int students() { return dbConnection().scalar(QStringLiteral("SELECT count(*) FROM tblanggota")).toInt(); }
    // Resolves rel against the test folder and reports whether anything exists there.
    bool exists(const char* rel) const { return QFileInfo::exists(folder.file(QString::fromLatin1(rel))); }
};

TEST_F(ResetTest, AnsweredNoChangesNothing)
{
    // With a No answer only the confirmation prompt appears, and nothing after it.
    prompts.answers = {MsgResult::No};
    runReset(nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Semua Record Akan dihapus?"));
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("hapus"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(prompts.messages[0].buttons, MsgButtons::YesNo);
    // All three seeded students remain after declining.
    EXPECT_EQ(students(), 3);
    EXPECT_TRUE(exists("photos/1.jpg"));
    EXPECT_TRUE(exists("photo/old.jpg"));
}

TEST_F(ResetTest, AnsweredYesEmptiesStudentsAndPhotoFolders)
{
    prompts.answers = {MsgResult::Yes};
    runReset(nullptr);
    // Two messages: the confirmation prompt first, then the success notice.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("Semua Record Telah berhasil dihapus"));
    EXPECT_EQ(prompts.messages[1].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages[1].title, QStringLiteral("Hapus"));
    EXPECT_EQ(students(), 0);
    // Only the student table is emptied; the class row survives.
    EXPECT_EQ(dbConnection().scalar(QStringLiteral("SELECT count(*) FROM t_kelas")).toInt(), 1);
    // The hidden file is deleted as well, so dot files are not skipped.
    for (const char* gone : {"photos/1.jpg", "photos/2-a.png", "photos/.hidden", "photo/old.jpg"})
        EXPECT_FALSE(exists(gone)) << gone;
    // Subfolder contents, other folders and the live database file are kept.
    for (const char* kept : {"photos/sub/keep.jpg", "photo/sub/keep.txt", "images/logo.gif", "database/base.mdb"})
        EXPECT_TRUE(exists(kept)) << kept;
}

TEST_F(ResetTest, MissingFoldersAreNoFailure)
{
    // Both photo folders are gone before the reset, yet it still reports success and empties the
    // table.
    QDir(folder.file(QStringLiteral("photos"))).removeRecursively();
    QDir(folder.file(QStringLiteral("photo"))).removeRecursively();
    runReset(nullptr);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("Semua Record Telah berhasil dihapus"));
    EXPECT_EQ(students(), 0);
}

TEST_F(ResetTest, RefusedDeleteIsReportedAndPhotosStay)
{
    // A trigger that aborts every delete on tblanggota makes the delete fail. The reset then shows
    // a Critical message and leaves the photos, so files are only removed after the rows are gone.
    dbConnection().execute(
        QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON tblanggota BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    runReset(nullptr);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].icon, MsgIcon::Critical);
    EXPECT_EQ(prompts.messages[1].title, QStringLiteral("Hapus"));
    EXPECT_NE(prompts.messages[1].text, QStringLiteral("Semua Record Telah berhasil dihapus"));
    EXPECT_EQ(students(), 3);
    EXPECT_TRUE(exists("photos/1.jpg"));
}

TEST_F(ResetTest, EmptyFolderResults)
{
    // A missing folder and an empty path both report false.
    EXPECT_FALSE(emptyFolder(folder.file(QStringLiteral("no-such-folder"))));
    EXPECT_FALSE(emptyFolder(QString()));
    // A read-only file goes too.
    const QString ro = folder.file(QStringLiteral("photos/ro.jpg"));
    folder.write(QStringLiteral("photos/ro.jpg"), "x");
    // Only the owner may read the file, yet emptyFolder still deletes it.
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    EXPECT_TRUE(emptyFolder(folder.file(QStringLiteral("photos"))));
    EXPECT_FALSE(QFileInfo::exists(ro));
    // Files in subfolders are not touched.
    EXPECT_TRUE(exists("photos/sub/keep.jpg"));
    // An already empty folder counts as emptied.
    EXPECT_TRUE(emptyFolder(folder.file(QStringLiteral("photos"))));
}

} // namespace
