#pragma once
// A file the program writes for the operator (a PDF of the cards) that
// stands under its name whole or not at all, every refusal of the system
// kept with its reason. The bytes go into a new file beside the name: one
// without a name where the file system has such files, so a program that
// is killed leaves nothing behind; else one of a name of its own, removed
// on every failure. Only commit() gives it the name, in one rename, after
// it is on the disk: whatever stood under the name stays as it was until
// then.
//
// Qt's PDF writer ignores what its device answers; this device keeps the
// first refusal (with its errno, read at once) and refuses every write
// after it, so that commit() fails and says why.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace lumadex {

class WholeFileWriter : public QIODevice {
public:
    WholeFileWriter() = default;
    // A file not committed goes.
    ~WholeFileWriter() override;
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Begins the file that is to take the name `path` (through a link, the
    // file it points to; an existing file's permissions are kept). False
    // when no new file can be made in its folder (errorCode() says why).
    bool begin(const QString& path);
    // Begins writing into the open descriptor `fd` (not owned), from its
    // offset: commit() then only writes out what is held.
    bool beginOn(int fd);

    // The path under which a writer of its own (a library that opens its
    // file by name) writes the file begun, in place of write(); empty
    // before begin().
    QByteArray pathForWriting() const;
    // Keeps a refusal such a writer met (its errno): commit() then fails
    // with it.
    void refuse(int code);

    // Writes out what is held, puts the file on the disk and gives it its
    // name. False on any refusal so far or now (errorCode() says why); the
    // new file is then gone and the name holds what it held.
    bool commit();
    // Drops the file written so far.
    void discard();

    // The errno of the first refusal; 0 while there was none (or the
    // refusal gave none: an empty name, a folder under the name).
    int errorCode() const { return code_; }
    // Why the file was not written, in the operator's words:
    // "<file> tidak dapat ditulis: <reason>" (writeFailureReason).
    QString failureText() const;
    // The same in the system's words, with the step refused, for the log.
    QString systemReason() const;
    // The bytes written to it so far.
    qint64 taken() const { return taken_; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int code, const char* step);
    // A new name for the file in its folder, while it has one.
    QByteArray stagingName() const;
    bool writeHeld();
    void closeFile();

    QString path_;         // the name it takes
    QByteArray target_;    // as the system spells it, a link followed
    QByteArray folder_;    // target_'s folder and name
    QByteArray name_;
    QByteArray staging_;   // the new file's own name; empty while it has none
    int fd_ = -1;
    bool owned_ = false;   // fd_ is the new file's (else the caller's)
    bool committed_ = false;
    int code_ = 0;
    const char* step_ = "";
    bool failed_ = false;
    QString because_;      // a reason without an errno
    bool nameRefused_ = false; // the name was refused at the rename
    QByteArray held_;
    qint64 taken_ = 0;
};

} // namespace lumadex
