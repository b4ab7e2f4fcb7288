#pragma once
// Backup of the data: a consistent copy of the database into a folder named
// after the day inside a folder the operator chooses, and the students'
// photos (JPEG and PNG) into the chosen folder itself. The window "Back Up" has no start
// button: its worker starts as soon as a folder stands in the box.
//
// A dated folder holding the database's copy is a finished backup: the copy
// takes its name last, after every photo was copied and is on the disk. A
// backup cut off (the program killed, the power gone) leaves only files of
// its own temporary names, which the next backup into the same folder
// removes.

#include <QDate>
#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lumadex {

class Connection;

// "Backup - yyyy.mm.dd" for the day given.
QString backupFolderName(const QDate& day);

// The moments of a backup a watcher is told of as the backup works: after
// each photo copied, after each step of the database copy, and when the
// checked database copy is about to take its name.
enum class BackupStep { PhotoCopied, DatabaseStep, DatabaseCopied };
using BackupWatcher = std::function<void(BackupStep)>;

// Creates destination/"Backup - <today>" (destination itself must exist) and
// writes a consistent copy of the database there under the database file's
// own name, replacing an older copy. The open connection is copied when it
// holds that file, else the file itself. The copy replaces the older one
// only once it opens with the password, holds the student table and reads
// whole, and the new name is flushed to the disk. Returns false with the
// reason.
bool copyDatabaseToBackup(const QString& databaseFile, const QString& destination,
                          QString* error = nullptr, const QDate& day = QDate::currentDate(),
                          const BackupWatcher& watch = {});

// What one backup did.
struct BackupOutcome {
    QString databaseError;          // why the database copy is not in place; empty when it is
    bool photoFolderMissing = false; // no photo was copied: the photo folder is not there
    QString photoErrors;            // the photos not copied, as copyBackupPhotos names them; when
                                    // the dated folder failed, how many stayed out
    bool stopped = false;           // asked to stop before it was whole: the photos copied so far
                                    // stay, the database copy did not take its name
};

// Where a backup reads the database from. When the program's open
// connection holds the file, the copy is read through a connection of its
// own (open), opened on the thread that copies, so that the program's
// connection is never used by two threads; else the file is copied as it
// lies. steps: how many steps a watcher is told of for the database copy
// (the steps of the copy, the last one its checking).
struct BackupDatabase {
    QString file;
    std::function<std::unique_ptr<Connection>()> open;
    int steps = 1;
};
// Made on the thread that owns the program's connection.
BackupDatabase backupDatabase(const QString& databaseFile);

// One whole backup into destination (which must exist): removes what a
// backup cut off there left (removeBackupLeftovers), makes the dated
// folder, copies the photos of photoFolder, flushes them to the disk and
// then writes the database copy (copyDatabaseToBackup). A dated folder that
// cannot be made fails the backup before anything is copied (the photos are
// then counted as not copied); a photo that is not copied leaves the
// database backed up all the same.
BackupOutcome makeBackup(const QString& databaseFile, const QString& photoFolder, const QString& destination,
                         const QDate& day = QDate::currentDate(), const BackupWatcher& watch = {});

// The same on any thread, from a database made ready by backupDatabase.
// When *stop becomes true the backup ends after the file being copied
// (BackupOutcome::stopped): a stopped backup never has the database copy
// take its name, and leaves none of its unfinished files. *photosListed,
// when given, becomes the number of photos it copies once it has listed
// them (0 without a photo folder).
BackupOutcome runBackup(const BackupDatabase& database, const QString& photoFolder, const QString& destination,
                        const QDate& day = QDate::currentDate(), const BackupWatcher& watch = {},
                        const std::atomic<bool>* stop = nullptr, std::atomic<int>* photosListed = nullptr);

// Whether fileName, in the chosen folder or in one of its dated folders, is
// one of a backup's own unfinished files: a photo on its way
// (".backup-XXXXXX.part") or the database copy on its way (its name,
// ".backup-XXXXXX", and SQLite's ".part" and ".part-journal" of that).
bool isBackupLeftoverName(const QString& fileName, const QString& databaseFileName);

// Removes those files from destination and from each of its dated folders,
// and a dated folder left empty. Returns how many files went.
int removeBackupLeftovers(const QString& destination, const QString& databaseFileName);

// Whether a photo's file name is one the backup copies: "*.jpg*" and
// "*.png", in any letter case.
bool isBackupPhotoName(const QString& fileName);

// Copies every photo of photoFolder whose name matches into destination,
// replacing files of the same name; every such name the folder lists is
// tried, links whose file is gone included, and copied under the same bytes
// whether or not they are valid text. Returns false with one line for
// each photo that failed (the first ten; then how many more), its name and
// why, or one line for the folder when it cannot be listed.
bool copyBackupPhotos(const QString& photoFolder, const QString& destination,
                      QString* error = nullptr, const BackupWatcher& watch = {});

// The controls of the window "Back Up".
namespace backupwindow {
inline constexpr char Window[] = "Frmbackup";
inline constexpr char Image1[] = "Image1";
inline constexpr char Label14[] = "Label14";               // "Backup Database"
inline constexpr char Label1[] = "Label1";                 // "Backup Destination"
inline constexpr char txtDestination[] = "txtDestination"; // the chosen folder
inline constexpr char cmdbrowse[] = "cmdbrowse";           // "Open"
inline constexpr char Command1[] = "Command1";             // "Tutup"
inline constexpr char lblInform[] = "lblInform";           // "Creating backup......."
inline constexpr char lblCount[] = "lblCount";             // "(n%)..."
inline constexpr char progStat[] = "progStat";             // the progress bar
inline constexpr char Timer1[] = "Timer1";                 // the worker's timer (a QTimer)
} // namespace backupwindow

// For tests: while set, a backup the window starts calls hook on its own
// thread at every step it is told of, before the bar counts it.
void setBackupStepHook(std::function<void(BackupStep)> hook);

// The window "Back Up". Its timer watches the box; a folder there starts
// the backup on a thread of its own, and the timer then moves the bar with
// the share of the files copied and tells the outcome when it has ended.
// Closing the window stops the backup after the file being copied; the
// window closes once it has stopped.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget* owner = nullptr);
    ~BackupWindow() override;

    // One step of the worker, as its timer runs it every 25 ms.
    void tick();
    // The worker stopped after a failure and waits for another folder.
    bool halted() const { return halted_; }
    // A backup is under way on its thread.
    bool working() const { return run_ != nullptr; }

public slots:
    void done(int r) override;

private:
    struct Run;
    void onBrowse();
    void start(const QString& destination);
    void follow();
    void showProgress(int percent);
    void halt();

    QLineEdit* txtDestination_ = nullptr;
    QPushButton* cmdBrowse_ = nullptr;
    QPushButton* command1_ = nullptr;
    QLabel* lblInform_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QProgressBar* progStat_ = nullptr;
    QTimer* timer1_ = nullptr;

    QString databasePath_;
    bool halted_ = false;
    std::shared_ptr<Run> run_; // the backup under way
    std::thread worker_;
    std::optional<int> closing_; // the window closes with this once the backup has stopped
};

// The ribbon's "Back Up": shows the window modally over owner.
void openBackupWindow(QWidget* owner);

} // namespace lumadex
