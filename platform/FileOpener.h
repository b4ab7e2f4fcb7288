#pragma once
// A written file opened with the desktop's program for its type.
//
// The desktop's opener (xdg-open) is a process of its own, and only its end
// tells whether the file was opened: it ends with an error where the desktop
// has no program for the type or the program refused the file, and it may
// not start at all. The caller never waits for it: open() returns at once
// and the answer follows later on the caller's thread, so a window stays
// responsive whatever the opener does.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumadex {

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // opened: whether the file was opened; reason: why not, for the log.
    using Done = std::function<void(bool opened, const QString& reason)>;
    // Starts opening path and returns; done runs once, later, on this thread.
    virtual void open(const QString& path, Done done) = 0;
};

// Opens a file by running a command with the file's path as its last
// argument: the file counts as opened when the command ends with the exit
// code 0. The command reads nothing and writes to the program's own standard
// output and error. An opener destroyed while its command runs ends it.
class CommandFileOpener : public QObject, public FileOpener {
    Q_OBJECT
public:
    explicit CommandFileOpener(QString program, QStringList arguments = {}, QObject* parent = nullptr);
    void open(const QString& path, Done done) override;
    // Files handed over whose answer has not yet been given.
    int running() const { return running_; }

private:
    QString program_;
    QStringList arguments_;
    int running_ = 0;
};

// The desktop's opener: xdg-open. It lives as long as the program and its
// commands outlive it (a program that xdg-open keeps running goes on when
// Lumadex ends).
FileOpener& desktopFileOpener();

} // namespace lumadex
