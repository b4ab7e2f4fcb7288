/*
 * Implements the shared test helpers declared in the header. Most of them change process-wide
 * state when made and reset it when destroyed: the program folder, the installed prompts, Qt's
 * message handler, the file-size limit with its SIGXFSZ handling, and TMPDIR. ScriptedPrompts
 * answers each dialog from its queue and falls back to a fixed default when that queue is empty.
 * LogCapture reaches its static handler through a single file-level pointer, so only one capture
 * at a time gets messages.
 */
#include "tests/support/TestSupport.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace lumadex::test {

TempProgramFolder::TempProgramFolder()
{
    // dir_ is built before this body runs, so its folder already exists; the destructor clears the
    // program folder to empty rather than restoring an earlier one.
    setProgramFolder(dir_.path());
}

TempProgramFolder::~TempProgramFolder()
{
    setProgramFolder(QString());
}

QString TempProgramFolder::file(const QString& relative) const
{
    return QDir(dir_.path()).filePath(relative);
}

void TempProgramFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString p = file(relative);
    // Makes every parent folder first, e.g. "a/b/c.ini" creates a/b; if the file still cannot be
    // opened, nothing is written and no error is reported.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

MsgResult ScriptedPrompts::message(QWidget*, const QString& text, MsgIcon icon, const QString& title,
                                   MsgButtons buttons)
{
    messages.push_back({text, icon, title, buttons});
    if (onMessage)
        onMessage(messages.back());
    // A box with only OK returns Ok without taking from answers, so the queue lines up with Yes/No
    // questions only.
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (answers.empty())
        return MsgResult::Yes;
    const MsgResult r = answers.front();
    answers.pop_front();
    return r;
}

// An empty queue yields an empty string, which callers read as a cancelled dialog.
static QString take(std::deque<QString>& q)
{
    if (q.empty())
        return QString();
    QString s = q.front();
    q.pop_front();
    return s;
}

QString ScriptedPrompts::openFile(QWidget*, const QString& title, const QString&, const QString&)
{
    dialogTitles << title;
    return take(files);
}

QString ScriptedPrompts::saveFile(QWidget*, const QString& title, const QString&, const QString&)
{
    dialogTitles << title;
    return take(files);
}

QString ScriptedPrompts::chooseFolder(QWidget*, const QString& title)
{
    dialogTitles << title;
    return take(folders);
}

namespace {
LogCapture* currentCapture = nullptr;

// How bad a message is: debug < info < warning < critical < fatal.
int severity(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 0;
    case QtInfoMsg: return 1;
    case QtWarningMsg: return 2;
    case QtCriticalMsg: return 3;
    case QtFatalMsg: return 4;
    }
    // Any value outside the switch counts as debug, the lowest severity.
    return 0;
}
} // namespace

LogCapture::LogCapture()
{
    // Set before the handler is installed, so a message logged right after installation already
    // finds its capture.
    currentCapture = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    currentCapture = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    LogCapture* capture = currentCapture;
    if (!capture)
        return;
    {
        // Locked because messages may be logged from worker threads while the test reads them.
        QMutexLocker lock(&capture->mutex_);
        capture->messages_.push_back({type, QString::fromUtf8(context.category), text});
    }
    if (capture->previous_) // Qt's own handler when none was installed before
        capture->previous_(type, context, text);
}

std::vector<LoggedMessage> LogCapture::messages() const
{
    QMutexLocker lock(&mutex_);
    // Returns a copy, so callers iterate over it without holding the lock.
    return messages_;
}

bool LogCapture::holds(const QString& category, QtMsgType atLeast, const QString& text) const
{
    for (const LoggedMessage& m : messages())
        if (m.category == category && severity(m.type) >= severity(atLeast) && m.text.contains(text))
            return true;
    return false;
}

bool LogCapture::anyHolds(const QString& text) const
{
    for (const LoggedMessage& m : messages())
        if (m.text.contains(text))
            return true;
    return false;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    previousCurrent_ = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
    // process; saved_ makes the destructor restore the limit and handler even if setrlimit fails.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    saved_ = true;
    limit.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (!saved_)
        return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        // Only the soft limit is changed and restored; the hard limit is left as it was.
        limit.rlim_cur = previousCurrent_;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, previousHandler_);
}

LockedFile::LockedFile(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
    // LOCK_NB makes an already locked file leave held_ false instead of blocking; closing the
    // descriptor in the destructor also releases the lock.
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

LockedFile::~LockedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

OwnTemporaryFolder::OwnTemporaryFolder()
    : previous_(qgetenv("TMPDIR")), wasSet_(qEnvironmentVariableIsSet("TMPDIR"))
{
    // dir_ was created before the change, so it lies in the earlier temporary folder; child
    // processes inherit the new value.
    qputenv("TMPDIR", QFile::encodeName(dir_.path()));
}

OwnTemporaryFolder::~OwnTemporaryFolder()
{
    // wasSet_ tells an unset variable from one set to an empty value, so each is restored as it
    // was.
    if (wasSet_)
        qputenv("TMPDIR", previous_);
    else
        qunsetenv("TMPDIR");
}

QStringList OwnTemporaryFolder::entries() const
{
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Name);
}

} // namespace lumadex::test
