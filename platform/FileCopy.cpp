/*
 * Makes copies of files in new files of random names, words errno codes for the operator, clears
 * leftover files out of a folder and locks folders. copyToNewFileRaw opens the source without
 * waiting, refuses anything but a plain file, makes its target through createNewFileRaw, streams
 * it in 64 KiB chunks through writeAllTo, and unlinks its own copy on any failure, so only a whole
 * copy remains. removeLeftovers opens the folder once and hands that descriptor to
 * removeLeftoversAt, which lists names through listFolderAt and looks at and removes each one
 * relative to it. FolderLock holds a flock on a folder descriptor for as long as the object lives.
 */
#include "platform/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumadex {

QString readFailureText(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("file tidak ditemukan");
    case EACCES:
    case EPERM:
        return QStringLiteral("file tidak boleh dibaca");
    default:
        return QStringLiteral("file tidak dapat dibaca");
    }
}

// A quota or file-size limit reads to the operator the same as a full disk.
QString writeFailureText(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("disk tujuan penuh");
    case EROFS: // a write-protected stick or card, a share mounted read-only
        return QStringLiteral("disk tujuan hanya dapat dibaca");
    case EACCES:
    case EPERM:
        return QStringLiteral("folder tujuan tidak boleh ditulis");
    case EINVAL:       // a character FAT has no place for (: ? " * and the like)
    case ENAMETOOLONG: // longer than the file system's names
    case EILSEQ:       // bytes the file system's names cannot hold
        return nameRefusedText();
    default:
        return QStringLiteral("tidak dapat ditulis ke folder tujuan");
    }
}

QString nameRefusedText()
{
    return QStringLiteral("nama file tidak diterima oleh disk tujuan");
}

// Only the permission codes need a look at the disk: any other code is decided by its value alone.
bool isNameRefusal(int code, const QByteArray& target)
{
    switch (code) {
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
        return true;
    case EPERM:
    case EACCES: {
        // The folder has just taken a file; nothing of that name stands
        // there whose rights could refuse it: the name is what is refused.
        struct stat st {};
        // Any other lstat outcome, including a name that exists, counts as no name refusal.
        return ::lstat(target.constData(), &st) != 0 && errno == ENOENT;
    }
    default:
        return false;
    }
}

// Code 0 gets writeFailureText's general sentence; codes it has no sentence for get strerror's
// text.
QString writeFailureReason(int code)
{
    switch (code) {
    case 0:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EACCES:
    case EPERM:
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ: return writeFailureText(code);
    default: return QString::fromLocal8Bit(std::strerror(code));
    }
}

// NotAFile leaves the switch, and so would a step value outside the enum, reaching the plain-file
// sentence below.
QString CopyFailure::text() const
{
    switch (step) {
    case Step::Reading:
        return readFailureText(code);
    case Step::Writing:
        return writeFailureText(code);
    case Step::NameRefused:
        return nameRefusedText();
    case Step::NotAFile:
        break;
    }
    return QStringLiteral("bukan file biasa");
}

// NotAFile carries code 0, so strerror would say nothing about it; it gets fixed words instead.
QString CopyFailure::reason() const
{
    return step == Step::NotAFile ? QStringLiteral("not a regular file") : QString::fromLocal8Bit(std::strerror(code));
}

QByteArray copyToNewFileRaw(const QByteArray& src, const QByteArray& folder, const QByteArray& prefix,
                            const QByteArray& suffix, unsigned mode, bool flush, CopyFailure* failure)
{
    const auto fail = [failure](CopyFailure::Step step, int code) {
        if (failure)
            *failure = {step, code};
        return QByteArray();
    };
    // O_NONBLOCK lets opening a pipe with no writer return at once; the fstat check below then
    // refuses it as no plain file.
    const int from = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0)
        return fail(CopyFailure::Step::Reading, errno);
    struct stat st {};
    if (::fstat(from, &st) != 0) {
        const int code = errno;
        ::close(from);
        return fail(CopyFailure::Step::Reading, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(from);
        return fail(CopyFailure::Step::NotAFile, 0);
    }
    QByteArray copy;
    int code = 0;
    const int to = createNewFileRaw(folder, prefix, suffix, mode, &copy, &code);
    if (to < 0) {
        ::close(from);
        return fail(CopyFailure::Step::Writing, code);
    }
    // Left uninitialised: each write sends only the n bytes read into it.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    int readCode = 0;
    int writeCode = 0;
    for (;;) {
        // read returns 0 at the end of the file, leaving the loop with both codes 0; EINTR reads
        // again.
        const ssize_t n = ::read(from, chunk.data(), std::size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readCode = errno;
        if (n <= 0)
            break;
        if ((writeCode = writeAllTo(to, chunk.constData(), n)) != 0)
            break;
    }
    ::close(from);
    // The flush happens only when the copy succeeded and flush was asked for; its failure counts
    // as a write failure.
    if (readCode == 0 && writeCode == 0 && flush && ::fsync(to) != 0)
        writeCode = errno;
    // A close error counts only when nothing failed before it, and EINTR from close is not taken
    // as a failure.
    if (::close(to) != 0 && writeCode == 0 && errno != EINTR)
        writeCode = errno;
    if (readCode != 0 || writeCode != 0) {
        ::unlink(copy.constData());
        // A read failure is reported ahead of a write failure, since it ended the loop first.
        return readCode != 0 ? fail(CopyFailure::Step::Reading, readCode)
                             : fail(CopyFailure::Step::Writing, writeCode);
    }
    return copy;
}

int createNewFileRaw(const QByteArray& folder, const QByteArray& prefix, const QByteArray& suffix, unsigned mode,
                     QByteArray* path, int* code)
{
    // A name another file took meanwhile is drawn again, a few times.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray name = folder + '/' + prefix + randomNamePart(6).toLatin1() + suffix;
        // O_EXCL makes open fail rather than take a file that exists, so no file is ever written
        // over.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        if (fd >= 0) {
            *path = name;
            return fd;
        }
        // Only a taken name is drawn again; after ten taken names the errno stays EEXIST.
        if (errno != EEXIST)
            break;
    }
    *code = errno;
    return -1;
}

