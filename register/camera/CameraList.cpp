/*
 * Keeps the camera list in memory and moves it to and from its text file. Reading accepts CR LF or
 * bare LF endings, keeps every name up to the first malformed line and checks the selection only
 * once the names are known. Writing builds the whole text first and replaces the file in one
 * commit.
 */
#include "register/camera/CameraList.h"

#include "platform/AppPaths.h"
#include "platform/camera/Camera.h"

#include <QFile>
#include <QSaveFile>

namespace lumadex {

int CameraList::add(const QString& name)
{
    names << name;
    // The new camera is always the last entry and becomes the selection; with two names it goes to
    // index 2 and selected becomes 2.
    selected = names.size() - 1;
    return selected;
}

QString cameraListPath()
{
    return programFile(QStringLiteral("Settings.txt"));
}

CameraList readCameraList(const QString& path, bool* exists)
{
    CameraList list;
    QFile f(path);
    // Set before opening, so a file that exists but cannot be opened still reports true.
    if (exists)
        *exists = f.exists();
    if (!f.open(QIODevice::ReadOnly)) {
        if (f.exists())
            qCWarning(lcCamera) << "camera list" << path << "cannot be read:" << f.errorString();
        return list;
    }
    // Splitting on LF and then chopping a trailing CR reads both CR LF and LF files.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A file that ends with a line ending leaves one empty piece after the split; without this
    // removal that piece would end the names with a warning.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line

    bool ok = false;
    // A first line that is empty or not a number leaves ok false, which later forces the selection
    // to -1.
    const int selected = lines.isEmpty() ? -1 : lines.first().trimmed().toInt(&ok);
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // At least three characters are required, so a line holding only two quotes (an empty
        // name) ends the list.
        const bool quoted = line.size() >= 3 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"'));
        const QString name = quoted ? line.mid(1, line.size() - 2) : QString();
        if (!quoted || name.contains(QLatin1Char('"'))) {
            qCWarning(lcCamera) << "camera list" << path << "ends at line" << i + 1 << "which holds no quoted name";
            break;
        }
        list.names << name;
    }
    // For example a first line "3" with two names read gives -1.
    list.selected = ok && selected >= 0 && selected < list.names.size() ? selected : -1;
    return list;
}

QByteArray cameraListText(const CameraList& list)
{
    // The selection is written as it stands, "-1" included.
    QByteArray text = QByteArray::number(list.selected) + "\r\n";
    for (const QString& name : list.names)
        text += '"' + name.toUtf8() + "\"\r\n";
    return text;
}

bool writeCameraList(const QString& path, const CameraList& list)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failure at any
    // step leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(cameraListText(list)) < 0 || !f.commit()) {
        qCWarning(lcCamera) << "camera list" << path << "cannot be written:" << f.errorString();
        return false;
    }
    return true;
}

} // namespace lumadex
