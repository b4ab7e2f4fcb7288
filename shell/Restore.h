#pragma once
// Restore: a database file chosen by the operator, as a rule a copy made by
// the backup, takes the place of the program's database file.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace lumadex {

enum class RestoreOutcome {
    Restored,   // the file is in place and the connection works on it
    NoSuchFile, // the source names no file: nothing happens
    Refused,    // the source is the database itself, no database of ours,
                // or damaged
    Failed      // the copy or the swap failed; the old database is in place
};

struct RestoreResult {
    RestoreOutcome outcome;
    QString reason; // for Refused and Failed, a text for the operator
};

// Puts source in the place of database/base.mdb. The source is only read:
// it is copied to a new file beside the database, and the copy must open
// with the password, hold the student table and read whole before it takes
// the database's name in one rename, under the database's exclusive lock.
// The shared connection then works on the restored file; on any failure the
// old file stays (or is put back) and the connection works on it. After a
// restore the card layout in memory is discarded; its next use reads it from
// the restored file. restoreNotice() tells of every restore that took place.
RestoreResult restoreDatabaseFrom(const QString& source);

// Tells when a restore has put another database file in place, so that what
// was read from the old file and stays on show is read again.
class RestoreNotice : public QObject {
    Q_OBJECT
signals:
    void databaseRestored();
};
RestoreNotice& restoreNotice();

// Whether a file name is one of a restore's own files beside the database:
// the database file's name, ".restore-", six letters or digits, and
// ".old" or nothing after them.
bool isRestoreStagingName(const QString& fileName);
// Removes the files a restore that the program's end cut short left directly
// in the database folder (files of other names, the database itself and
// sub-folders stay). While a restore of a running program is under way,
// nothing is removed. Returns how many went.
int sweepRestoreStaging();

// The controls of the window "Restore".
namespace restorewindow {
inline constexpr char Window[] = "Frmrestore";
inline constexpr char Picture1[] = "Picture1";
inline constexpr char Label14[] = "Label14";       // "Restore Database"
inline constexpr char Label1[] = "Label1";         // "Pilih file database"
inline constexpr char Text1[] = "Text1";           // the file to restore from
inline constexpr char Command1[] = "Command1";     // "...": the open dialog
inline constexpr char cmdrestore[] = "cmdrestore"; // "Restore"
inline constexpr char Command2[] = "Command2";     // "Tutup"
} // namespace restorewindow

class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    explicit RestoreWindow(QWidget* owner = nullptr);

private:
    void onChoose();
    void onRestore();

    QLineEdit* text1_ = nullptr;
    QString dialogFileName_; // the file name the open dialog last gave
};

// The ribbon's "Restore": shows the window modally over owner.
void openRestoreWindow(QWidget* owner);

} // namespace lumadex