QString copyToNewFile(const QString& src, const QString& folder, const QString& prefix, CopyFailure* failure)
{
    // No suffix, mode 0644 and always flushed.
    const QByteArray copy = copyToNewFileRaw(QFile::encodeName(src), QFile::encodeName(folder),
                                             QFile::encodeName(prefix), QByteArray(), 0644, true, failure);
    return copy.isEmpty() ? QString() : QFile::decodeName(copy);
}

int writeAllTo(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // Each write may take fewer bytes: with 65536 to write and 40000 taken, data moves on
        // 40000 and 25536 remain for the next round.
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is reported as EIO, so the loop cannot turn without end.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        size -= n;
    }
    return 0;
}

bool renameOver(const QString& file, const QString& target, int* code)
{
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (code)
        *code = errno;
    return false;
}

QString randomNamePart(int length)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    part.reserve(length);
    for (int i = 0; i < length; ++i)
        part += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return part;
}

bool isRandomNamePart(QStringView text, int length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The same 62 characters randomNamePart draws from, so every name it makes passes here.
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}

bool listFolderAt(int folderFd, QList<QByteArray>* names, int* code)
{
    names->clear();
    // A descriptor of its own: the listing moves its offset, and closedir closes it.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!listing) {
        const int why = errno;
        if (own >= 0)
            ::close(own);
        if (code)
            *code = why;
        return false;
    }
    for (;;) {
        // Cleared before each readdir, since a null entry means either the end of the folder
        // (errno 0) or a failure.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names->append(QByteArray(entry->d_name));
    }
    const int why = errno;
    ::closedir(listing);
    // On a read failure names keeps the entries read before it, while false is returned.
    if (why != 0) {
        if (code)
            *code = why;
        return false;
    }
    return true;
}

int removeLeftoversAt(int folderFd, const QString& shownPath,
                      const std::function<bool(const QString&)>& isLeftover, const QLoggingCategory& log,
                      const char* what)
{
    QList<QByteArray> names;
    int code = 0;
    // A folder that cannot be listed removes nothing and is not an error to the caller.
    if (!listFolderAt(folderFd, &names, &code)) {
        qCWarning(log) << what << "cannot be looked for in" << shownPath << std::strerror(code);
        return 0;
    }
    int removed = 0;
    for (const QByteArray& name : names) {
        if (!isLeftover(QFile::decodeName(name)))
            continue;
        const QString shown = QDir(shownPath).filePath(QFile::decodeName(name));
        // Looked at where it is removed, the link itself and not what it points to.
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link report itself, so the S_ISREG test below keeps links
        // and what they point to.
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int why = errno;
            if (why != ENOENT) // a name gone meanwhile is gone
                qCWarning(log) << what << "cannot be looked at:" << shown << std::strerror(why);
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            qCInfo(log) << shown << (S_ISLNK(st.st_mode) ? "is a link" : "is no plain file") << "and stays";
            continue;
        }
        // unlinkat on a link would remove only the link, but only plain files reach it.
        if (::unlinkat(folderFd, name.constData(), 0) == 0) {
            ++removed;
        } else {
            const int why = errno;
            if (why != ENOENT)
                qCWarning(log) << what << "cannot be removed:" << shown << std::strerror(why);
        }
    }
    if (removed > 0)
        qCInfo(log) << removed << what << "removed from" << shownPath;
    return removed;
}

int removeLeftovers(const QString& folder, const std::function<bool(const QString&)>& isLeftover,
                    const QLoggingCategory& log, const char* what)
{
    // The folder itself is followed when it is a link: it is the one chosen.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A missing folder is silent; any other open failure is logged, and both return 0.
    if (fd < 0) {
        const int why = errno;
        if (why != ENOENT) // no folder, nothing left in it
            qCWarning(log) << what << "cannot be looked for in" << folder << std::strerror(why);
        return 0;
    }
    const int removed = removeLeftoversAt(fd, folder, isLeftover, log, what);
    ::close(fd);
    return removed;
}

FolderLock::FolderLock(const QString& folder, int operation)
    : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // Without a descriptor held_ stays false and error_ 0, so takenElsewhere says false too.
    if (fd_ < 0)
        return;
    int rc;
    // A wait interrupted by a signal is taken up again; any other failure keeps its errno.
    while ((rc = ::flock(fd_, operation)) != 0 && errno == EINTR) {
    }
    held_ = rc == 0;
    if (!held_)
        error_ = errno;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // lets the lock go
}

// EWOULDBLOCK only comes from a LOCK_NB request meeting a lock held elsewhere.
bool FolderLock::takenElsewhere() const
{
    return error_ == EWOULDBLOCK;
}

} // namespace lumadex
