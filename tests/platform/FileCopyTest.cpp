#include "platform/FileCopy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumadex;

namespace {

// What a failed copy tells the operator, for each errno the system gives.
TEST(FileCopy, FailuresInTheOperatorsWords)
{
    using Step = CopyFailure::Step;
    const struct {
        Step step;
        int code;
        const char* text;
    } cases[] = {
        {Step::Writing, ENOSPC, "disk tujuan penuh"},
        {Step::Writing, EDQUOT, "disk tujuan penuh"},
        {Step::Writing, EFBIG, "disk tujuan penuh"},
        {Step::Writing, EROFS, "disk tujuan hanya dapat dibaca"},
        {Step::Writing, EACCES, "folder tujuan tidak boleh ditulis"},
        {Step::Writing, EPERM, "folder tujuan tidak boleh ditulis"},
        {Step::Writing, EIO, "tidak dapat ditulis ke folder tujuan"},
        {Step::Writing, EINVAL, "nama file tidak diterima oleh disk tujuan"},
        {Step::Writing, ENAMETOOLONG, "nama file tidak diterima oleh disk tujuan"},
        {Step::Writing, EILSEQ, "nama file tidak diterima oleh disk tujuan"},
        {Step::NameRefused, EPERM, "nama file tidak diterima oleh disk tujuan"},
        {Step::Reading, ENOENT, "file tidak ditemukan"},
        {Step::Reading, EACCES, "file tidak boleh dibaca"},
        {Step::Reading, EIO, "file tidak dapat dibaca"},
        {Step::NotAFile, 0, "bukan file biasa"},
    };
    for (const auto& c : cases) {
        const CopyFailure f{c.step, c.code};
        EXPECT_EQ(f.text(), QString::fromUtf8(c.text)) << c.code;
        EXPECT_FALSE(f.reason().isEmpty());
    }
    // The log keeps the system's own reason.
    EXPECT_EQ((CopyFailure{Step::Writing, ENOSPC}.reason()), QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

// A name a file could not take in a folder that has just taken the file is
// refused for that name, unless a file of that name stands there whose
// rights refuse it; every writer tells such a name in the same words.
TEST(FileCopy, ANameTheDestinationRefusesIsToldAsSuch)
{
    QTemporaryDir dir;
    const QByteArray absent = QFile::encodeName(dir.filePath(QStringLiteral("a:b.jpg")));
    const QByteArray there = QFile::encodeName(dir.filePath(QStringLiteral("there.jpg")));
    QFile f(QFile::decodeName(there));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const struct {
        int code;
        const QByteArray& target;
        bool name;
    } cases[] = {
        {EINVAL, absent, true},  {ENAMETOOLONG, absent, true}, {EILSEQ, absent, true},
        {EPERM, absent, true},   {EACCES, absent, true},       {EPERM, there, false},
        {EACCES, there, false},  {EROFS, absent, false},       {ENOSPC, absent, false},
        {EIO, absent, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNameRefusal(c.code, c.target), c.name) << std::strerror(c.code) << " " << c.target.constData();
    EXPECT_EQ(writeFailureReason(EINVAL), QStringLiteral("nama file tidak diterima oleh disk tujuan"));
    EXPECT_EQ(writeFailureReason(ENAMETOOLONG), QStringLiteral("nama file tidak diterima oleh disk tujuan"));
    EXPECT_EQ(writeFailureReason(EIO), QString::fromLocal8Bit(std::strerror(EIO)));
}

// A file of any bytes in its name is copied whole into a new file of our
// naming; what is no plain file, or not there, is refused and leaves nothing.
TEST(FileCopy, RawNamesAreCopiedAndRefusalsLeaveNothing)
{
    QTemporaryDir from, to;
    const QByteArray src = QFile::encodeName(from.path()) + "/S6\xff.jpg";
    {
        const int fd = ::open(src.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "photo", 5), 5);
        ::close(fd);
    }
    const QByteArray folder = QFile::encodeName(to.path());
    CopyFailure failure;
    const QByteArray copy = copyToNewFileRaw(src, folder, ".x-", ".part", 0644, true, &failure);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(folder + "/.x-") && copy.endsWith(".part")) << copy.constData();
    QFile f(QFile::decodeName(copy));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("photo"));
    ASSERT_TRUE(QFile::remove(f.fileName()));

    const QByteArray pipe = QFile::encodeName(from.path()) + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    EXPECT_TRUE(copyToNewFileRaw(pipe, folder, ".x-", ".part", 0644, false, &failure).isEmpty());
    EXPECT_EQ(failure.step, CopyFailure::Step::NotAFile);
    EXPECT_TRUE(copyToNewFileRaw(src + "gone", folder, ".x-", ".part", 0644, false, &failure).isEmpty());
    EXPECT_EQ(failure.step, CopyFailure::Step::Reading);
    EXPECT_EQ(failure.code, ENOENT);
    EXPECT_TRUE(QDir(to.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
