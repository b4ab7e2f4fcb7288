#include "tests/support/WriteFaults.h"

#include "platform/FileSizeSignal.h"

#include <QCoreApplication>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace lumadex::test {

namespace {

constexpr char kEnvFault[] = "LUMADEX_WRITE_FAULT";
constexpr char kEnvFolder[] = "LUMADEX_WRITE_FAULT_FOLDER";
constexpr char kEnvPath[] = "LUMADEX_WRITE_FAULT_PATH";
constexpr char kTextLine[] = "LUMADEX-CHILD-TEXT ";
constexpr char kSkipLine[] = "LUMADEX-CHILD-SKIP ";

// The account whose file rights stand for an ordinary user's.
constexpr int kNobody = 65534;

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;
#endif

// What an opening asks for writing.
constexpr unsigned kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// A call that opens a file, refused when its flags (the argument at the
// index) have any of `flags`.
struct Opening {
    long nr;
    int flagsArg;
    unsigned flags = kWriting;
};

// Installs a seccomp filter under which the calls refused, and the openings
// that ask for what they name, fail with the errno code; every other call passes. Applies to
// every thread of the process. Returns 0 or the errno of the failure.
int refuseCalls(const std::vector<long>& refused, const std::vector<Opening>& openings, int code)
{
    if (kAuditArch == 0)
        return ENOSYS;

    std::vector<sock_filter> prog;
    // Jumps are filled in once the places they lead to are known.
    struct Jump {
        std::size_t at;
        bool onTrue;
        int to; // 0: allow, 1: refuse, 2 + i: the flags check of openings[i]
    };
    std::vector<Jump> jumps;
    const auto jump = [&](__u16 op, __u32 k, bool onTrue, int to) {
        jumps.push_back({prog.size(), onTrue, to});
        prog.push_back(BPF_JUMP(op, k, 0, 0));
    };
    std::vector<std::size_t> places(2 + openings.size());
    prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    jump(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, false, 0);
    prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (long nr : refused)
        jump(BPF_JMP | BPF_JEQ | BPF_K, __u32(nr), true, 1);
    for (std::size_t i = 0; i < openings.size(); ++i)
        jump(BPF_JMP | BPF_JEQ | BPF_K, __u32(openings[i].nr), true, int(2 + i));
    jump(BPF_JMP | BPF_JA, 0, true, 0);
    for (std::size_t i = 0; i < openings.size(); ++i) {
        places[2 + i] = prog.size();
        // The low half of the 64-bit argument (both machines above are little-endian).
        const auto flagsAt =
            static_cast<__u32>(offsetof(seccomp_data, args) + sizeof(__u64) * std::size_t(openings[i].flagsArg));
        prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsAt));
        jump(BPF_JMP | BPF_JSET | BPF_K, openings[i].flags, true, 1);
        jump(BPF_JMP | BPF_JA, 0, true, 0);
    }
    places[0] = prog.size();
    prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    places[1] = prog.size();
    prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (__u32(code) & SECCOMP_RET_DATA)));
    for (const Jump& j : jumps) {
        const std::size_t offset = places[std::size_t(j.to)] - (j.at + 1);
        sock_filter& f = prog[j.at];
        if (BPF_OP(f.code) == BPF_JA)
            f.k = __u32(offset);
        else if (j.onTrue)
            f.jt = static_cast<__u8>(offset);
        else
            f.jf = static_cast<__u8>(offset);
    }
    sock_fprog program{static_cast<unsigned short>(prog.size()), prog.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) != 0)
        return errno;
    return 0;
}

// Every file system read-only: the calls that make, rename or link a name,
// and every open for writing, fail with EROFS. Removals pass (see
// ProgramUnderFault).
int refuseWritesAsOnAReadOnlyDisk()
{
    const std::vector<long> refused = {
#ifdef SYS_mkdir
        SYS_mkdir,
#endif
#ifdef SYS_rename
        SYS_rename,
#endif
#ifdef SYS_link
        SYS_link,
#endif
#ifdef SYS_symlink
        SYS_symlink,
#endif
#ifdef SYS_mknod
        SYS_mknod,
#endif
#ifdef SYS_creat
        SYS_creat,
#endif
#ifdef SYS_renameat
        SYS_renameat,
#endif
#ifdef SYS_openat2
        SYS_openat2, // its flags lie behind a pointer the filter cannot read
#endif
        SYS_mkdirat, SYS_renameat2, SYS_linkat, SYS_symlinkat, SYS_mknodat, SYS_truncate,
    };
    const std::vector<Opening> openings = {
#ifdef SYS_open
        {SYS_open, 1},
#endif
        {SYS_openat, 2},
    };
    return refuseCalls(refused, openings, EROFS);
}

// A file system that gives a file no second name (FAT on a stick): a hard
// link fails with EPERM, as there.
int refuseHardLinks()
{
    return refuseCalls({
#ifdef SYS_link
                           SYS_link,
#endif
                           SYS_linkat},
                       {}, EPERM);
}

