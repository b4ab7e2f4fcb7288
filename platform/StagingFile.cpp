#include "platform/StagingFile.h"

#include "platform/FileCopy.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace lumadex {

namespace {
constexpr int kRandomLength = 6;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

const OwnFilePattern kStagingFilePattern{QLatin1String(".lumadex-"), QLatin1String(".part")};

bool OwnFilePattern::matches(QStringView fileName) const
{
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix))
        return false;
    return isRandomNamePart(fileName.mid(prefix.size(), fileName.size() - prefix.size() - suffix.size()),
                            kRandomLength);
}

QByteArray OwnFilePattern::newName() const
{
    return QByteArray(prefix.data(), prefix.size()) + randomNamePart(kRandomLength).toLatin1()
        + QByteArray(suffix.data(), suffix.size());
}

void lockOwnFile(int fd)
{
    // A file system without locks (some network shares) keeps the file
    // unlocked: no removal there can take it either, as none can lock it.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
    }
}

int createLockedFile(const QByteArray& folder, const OwnFilePattern& pattern, int flags, unsigned mode,
                     QByteArray* path, int* code)
{
    int why = EEXIST;
    // A name another file took meanwhile is drawn again, a few times.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray name = folder + '/' + pattern.newName();
        const int fd = ::open(name.constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
        if (fd < 0) {
            why = errno;
            if (why == EEXIST)
                continue;
            break;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        const int lockCode = locked != 0 ? errno : 0;
        // A removal that took the new file for a leftover before it was
        // locked holds it, or has removed its name: another is made.
        struct stat mine {}, named {};
        const bool ours = lockCode != EWOULDBLOCK && ::fstat(fd, &mine) == 0
            && ::lstat(name.constData(), &named) == 0 && sameFile(mine, named);
        if (ours) {
            *path = name;
            return fd;
        }
        ::close(fd);
        why = EEXIST;
    }
    *code = why;
    return -1;
}

int namelessFile(const QByteArray& folder, const OwnFilePattern& fallback, int* code)
{
#ifdef O_TMPFILE
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *code = errno;
        return -1;
    }
#endif
    QByteArray name;
    const int named = createLockedFile(folder, fallback, O_RDWR, 0600, &name, code);
    if (named >= 0 && ::unlink(name.constData()) != 0) {
        *code = errno;
        ::close(named); // lets the lock go: the next removal takes it
        return -1;
    }
    return named;
}

int removeUnlockedFiles(const QByteArray& folder, const OwnFilePattern& pattern, const QLoggingCategory& log,
                        const char* what)
{
    const QString shown = QFile::decodeName(folder);
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        const int why = errno;
        if (why != ENOENT) // no folder, nothing left in it
            qCWarning(log) << what << "cannot be looked for in" << shown << std::strerror(why);
        return 0;
    }
    // The files taken stay locked until they are removed: a program that
    // made one meanwhile cannot lock it, sees it is not its own and makes
    // another.
    std::vector<int> taken;
    const auto unlocked = [&](const QString& name) {
        if (!pattern.matches(name))
            return false;
        const int fd = ::openat(folderFd, QFile::encodeName(name).constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false; // a link, or gone
        int locked;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int why = errno;
            if (why != EWOULDBLOCK)
                qCInfo(log) << QFile::decodeName(folder + '/' + QFile::encodeName(name))
                            << "cannot be locked and stays:" << std::strerror(why);
            ::close(fd);
            return false;
        }
        taken.push_back(fd);
        return true;
    };
    const int removed = removeLeftoversAt(folderFd, shown, unlocked, log, what);
    for (const int fd : taken)
        ::close(fd);
    ::close(folderFd);
    return removed;
}

} // namespace lumadex
