#pragma once
// Copies of whole files that never write over a file of the user's: a copy
// goes to a new file of a name no file had, and takes its final name in one
// rename.

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringView>

#include <functional>

namespace lumadex {

// Why a copy failed: the system's errno from reading the file copied
// (opening it included) or from writing the copy (making it, flushing it
// and naming it included), or from giving the copy a name the destination
// refused (isNameRefusal); or the file copied is no plain file.
struct CopyFailure {
    enum class Step { Reading, Writing, NotAFile, NameRefused };
    Step step = Step::Reading;
    int code = 0;

    // In the operator's words ("disk tujuan penuh" for a full disk).
    QString text() const;
    // The system's own words, for the log.
    QString reason() const;
};

// Why a file could not be read, or written into a folder, in the operator's
// words, for the errno code. A name the destination's file system does not
// take (EINVAL, ENAMETOOLONG, EILSEQ) is told as nameRefusedText.
QString readFailureText(int code);
QString writeFailureText(int code);
// "nama file tidak diterima oleh disk tujuan".
QString nameRefusedText();
// Whether a file made in target's folder, which then could not take the
// name target, was refused for that name: EINVAL, ENAMETOOLONG or EILSEQ;
// or EPERM or EACCES where nothing of that name stands (a FAT file system
// run in user space refuses ':', '?', '"' and '*' so), since the folder has
// just taken the file.
bool isNameRefusal(int code, const QByteArray& target);
// The same of a write, but for a reason writeFailureText has no words for:
// the system's own text then.
QString writeFailureReason(int code);

// Copies the plain file src into a new file in folder whose name is prefix,
// six random letters or digits and suffix, made with the permissions mode
// (less the umask). Paths are as the system spells them, whatever bytes a
// name holds. A pipe or a device under src is refused, not waited for. With
// flush, the copy is on the disk before it returns. Returns the new file's
// path, or an empty one with *failure (nothing is left behind).
QByteArray copyToNewFileRaw(const QByteArray& src, const QByteArray& folder, const QByteArray& prefix,
                            const QByteArray& suffix, unsigned mode, bool flush, CopyFailure* failure = nullptr);

// Makes a new empty file in folder whose name is prefix, six random letters
// or digits and suffix (paths as the system spells them), with the
// permissions mode less the umask. Returns its descriptor, open for writing,
// with its path in *path; or -1 with the errno in *code.
int createNewFileRaw(const QByteArray& folder, const QByteArray& prefix, const QByteArray& suffix, unsigned mode,
                     QByteArray* path, int* code);

// Copies src into a new file in folder whose name is prefix followed by six
// random letters or digits, readable by all and written by its owner only,
// and flushes it to disk. Returns the new file's path, or an empty text
// with *failure (nothing is left behind).
QString copyToNewFile(const QString& src, const QString& folder, const QString& prefix,
                      CopyFailure* failure = nullptr);

// Writes all of size bytes at data to the file descriptor fd, again after
// a write cut short or interrupted. Returns 0, or the errno of the failure.
int writeAllTo(int fd, const char* data, qint64 size);

// Gives file the name target in one step, replacing whatever target named:
// at every moment target names either the old file or the new one. On
// failure *code is the errno (writeFailureText words it).
bool renameOver(const QString& file, const QString& target, int* code = nullptr);

// length letters or digits of ASCII, drawn at random: the random part of
// the name of one of our own temporary or staging files.
QString randomNamePart(int length);

// Whether text is the random part of a file name our own temporary and
// staging files take: exactly length letters or digits of ASCII.
bool isRandomNamePart(QStringView text, int length);

// Removes the plain files directly in folder (hidden ones too) whose names
// isLeftover accepts: what a program ended in the middle of its work left
// behind. A link of such a name is no file of ours and stays, and so does
// the file it points to; a folder, a pipe or a device stays as well. The
// folder itself may be reached through a link. what names them in the log.
// Returns how many went.
int removeLeftovers(const QString& folder, const std::function<bool(const QString&)>& isLeftover,
                    const QLoggingCategory& log, const char* what);

// The same in the folder open as folderFd (a descriptor of a folder, which
// stays open); every name is looked at and removed relative to it, so the
// folder cannot be swapped under the removal. shownPath names it in the log.
int removeLeftoversAt(int folderFd, const QString& shownPath,
                      const std::function<bool(const QString&)>& isLeftover, const QLoggingCategory& log,
                      const char* what);

// The names directly in the folder open as folderFd ("." and ".." left out),
// read through a descriptor of its own so folderFd stays as it is. Returns
// false with the errno in *code when the folder cannot be read.
bool listFolderAt(int folderFd, QList<QByteArray>* names, int* code = nullptr);

// A lock (flock) on a folder, for the work whose files stand in it: shared
// (LOCK_SH) by every such work under way, taken alone and without waiting
// (LOCK_EX | LOCK_NB) by the removal of leftovers, so that removal never
// takes the files of a work another program is doing. The system lets it
// go when the program ends, however it ends.
class FolderLock {
public:
    FolderLock(const QString& folder, int operation);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }
    // Another program holds the lock in a way this one may not share.
    bool takenElsewhere() const;

private:
    int fd_;
    bool held_ = false;
    int error_ = 0;
};

} // namespace lumadex
