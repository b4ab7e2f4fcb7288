#pragma once
// Shared helpers of the tests: a temporary program folder and scripted answers
// to message boxes and dialogs.

#include "platform/ui/Prompts.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QtMessageHandler>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lumadex::test {

// Points the program folder at a fresh temporary folder for the fixture's life.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const;
    // Writes bytes to a file under the folder, creating folders on the way.
    void write(const QString& relative, const QByteArray& bytes) const;
private:
    QTemporaryDir dir_;
};

// One message box as it was shown.
struct ShownMessage {
    QString text;
    MsgIcon icon;
    QString title;
    MsgButtons buttons;
};

// Answers dialogs from queues and records every message box.
class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    std::vector<ShownMessage> messages;
    std::deque<MsgResult> answers;        // for YesNo questions; default Yes
    std::deque<QString> files;            // answers of open/save dialogs; default ""
    std::deque<QString> folders;          // answers of folder pickers; default ""
    QStringList dialogTitles;             // titles of file and folder dialogs shown
    std::function<void(const ShownMessage&)> onMessage;

    MsgResult message(QWidget*, const QString& text, MsgIcon icon, const QString& title,
                      MsgButtons buttons) override;
    QString openFile(QWidget*, const QString& title, const QString&, const QString&) override;
    QString saveFile(QWidget*, const QString& title, const QString&, const QString&) override;
    QString chooseFolder(QWidget*, const QString& title) override;

    const ShownMessage* last() const { return messages.empty() ? nullptr : &messages.back(); }
};

// One message as Qt's logging passed it on.
struct LoggedMessage {
    QtMsgType type;
    QString category;
    QString text;
};

// Records every message logged while it lives, and passes each on to the
// handler before it (the one that writes to standard error).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedMessage> messages() const;
    // Whether a message of the category, of type or worse, holds text.
    bool holds(const QString& category, QtMsgType atLeast, const QString& text) const;
    // Whether any message holds text.
    bool anyHolds(const QString& text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    mutable QMutex mutex_;
    std::vector<LoggedMessage> messages_;
    QtMessageHandler previous_ = nullptr;
};

// While it lives, no file of this process grows past bytes: a write beyond
// fails with EFBIG (SIGXFSZ ignored meanwhile), as on a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return set_; }

private:
    unsigned long long previousCurrent_ = 0;
    void (*previousHandler_)(int) = nullptr;
    bool saved_ = false;
    bool set_ = false;
};

// A file open and locked (flock) as a program still running holds the file
// it writes; made when missing. Let go when it ends.
class LockedFile {
public:
    explicit LockedFile(const QString& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// While it lives, the folder for temporary files (TMPDIR) is a new empty
// folder of its own, also for the child processes started meanwhile.
class OwnTemporaryFolder {
public:
    OwnTemporaryFolder();
    ~OwnTemporaryFolder();
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;
    QString path() const { return dir_.path(); }
    // What it holds, hidden files included, by name.
    QStringList entries() const;

private:
    QTemporaryDir dir_; // made in the folder for temporary files before
    QByteArray previous_;
    bool wasSet_;
};

} // namespace lumadex::test
