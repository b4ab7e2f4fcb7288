// Finding files by name without regard to letter case.

#include "platform/FileLookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumadex;

namespace {

// Creates a file holding one byte. A failed ASSERT returns from this helper only, and the file is
// closed when the QFile goes out of scope.
void touch(const QDir& dir, const QString& name)
{
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// An exact name is preferred, so 7-b.png and 7-B.png each find themselves, and 12-A.jpg falls back
// to 12-A.JPG. For 7-B.PNG neither file is exact, and 7-B.png comes first because 'B' sorts before
// 'b'.
TEST(FileLookup, ExactNameFirstThenAnyLetterCase)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    touch(dir, QStringLiteral("12-A.JPG"));
    touch(dir, QStringLiteral("7-b.png"));
    touch(dir, QStringLiteral("7-B.png"));

    EXPECT_EQ(findFileIgnoringCase(tmp.path(), QStringLiteral("12-A.jpg")), dir.filePath(QStringLiteral("12-A.JPG")));
    EXPECT_EQ(findFileIgnoringCase(tmp.path(), QStringLiteral("7-B.png")), dir.filePath(QStringLiteral("7-B.png")));
    EXPECT_EQ(findFileIgnoringCase(tmp.path(), QStringLiteral("7-b.png")), dir.filePath(QStringLiteral("7-b.png")));
    // Of two case variants, the first in name order.
    EXPECT_EQ(findFileIgnoringCase(tmp.path(), QStringLiteral("7-B.PNG")), dir.filePath(QStringLiteral("7-B.png")));
    // A different extension, an empty name and a folder that does not exist each give an empty
    // path.
    EXPECT_TRUE(findFileIgnoringCase(tmp.path(), QStringLiteral("12-A.png")).isEmpty());
    EXPECT_TRUE(findFileIgnoringCase(tmp.path(), QString()).isEmpty());
    EXPECT_TRUE(findFileIgnoringCase(dir.filePath(QStringLiteral("missing")), QStringLiteral("a.jpg")).isEmpty());
    // A folder is no file.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("sub.jpg")));
    // Only regular files count: the folder sub.jpg matches SUB.jpg by name but is never returned.
    EXPECT_TRUE(findFileIgnoringCase(tmp.path(), QStringLiteral("SUB.jpg")).isEmpty());

    // Every case variant is returned, in an order the test does not rely on, so the list is sorted
    // before comparing.
    QStringList all = filesNamedIgnoringCase(tmp.path(), QStringLiteral("7-b.PNG"));
    all.sort();
    EXPECT_EQ(all, (QStringList{dir.filePath(QStringLiteral("7-B.png")), dir.filePath(QStringLiteral("7-b.png"))}));
    EXPECT_TRUE(filesNamedIgnoringCase(tmp.path(), QStringLiteral("sub.jpg")).isEmpty());
}

// Each lookup sees the folder as it is right then. A removal and an addition made just after one
// lookup show in the next, and one folder's files never answer for another.
TEST(FileLookup, ChangesRightAfterALookupAreSeen)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    touch(dir, QStringLiteral("a.JPG"));
    EXPECT_FALSE(findFileIgnoringCase(tmp.path(), QStringLiteral("a.jpg")).isEmpty());
    // Within the same moment: a file removed, another added.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("a.JPG"))));
    touch(dir, QStringLiteral("B.Jpg"));
    EXPECT_TRUE(findFileIgnoringCase(tmp.path(), QStringLiteral("a.jpg")).isEmpty());
    EXPECT_EQ(findFileIgnoringCase(tmp.path(), QStringLiteral("b.jpg")), dir.filePath(QStringLiteral("B.Jpg")));
    // Another folder is indexed on its own.
    QTemporaryDir other;
    touch(QDir(other.path()), QStringLiteral("C.PNG"));
    EXPECT_EQ(findFileIgnoringCase(other.path(), QStringLiteral("c.png")), QDir(other.path()).filePath(QStringLiteral("C.PNG")));
    EXPECT_TRUE(findFileIgnoringCase(tmp.path(), QStringLiteral("c.png")).isEmpty());
}

TEST(FileLookup, ASnapshotAnswersFromItsOneListing)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    touch(dir, QStringLiteral("12-A.JPG"));
    touch(dir, QStringLiteral("7-b.png"));
    touch(dir, QStringLiteral("7-B.png"));
    // The folder is listed once here. later.jpg is created afterwards and is never found, while
    // lookups keep the exact-then-any-case rule.
    const FolderSnapshot snap(tmp.path());
    touch(dir, QStringLiteral("later.jpg")); // not in the listing
    EXPECT_EQ(snap.find(QStringLiteral("12-A.jpg")), dir.filePath(QStringLiteral("12-A.JPG")));
    EXPECT_EQ(snap.find(QStringLiteral("7-b.png")), dir.filePath(QStringLiteral("7-b.png")));
    EXPECT_EQ(snap.find(QStringLiteral("7-B.PNG")), dir.filePath(QStringLiteral("7-B.png")));
    EXPECT_TRUE(snap.find(QStringLiteral("later.jpg")).isEmpty());
    EXPECT_TRUE(snap.find(QString()).isEmpty());
}
