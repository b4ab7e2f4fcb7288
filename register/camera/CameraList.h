#pragma once
// The cameras the operator registered in the camera window, and the file
// "Settings.txt" beside setting.ini that keeps them between sessions:
// line 1 the index of the selected camera ("-1" for none), then one camera a
// line, its name in double quotes, every line ended by CR LF.

#include <QString>
#include <QStringList>

namespace lumadex {

// The registered cameras in menu order and the selected one.
struct CameraList {
    QStringList names;
    int selected = -1; // index into names, -1 for none

    bool isEmpty() const { return names.isEmpty(); }
    QString selectedName() const { return selected >= 0 ? names.value(selected) : QString(); }
    // Whether a camera has exactly this name (letter case counts).
    bool contains(const QString& name) const { return names.contains(name, Qt::CaseSensitive); }
    // Registers a camera and selects it: the first takes entry 0, every
    // further one is appended (also when none is selected). Returns its index.
    int add(const QString& name);
};

// The path of "Settings.txt" in the program folder.
QString cameraListPath();

// Reads the file as far as it follows the format: a first line that is not
// a whole number selects nothing; the names end at the first line that is
// not one name in double quotes (a name holding a quote ends them too); a
// selection that names no listed camera selects nothing. A missing or
// unreadable file gives an empty list; *exists tells whether the file was there.
CameraList readCameraList(const QString& path, bool* exists = nullptr);

// The file's text for a list.
QByteArray cameraListText(const CameraList& list);

// Writes the file anew (atomically). False when it cannot be written.
bool writeCameraList(const QString& path, const CameraList& list);

} // namespace lumadex
