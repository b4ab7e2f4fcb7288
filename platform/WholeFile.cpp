#include "platform/WholeFile.h"

#include "platform/FileCopy.h"
#include "platform/Logging.h"
#include "platform/StagingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumadex {

namespace {
// What is held before it is written out: the PDF writer hands over many
// small pieces.
constexpr qsizetype kHeldBytes = 1 << 20;
} // namespace

QByteArray WholeFileWriter::stagingName() const
{
    return folder_ + '/' + kStagingFilePattern.newName();
}

WholeFileWriter::~WholeFileWriter()
{
    if (!committed_)
        discard();
}

bool WholeFileWriter::fail(int code, const char* step)
{
    if (!failed_) {
        failed_ = true;
        code_ = code;
        step_ = step;
    }
    return false;
}

bool WholeFileWriter::begin(const QString& path)
{
    path_ = path;
    if (path.isEmpty()) {
        because_ = QStringLiteral("nama file kosong");
        return fail(0, "no name");
    }
    QFileInfo info(path);
    if (info.isDir()) {
        because_ = QStringLiteral("sudah ada folder dengan nama itu");
        return fail(0, "a folder of that name");
    }
    // Written through a link into the file it points to.
    if (info.isSymLink())
        info = QFileInfo(info.exists() ? info.canonicalFilePath() : info.symLinkTarget());
    target_ = QFile::encodeName(info.absoluteFilePath());
    folder_ = QFile::encodeName(info.absolutePath());
    name_ = QFile::encodeName(info.fileName());

    // What a program killed while it wrote into this folder left.
    removeUnlockedFiles(folder_, kStagingFilePattern, lcFiles(), "unfinished files");

    int fd = -1;
#ifdef O_TMPFILE
    // Such a file is named through /proc at the end: without it, none.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(folder_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        const int tmpCode = fd < 0 ? errno : 0;
        if (fd < 0 && tmpCode != EOPNOTSUPP && tmpCode != EISDIR && tmpCode != EINVAL)
            return fail(tmpCode, "cannot be made");
        // Locked before it takes a name of its own in commit().
        if (fd >= 0)
            lockOwnFile(fd);
    }
#endif
    if (fd < 0) {
        // A file system without files without names (FAT on a stick): one
        // of a name of its own, locked while it is written.
        int code = 0;
        fd = createLockedFile(folder_, kStagingFilePattern, O_WRONLY, 0666, &staging_, &code);
        if (fd < 0) {
            staging_.clear();
            return fail(code, "cannot be made");
        }
    }
    fd_ = fd;
    owned_ = true;
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool WholeFileWriter::beginOn(int fd)
{
    fd_ = fd;
    owned_ = false;
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QByteArray WholeFileWriter::pathForWriting() const
{
    if (fd_ < 0 || !owned_)
        return QByteArray();
    return staging_.isEmpty() ? "/proc/self/fd/" + QByteArray::number(fd_) : staging_;
}

void WholeFileWriter::refuse(int code)
{
    fail(code, "cannot be written");
}

qint64 WholeFileWriter::readData(char*, qint64)
{
    return -1;
}

qint64 WholeFileWriter::writeData(const char* data, qint64 size)
{
    if (failed_ || fd_ < 0)
        return -1;
    taken_ += size;
    // A piece as large as what is held goes out as it is.
    if (held_.isEmpty() && size >= kHeldBytes) {
        if (const int code = writeAllTo(fd_, data, size); code != 0) {
            fail(code, "cannot be written");
            return -1;
        }
        return size;
    }
    held_.append(data, size);
    if (held_.size() >= kHeldBytes && !writeHeld())
        return -1;
    return size;
}

bool WholeFileWriter::writeHeld()
{
    if (held_.isEmpty())
        return true;
    if (const int code = writeAllTo(fd_, held_.constData(), held_.size()); code != 0)
        return fail(code, "cannot be written");
    held_.clear();
    return true;
}

void WholeFileWriter::closeFile()
{
    if (fd_ >= 0 && owned_)
        ::close(fd_);
    fd_ = -1;
}

bool WholeFileWriter::commit()
{
    if (failed_ || fd_ < 0 || !writeHeld()) {
        discard();
        return false;
    }
    if (!owned_) {
        fd_ = -1;
        committed_ = true;
        close();
        return true;
    }
    // A file written over keeps who may read and write it: given at the
    // end, so that a writer of its own may open the file until then.
    struct stat existing {};
    if (::stat(target_.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd_, existing.st_mode & 07777); // at worst the new file keeps the usual permissions
    if (::fdatasync(fd_) != 0) {
        const int code = errno;
        discard();
        return fail(code, "cannot be put on the disk");
    }
    if (staging_.isEmpty()) {
        // The file without a name takes one of its own first: a name taken
        // directly would not replace an existing file.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        int code = EEXIST;
        for (int attempt = 0; attempt < 10 && code == EEXIST; ++attempt) {
            staging_ = stagingName();
            code = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, staging_.constData(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
        }
        if (code != 0) {
            staging_.clear();
            discard();
            return fail(code, "cannot be named");
        }
    }
    const int closed = ::close(fd_);
    const int closeCode = closed != 0 ? errno : 0;
    fd_ = -1;
    if (closed != 0 && closeCode != EINTR) {
        discard();
        return fail(closeCode, "cannot be written");
    }
    if (std::rename(staging_.constData(), target_.constData()) != 0) {
        const int code = errno;
        // The folder has just taken the file: a refusal of its rights there
        // is the name's.
        nameRefused_ = isNameRefusal(code, target_);
        discard();
        return fail(code, "cannot take its name");
    }
    staging_.clear();
    committed_ = true;
    close();
    return true;
}

void WholeFileWriter::discard()
{
    closeFile();
    if (!staging_.isEmpty()) {
        ::unlink(staging_.constData());
        staging_.clear();
    }
    held_.clear();
    if (isOpen())
        close();
}

QString WholeFileWriter::systemReason() const
{
    if (!because_.isEmpty())
        return because_;
    return QStringLiteral("%1: %2").arg(QLatin1String(step_), QString::fromLocal8Bit(std::strerror(code_)));
}

QString WholeFileWriter::failureText() const
{
    return QStringLiteral("%1 tidak dapat ditulis: %2")
        .arg(QDir::toNativeSeparators(path_), !because_.isEmpty() ? because_
                                                  : nameRefused_      ? nameRefusedText()
                                                                      : writeFailureReason(code_));
}

} // namespace lumadex
