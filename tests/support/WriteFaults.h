#pragma once
// Faults of the disk the program writes to, each met as the program meets
// it: a test runs a disabled test of its own binary in a child process
// (runUnderFault); the child sets the fault up as the program would start
// under it (ProgramUnderFault), does its work and hands what the program
// told back to the parent (passToParent), which then looks at what was left
// on the disk.

#include <QString>
#include <QStringList>

#include <optional>

namespace lumadex::test {

// Faults that may stand together (FileSizeLimit | NoHardLinks).
enum class WriteFault : unsigned {
    // Started under `ulimit -f 1000`: no file grows past 1,024,000 bytes.
    FileSizeLimit = 1,
    // Every write refused with EROFS, as on a write-protected stick or a
    // share mounted read-only.
    ReadOnlyDisk = 2,
    // The file rights of an ordinary account, so that a folder of mode 555
    // is closed to writing also where the tests run as root.
    NoWritePermission = 4,
    // A file system that gives a file no second name (FAT on a stick): a
    // hard link fails with EPERM.
    NoHardLinks = 8,
    // A file system without files without names (FAT on a stick): opening
    // one (O_TMPFILE) fails with EOPNOTSUPP, as there.
    NoNamelessFiles = 16,
    // A FAT file system run in user space (fusefat): a name it has no place
    // for (':' and the like) is refused with EPERM when a file is renamed to
    // it; here every rename is.
    RenamesRefused = 32,
};
constexpr WriteFault operator|(WriteFault a, WriteFault b)
{
    return WriteFault(unsigned(a) | unsigned(b));
}

inline constexpr unsigned long long kFileSizeLimitBytes = 1000ULL * 1024;

// What the parent asked of the child: the fault, the program folder to work
// in, and the one path the work needs (a backup's destination, the file a
// restore reads).
struct FaultOrder {
    WriteFault fault;
    QString programFolder;
    QString path;
};
// In the child: the parent's order; none when the test runs on its own.
std::optional<FaultOrder> faultOrder();

// In the child: while it lives, the process runs as the program started
// under the faults. SIGXFSZ first goes back to its default action (whoever
// started the tests may ignore it; the program must not rely on that), then
// the fault is set up, then the program's own start-up piece runs
// (ignoreFileSizeSignal). The end undoes what can be undone: the file rights
// and the limit go back; writes stay refused on a read-only disk, though
// removals are let through so the child's own temporary folders go.
class ProgramUnderFault {
public:
    explicit ProgramUnderFault(WriteFault faults);
    ~ProgramUnderFault();
    ProgramUnderFault(const ProgramUnderFault&) = delete;
    ProgramUnderFault& operator=(const ProgramUnderFault&) = delete;
    // Why a fault cannot be set up on this system; empty when all are.
    const QString& notSet() const { return notSet_; }

private:
    QString notSet_;
    bool rightsDropped_ = false;
    unsigned long long previousLimit_ = 0;
    bool limitSet_ = false;
};

// In the child: sets the faults of the parent's order up in `fault`, which
// keeps them while it lives. The order; none when the test runs on its own,
// or when a fault cannot be set up (the parent is told why).
std::optional<FaultOrder> startUnderFault(std::optional<ProgramUnderFault>& fault);

// A destination disk that will not take a file, and what the program tells
// of it in the operator's words.
struct DestinationFault {
    const char* fault;
    WriteFault kind;
    bool closed; // the destination folder of mode 555
    const char* reason;
};
inline constexpr DestinationFault kDestinationFaults[] = {
    {"the file-size limit", WriteFault::FileSizeLimit, false, "disk tujuan penuh"},
    {"a read-only disk", WriteFault::ReadOnlyDisk, false, "disk tujuan hanya dapat dibaca"},
    {"a folder without write permission", WriteFault::NoWritePermission, true, "folder tujuan tidak boleh ditulis"},
};

// In the child: hands texts (the messages the program showed) to the parent;
// or tells it the fault could not be set up.
void passToParent(const QStringList& texts);
void passSkipToParent(const QString& why);

// What a child did.
struct ChildRun {
    bool ended = false; // it ended by itself, not by a signal
    int exitCode = -1;
    QStringList texts;  // what it passed to the parent
    QString skipped;    // why it could not set the fault up
    QString output;     // its standard output, for a failure's message
};
// Runs the disabled test childTest ("Suite.DISABLED_Name") of this binary in
// a child process with the order, and waits for its end.
ChildRun runUnderFault(const QString& childTest, const FaultOrder& order);

} // namespace lumadex::test