// A file system without files without names: an opening of one fails with
// EOPNOTSUPP, as on FAT.
int refuseNamelessFiles()
{
    // O_TMPFILE holds O_DIRECTORY as well; its own bit alone tells it.
    constexpr unsigned kNameless = unsigned(O_TMPFILE) & ~unsigned(O_DIRECTORY);
    return refuseCalls({},
                       {
#ifdef SYS_open
                           {SYS_open, 1, kNameless},
#endif
                           {SYS_openat, 2, kNameless},
                       },
                       EOPNOTSUPP);
}

// Every rename fails with EPERM, as a name fusefat has no place for.
int refuseRenames()
{
    return refuseCalls({
#ifdef SYS_rename
                           SYS_rename,
#endif
#ifdef SYS_renameat
                           SYS_renameat,
#endif
                           SYS_renameat2},
                       {}, EPERM);
}

void passLine(const char* head, const QString& text)
{
    const QByteArray line = QByteArray(head) + text.toUtf8().toBase64() + '\n';
    std::fflush(stdout);
    // Written on the descriptor already open: nothing new is opened.
    if (::write(STDOUT_FILENO, line.constData(), std::size_t(line.size())) != line.size())
        std::fprintf(stderr, "the child's text did not reach the parent\n");
}

} // namespace

std::optional<FaultOrder> faultOrder()
{
    if (qEnvironmentVariableIsEmpty(kEnvFolder))
        return std::nullopt;
    return FaultOrder{static_cast<WriteFault>(qEnvironmentVariableIntValue(kEnvFault)),
                      qEnvironmentVariable(kEnvFolder), qEnvironmentVariable(kEnvPath)};
}

ProgramUnderFault::ProgramUnderFault(WriteFault faults)
{
    std::signal(SIGXFSZ, SIG_DFL);
    const auto has = [faults](WriteFault f) { return (unsigned(faults) & unsigned(f)) != 0; };
    const auto failed = [this](const char* what, int code) {
        notSet_ += QStringLiteral("%1: %2; ").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(code)));
    };
    if (has(WriteFault::FileSizeLimit)) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
            failed("getrlimit", errno);
        } else {
            previousLimit_ = limit.rlim_cur;
            limit.rlim_cur = kFileSizeLimitBytes;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                failed("setrlimit", errno);
            else
                limitSet_ = true;
        }
    }
    if (has(WriteFault::ReadOnlyDisk)) {
        if (const int code = refuseWritesAsOnAReadOnlyDisk())
            failed("no seccomp filter", code);
    }
    if (has(WriteFault::NoHardLinks)) {
        if (const int code = refuseHardLinks())
            failed("no seccomp filter", code);
    }
    if (has(WriteFault::NoNamelessFiles)) {
        if (const int code = refuseNamelessFiles())
            failed("no seccomp filter", code);
    }
    if (has(WriteFault::RenamesRefused)) {
        if (const int code = refuseRenames())
            failed("no seccomp filter", code);
    }
    // Root passes by a folder's mode; the file rights of "nobody", for this
    // thread (the one that works) only, do not.
    if (has(WriteFault::NoWritePermission) && ::geteuid() == 0) {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        rightsDropped_ = true;
        if (::setfsuid(-1) != kNobody)
            notSet_ += QStringLiteral("the file rights of an ordinary account cannot be taken; ");
    }
    // The program's own start-up, as main() runs it.
    ignoreFileSizeSignal();
}

ProgramUnderFault::~ProgramUnderFault()
{
    if (rightsDropped_) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    if (limitSet_) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = previousLimit_;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    }
}

std::optional<FaultOrder> startUnderFault(std::optional<ProgramUnderFault>& fault)
{
    std::optional<FaultOrder> order = faultOrder();
    if (!order)
        return std::nullopt;
    fault.emplace(order->fault);
    if (!fault->notSet().isEmpty()) {
        passSkipToParent(fault->notSet());
        return std::nullopt;
    }
    return order;
}

void passToParent(const QStringList& texts)
{
    for (const QString& t : texts)
        passLine(kTextLine, t);
}

void passSkipToParent(const QString& why)
{
    passLine(kSkipLine, why);
}

ChildRun runUnderFault(const QString& childTest, const FaultOrder& order)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kEnvFault), QString::number(int(order.fault)));
    env.insert(QString::fromLatin1(kEnvFolder), order.programFolder);
    env.insert(QString::fromLatin1(kEnvPath), order.path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + childTest});
    ChildRun run;
    if (!child.waitForStarted() || !child.waitForFinished(-1))
        return run;
    run.ended = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const auto decoded = [&line](const char* head) {
            return QString::fromUtf8(QByteArray::fromBase64(line.mid(int(std::strlen(head))).toLatin1()));
        };
        if (line.startsWith(QLatin1String(kTextLine)))
            run.texts << decoded(kTextLine);
        else if (line.startsWith(QLatin1String(kSkipLine)))
            run.skipped = decoded(kSkipLine);
    }
    return run;
}

} // namespace lumadex::test
