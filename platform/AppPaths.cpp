/*
 * Resolves the program folder and the fixed paths under it; a folder given to setProgramFolder,
 * stored absolute, takes the place of the executable's folder until an empty one is set.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace lumadex {

namespace {
QString& overrideFolder()
{
    // Empty means no override is set.
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder)
{
    // Made absolute now, against the current folder at this call.
    overrideFolder() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString programFile(const QString& relative)
{
    return QDir(programFolder()).filePath(relative);
}

QString databasePath() { return programFile(QStringLiteral("database/base.mdb")); }
QString imagesFolder() { return programFile(QStringLiteral("images")); }
QString photosFolder() { return programFile(QStringLiteral("photos")); }

} // namespace lumadex
