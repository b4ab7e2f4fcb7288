#include "shell/EmptyFolder.h"
#include "shell/ShellLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumadex {

namespace {
const QDir::Filters kFileFilter = QDir::Files | QDir::Hidden | QDir::System;
}

bool emptyFolder(const QString& folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QFileInfoList files = dir.entryInfoList(kFileFilter);
    for (const QFileInfo& fi : files) {
        if (fi.isDir()) // a link to a folder counts as a sub-folder
            continue;
        QFile f(fi.filePath());
        if (!f.remove()) {
            // A read-only file: make it writable and try once more.
            f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
            if (!f.remove())
                qCWarning(lcShell) << fi.filePath() << "not deleted:" << f.errorString();
        }
    }
    return dir.entryInfoList(kFileFilter).isEmpty();
}

} // namespace lumadex
