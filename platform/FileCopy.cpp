#include "platform/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumadex {

QString copyToNewFile(const QString& src, const QString& folder, const QString& prefix, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    // QTemporaryFile creates the file exclusively: its name was no file's.
    QTemporaryFile out(QDir(folder).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!out.open())
        return fail(out.errorString());
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            return fail(in.errorString());
        if (n == 0)
            break;
        if (out.write(chunk.constData(), n) != n)
            return fail(out.errorString());
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return fail(out.errorString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                       | QFileDevice::ReadOther);
    out.setAutoRemove(false);
    return out.fileName();
}

int writeAllTo(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        size -= n;
    }
    return 0;
}

bool renameOver(const QString& file, const QString& target, QString* error)
{
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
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
    if (fd_ < 0)
        return;
    int rc;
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

bool FolderLock::takenElsewhere() const
{
    return error_ == EWOULDBLOCK;
}

} // namespace lumadex
