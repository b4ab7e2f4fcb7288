#include "platform/FileLookup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace lumadex {

namespace {

// A folder's file names by their case-folded form. A listing made while the
// folder's modification time was still recent may have missed a change made
// in the same tick of the file system's clock, so it is trusted only once the
// folder has been quiet for a while before the listing was made.
struct FolderIndex {
    QString folder;
    QDateTime modified;
    QDateTime listedAt;
    QHash<QString, QString> byFoldedName;
};

constexpr qint64 kQuietMs = 2000;

QMutex& indexMutex()
{
    static QMutex m;
    return m;
}

FolderIndex& folderIndex()
{
    static FolderIndex index;
    return index;
}

QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Each case-folded name with the first of the names (in their order) that
// folds to it.
QHash<QString, QString> firstByFoldedName(const QStringList& names)
{
    QHash<QString, QString> byFolded;
    for (const QString& name : names) {
        const QString folded = name.toCaseFolded();
        if (!byFolded.contains(folded))
            byFolded.insert(folded, name);
    }
    return byFolded;
}

} // namespace

QString findFileIgnoringCase(const QString& folder, const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    const QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    if (QFileInfo(exact).isFile())
        return exact;

    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return QString();
    const QDateTime modified = folderInfo.lastModified();

    QMutexLocker lock(&indexMutex());
    FolderIndex& index = folderIndex();
    const bool current = index.folder == folder && index.modified == modified
        && index.modified.msecsTo(index.listedAt) >= kQuietMs;
    if (!current) {
        index.folder = folder;
        index.modified = modified;
        index.listedAt = QDateTime::currentDateTimeUtc();
        index.byFoldedName = firstByFoldedName(fileNames(folder));
    }
    const QString found = index.byFoldedName.value(fileName.toCaseFolded());
    if (found.isEmpty())
        return QString();
    const QString path = dir.filePath(found);
    return QFileInfo(path).isFile() ? path : QString();
}

FolderSnapshot::FolderSnapshot(const QString& folder)
    : folder_(folder)
{
    const QStringList names = fileNames(folder);
    for (const QString& name : names)
        byName_.insert(name, name);
    byFoldedName_ = firstByFoldedName(names);
}

QString FolderSnapshot::find(const QString& fileName) const
{
    if (fileName.isEmpty())
        return QString();
    QString found = byName_.value(fileName);
    if (found.isEmpty())
        found = byFoldedName_.value(fileName.toCaseFolded());
    return found.isEmpty() ? QString() : QDir(folder_).filePath(found);
}

QStringList filesNamedIgnoringCase(const QString& folder, const QString& fileName)
{
    QStringList paths;
    if (fileName.isEmpty())
        return paths;
    const QDir dir(folder);
    for (const QString& name : fileNames(folder)) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            paths << dir.filePath(name);
    }
    return paths;
}

} // namespace lumadex
