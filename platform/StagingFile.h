#pragma once
// The program's own files on their way: a file written for the operator
// (a PDF, a workbook) before it takes its name, the PDF a print hands to
// the print system. Where the file system has files without names, they
// have none, and a program killed meanwhile leaves nothing. Where it has
// none (FAT on a stick), such a file has a name of a pattern of its own and
// is locked (flock) for as long as its program has it open; the system lets
// the lock go when the program ends, however it ends. What a killed program
// left is then removed by the next program that makes such a file in that
// folder: a file of the pattern that no program holds locked, never another
// file, never one a running program (of whatever installation) still writes.

#include <QByteArray>
#include <QLatin1String>
#include <QLoggingCategory>
#include <QStringView>

namespace lumadex {

// A name of our own files: prefix, six letters or digits of ASCII, suffix.
struct OwnFilePattern {
    QLatin1String prefix;
    QLatin1String suffix;

    bool matches(QStringView fileName) const;
    // A new name of the pattern, drawn at random.
    QByteArray newName() const;
};

// A file written for the operator on its way beside its name
// (".lumadex-XXXXXX.part"): short whatever the name it is to take, so that
// every name the file system takes can be written, and of none of the
// other patterns the program uses (a backup's ".backup-", a photo's
// ".photo-").
extern const OwnFilePattern kStagingFilePattern;

// Makes a new file of the pattern in folder (as the system spells it) with
// the permissions mode (less the umask), open with flags (O_WRONLY or
// O_RDWR), and locks it. Returns its descriptor with its path in *path, or
// -1 with the errno in *code.
int createLockedFile(const QByteArray& folder, const OwnFilePattern& pattern, int flags, unsigned mode,
                     QByteArray* path, int* code);

// Locks the file open as fd, as createLockedFile does: a name it is given
// later (a file without a name linked into its folder) is then no leftover.
void lockOwnFile(int fd);

// A new file without a name in folder, open for reading and writing and
// readable by its owner only; where the file system has no such files, one
// made by createLockedFile with the pattern and its name removed at once
// (what a program killed in between leaves, removeUnlockedFiles removes).
// -1 with the errno in *code.
int namelessFile(const QByteArray& folder, const OwnFilePattern& fallback, int* code);

// Removes the plain files of the pattern directly in folder that no program
// holds locked: what programs killed while they wrote them left. A link of
// such a name stays, and so does anything else in the folder. what names
// them in the log. Returns how many went.
int removeUnlockedFiles(const QByteArray& folder, const OwnFilePattern& pattern, const QLoggingCategory& log,
                        const char* what);

} // namespace lumadex
