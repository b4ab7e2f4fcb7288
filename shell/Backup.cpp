#include "shell/Backup.h"
#include "shell/ShellLog.h"

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileCopy.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "shell/Db.h"
#include "shell/FolderPicker.h"
#include "shell/WindowPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumadex {

QString backupFolderName(const QDate& day)
{
    return QStringLiteral("Backup - ") + day.toString(QStringLiteral("yyyy.MM.dd"));
}

namespace {

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// How many photos that failed a backup message names; the rest are counted.
constexpr int kNamedPhotoFailures = 10;

// A photo on its way into the chosen folder: ".backup-", six letters or
// digits, ".part".
const QLatin1String kPhotoStagingPrefix(".backup-");
const QLatin1String kPhotoStagingSuffix(".part");
// The database copy on its way into a dated folder: the database's name,
// ".backup-" and six letters or digits (the "XXXXXX" of its temporary
// file), and the files SQLite writes while it fills it.
const QLatin1String kDatabaseStagingInfix(".backup-");
const QLatin1String kDatabaseStagingSuffixes[] = {QLatin1String(".part"), QLatin1String(".part-journal")};
constexpr int kStagingRandomLength = 6;

// Whether name is a dated folder's: "Backup - yyyy.mm.dd".
bool isDatedFolderName(const QString& name)
{
    const QLatin1String prefix("Backup - ");
    return name.size() == prefix.size() + 10 && name.startsWith(prefix)
        && QDate::fromString(name.mid(prefix.size()), QStringLiteral("yyyy.MM.dd")).isValid();
}

// Flushes to the disk what was written in folder: with whole, the files of
// its whole file system (syncfs), else the folder's own names (fsync).
// Returns 0, or the errno of the failure.
int flushFolder(const QString& folder, bool whole)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int rc = whole ? ::syncfs(fd) : ::fsync(fd);
    const int code = rc == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

// Copies src over dst (paths as the system spells them) through a staging
// file of its own name in dst's folder, so a failed or cut-off copy never
// leaves half a file under the final name. On failure, *why says what
// failed in the operator's words and the log has the system's reason.
bool replaceFile(const QByteArray& src, const QByteArray& dstFolder, const QByteArray& dst, QString* why)
{
    CopyFailure failure;
    const QByteArray staging = copyToNewFileRaw(src, dstFolder, QByteArray(kPhotoStagingPrefix.data()),
                                                QByteArray(kPhotoStagingSuffix.data()), 0666, false, &failure);
    if (!staging.isEmpty()) {
        if (::rename(staging.constData(), dst.constData()) == 0)
            return true;
        const int code = errno;
        failure = {isNameRefusal(code, dst) ? CopyFailure::Step::NameRefused : CopyFailure::Step::Writing, code};
        ::unlink(staging.constData());
    }
    qCWarning(lcShell) << "copy of" << QFile::decodeName(src) << "to" << QFile::decodeName(dst)
                       << "failed:" << failure.reason();
    *why = failure.text();
    return false;
}

// The names of the photos a backup copies from the photo folder, as the
// system spells them, whatever bytes they hold, in the order of their bytes:
// every name matching isBackupPhotoName but a folder's (links whose file is
// gone included). Returns false with the errno when the folder cannot be
// listed.
bool listBackupPhotos(const QByteArray& photoFolder, QList<QByteArray>* photos, int* code)
{
    photos->clear();
    const int fd = ::open(photoFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *code = errno;
        return false;
    }
    QList<QByteArray> names;
    const bool listed = listFolderAt(fd, &names, code);
    for (const QByteArray& name : std::as_const(names)) {
        if (!isBackupPhotoName(QFile::decodeName(name)))
            continue;
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, 0) == 0 && S_ISDIR(st.st_mode))
            continue;
        photos->append(name);
    }
    ::close(fd);
    std::sort(photos->begin(), photos->end());
    return listed;
}

} // namespace

namespace {

// Makes destination/"Backup - <day>" where it is not there yet; *dated
// becomes its path. Returns false with the reason.
bool makeDatedFolder(const QString& destination, const QDate& day, QString* dated, QString* error)
{
    QDir dest(destination);
    if (destination.isEmpty() || !dest.exists()) {
        qCWarning(lcShell) << "backup folder" << destination << "not found";
        *error = QStringLiteral("%1 tidak ditemukan").arg(QDir::toNativeSeparators(destination));
        return false;
    }
    const QString folderName = backupFolderName(day);
    *dated = dest.filePath(folderName);
    // Made where nothing of its name is there yet (a disk or share that
    // may not be written can refuse even a folder that exists); whatever is
    // there is looked at below.
    const QByteArray datedPath = QFile::encodeName(*dated);
    struct stat there {};
    if (::lstat(datedPath.constData(), &there) != 0 && ::mkdir(datedPath.constData(), 0777) != 0
        && errno != EEXIST) {
        const int code = errno;
        qCWarning(lcShell) << "backup folder" << *dated << "cannot be made:" << std::strerror(code);
        *error = QStringLiteral("Folder %1 tidak dapat dibuat: %2")
                     .arg(QDir::toNativeSeparators(*dated), writeFailureText(code));
        return false;
    }
    // A link of the dated folder's name is not written through: the copies
    // would land outside the chosen folder, where no clean-up looks.
    const QFileInfo datedInfo(*dated);
    if (datedInfo.isSymLink() || !datedInfo.isDir()) {
        qCWarning(lcShell) << "backup folder" << *dated << "is no folder of its own (a link or a file)";
        *error = QStringLiteral("Folder %1 tidak dapat dibuat").arg(QDir::toNativeSeparators(*dated));
        return false;
    }
    return true;
}

// Why the database copy could not be written as target, in the operator's
// words: the destination's reason for the errno code (the system's own text
// where the program has no words for it).
QString notWrittenText(const QString& target, int code)
{
    return QStringLiteral("%1 tidak dapat ditulis: %2").arg(QDir::toNativeSeparators(target), writeFailureReason(code));
}

// Whether the backup was asked to stop.
bool stopAsked(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// Writes the database copy into the dated folder (see copyDatabaseToBackup).
// Asked to stop before the copy takes its name, it leaves nothing and sets
// *stopped.
bool copyDatabaseInto(const BackupDatabase& database, const QString& dated, QString* error,
                      const BackupWatcher& watch, const std::atomic<bool>* stop = nullptr, bool* stopped = nullptr)
{
    const auto stopNow = [&] {
        if (!stopAsked(stop))
            return false;
        qCInfo(lcShell) << "backup into" << dated << "stopped before the database copy took its name";
        if (stopped)
            *stopped = true;
        return true;
    };
    // The copy is written under a new name and checked like a restore checks
    // its file; only a whole copy takes the place of an older one.
    const QString& databaseFile = database.file;
    const QString name = QFileInfo(databaseFile).fileName();
    const QString target = QDir(dated).filePath(name);
    const QString staging = name + kDatabaseStagingInfix;
    QString why;
    QString copy;
    if (database.open) {
        // The copy's name is taken by an empty file of its own, which the
        // copy then replaces.
        QByteArray slot;
        int code = 0;
        const int fd = createNewFileRaw(QFile::encodeName(dated), QFile::encodeName(staging), QByteArray(), 0600,
                                        &slot, &code);
        if (fd < 0) {
            qCWarning(lcDb) << "backup copy of" << databaseFile << "cannot be made in" << dated << ":"
                            << std::strerror(code);
            why = notWrittenText(target, code);
        } else {
            ::close(fd);
            try {
                // A connection of this thread's own reads what is committed.
                const std::unique_ptr<Connection> reader = database.open();
                if (reader->backupTo(QFile::decodeName(slot), [&watch, stop] {
                        if (watch)
                            watch(BackupStep::DatabaseStep);
                        return !stopAsked(stop);
                    })) {
                    copy = QFile::decodeName(slot);
                } else {
                    ::unlink(slot.constData());
                    stopNow();
                    return false;
                }
            } catch (const DbError& e) {
                ::unlink(slot.constData());
                qCWarning(lcDb) << "backup of" << databaseFile << "failed:" << e.text();
                // What the copy's own files met is the destination's fault,
                // told with its reason; anything else is the database's.
                const int refused = e.systemCode() != 0 ? e.systemCode() : e.fault() == DbFault::Full ? ENOSPC : 0;
                why = refused != 0 ? notWrittenText(target, refused) : databaseErrorText(e);
            }
        }
    } else {
        CopyFailure failure;
        copy = copyToNewFile(databaseFile, dated, staging, &failure);
        if (copy.isEmpty()) {
            qCWarning(lcDb) << "copy of" << databaseFile << "failed:" << failure.reason();
            why = failure.step == CopyFailure::Step::Writing ? notWrittenText(target, failure.code) : failure.text();
        }
    }
    if (copy.isEmpty()) {
        qCWarning(lcDb) << "backup copy of" << databaseFile << "failed:" << why;
        if (error)
            *error = why;
        return false;
    }
    try {
        checkDatabaseCopy(copy);
    } catch (const DbError& e) {
        qCWarning(lcDb) << "backup copy" << copy << "is not whole:" << e.text();
        QFile::remove(copy);
        if (error)
            *error = QStringLiteral("Salinan database tidak utuh. ") + databaseFaultText(e.fault());
        return false;
    }
    if (watch)
        watch(BackupStep::DatabaseCopied);
    if (stopNow()) {
        QFile::remove(copy);
        return false;
    }
    if (int code = 0; !renameOver(copy, target, &code)) {
        qCWarning(lcDb) << "backup copy" << copy << "cannot take the name" << target << ":" << std::strerror(code);
        QFile::remove(copy);
        if (error)
            *error = notWrittenText(target, code);
        return false;
    }
    // The new name on the disk too, before the backup is told finished.
    if (const int code = flushFolder(dated, false)) {
        qCWarning(lcShell) << "backup folder" << dated << "cannot be flushed:" << std::strerror(code);
        if (error)
            *error = notWrittenText(target, code);
        return false;
    }
    return true;
}

// Copies the photos (see copyBackupPhotos); asked to stop, it ends after
// the photo being copied and sets *stopped.
bool copyPhotos(const QString& photoFolder, const QString& destination, QString* error, const BackupWatcher& watch,
                const std::atomic<bool>* stop, bool* stopped, std::atomic<int>* listed);

} // namespace

BackupDatabase backupDatabase(const QString& databaseFile)
{
    BackupDatabase database{databaseFile, {}, 1};
    if (hasDbConnection() && dbConnection().isOpen() && sameFile(dbConnection().path(), databaseFile)) {
        database.open = dbConnection().opener();
        try {
            database.steps = std::max(1, dbConnection().backupStepCount());
        } catch (const DbError& e) {
            qCInfo(lcDb) << "pages of" << databaseFile << "not counted:" << e.text();
        }
    }
    return database;
}

bool copyDatabaseToBackup(const QString& databaseFile, const QString& destination, QString* error,
                          const QDate& day, const BackupWatcher& watch)
{
    QString dated;
    QString why;
    if (!makeDatedFolder(destination, day, &dated, &why)) {
        if (error)
            *error = why;
        return false;
    }
    return copyDatabaseInto(backupDatabase(databaseFile), dated, error, watch);
}

bool isBackupLeftoverName(const QString& fileName, const QString& databaseFileName)
{
    QStringView rest(fileName);
    if (rest.startsWith(kPhotoStagingPrefix) && rest.endsWith(kPhotoStagingSuffix)) {
        rest = rest.mid(kPhotoStagingPrefix.size());
        rest.chop(kPhotoStagingSuffix.size());
        return isRandomNamePart(rest, kStagingRandomLength);
    }
    const QString prefix = databaseFileName + kDatabaseStagingInfix;
    if (databaseFileName.isEmpty() || !rest.startsWith(prefix))
        return false;
    rest = rest.mid(prefix.size());
    for (const QLatin1String& suffix : kDatabaseStagingSuffixes) {
        if (rest.size() == kStagingRandomLength + suffix.size() && rest.endsWith(suffix)) {
            rest.chop(suffix.size());
            break;
        }
    }
    return isRandomNamePart(rest, kStagingRandomLength);
}

int removeBackupLeftovers(const QString& destination, const QString& databaseFileName)
{
    const auto isLeftover = [&databaseFileName](const QString& name) {
        return isBackupLeftoverName(name, databaseFileName);
    };
    // The chosen folder is followed when it is a link (the operator chose
    // it); nothing in it is: every name below is looked at and removed
    // relative to the folder open here.
    const int destFd = ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (destFd < 0) {
        const int code = errno;
        qCWarning(lcShell) << "backup folder" << destination << "cannot be opened:" << std::strerror(code);
        return 0;
    }
    int removed = removeLeftoversAt(destFd, destination, isLeftover, lcShell(), "unfinished backup files");
    QList<QByteArray> names;
    int code = 0;
    if (!listFolderAt(destFd, &names, &code))
        qCWarning(lcShell) << "backup folder" << destination << "cannot be listed:" << std::strerror(code);
    for (const QByteArray& name : names) {
        if (!isDatedFolderName(QFile::decodeName(name)))
            continue;
        const QString dated = QDir(destination).filePath(QFile::decodeName(name));
        // A link of a dated folder's name is not entered: what it points to
        // is outside the chosen folder.
        const int datedFd = ::openat(destFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (datedFd < 0) {
            const int why = errno;
            if (why == ELOOP || why == ENOTDIR)
                qCInfo(lcShell) << dated << "is no folder of its own (a link or a file) and stays";
            else if (why != ENOENT)
                qCWarning(lcShell) << "backup folder" << dated << "cannot be opened:" << std::strerror(why);
            continue;
        }
        removed += removeLeftoversAt(datedFd, dated, isLeftover, lcShell(), "unfinished backup files");
        // A dated folder that a backup cut off left without its database copy.
        QList<QByteArray> inside;
        const bool empty = listFolderAt(datedFd, &inside) && inside.isEmpty();
        ::close(datedFd);
        if (empty) {
            // Removing a name never follows a link: a link put there meanwhile fails with ENOTDIR.
            if (::unlinkat(destFd, name.constData(), AT_REMOVEDIR) == 0) {
                qCInfo(lcShell) << "empty backup folder" << dated << "removed";
            } else {
                const int why = errno;
                qCWarning(lcShell) << "empty backup folder" << dated << "cannot be removed:" << std::strerror(why);
            }
        }
    }
    ::close(destFd);
    return removed;
}

BackupOutcome makeBackup(const QString& databaseFile, const QString& photoFolder, const QString& destination,
                         const QDate& day, const BackupWatcher& watch)
{
    return runBackup(backupDatabase(databaseFile), photoFolder, destination, day, watch);
}

BackupOutcome runBackup(const BackupDatabase& database, const QString& photoFolder, const QString& destination,
                        const QDate& day, const BackupWatcher& watch, const std::atomic<bool>* stop,
                        std::atomic<int>* photosListed)
{
    const QString& databaseFile = database.file;
    BackupOutcome out;
    {
        // Another program's backup into the same folder keeps its files.
        const FolderLock alone(destination, LOCK_EX | LOCK_NB);
        if (alone.held())
            removeBackupLeftovers(destination, QFileInfo(databaseFile).fileName());
        else if (alone.takenElsewhere())
            qCInfo(lcShell) << "another backup works in" << destination << "- its files stay";
    }
    const FolderLock underWay(destination, LOCK_SH);
    QString dated;
    if (!makeDatedFolder(destination, day, &dated, &out.databaseError)) {
        // Nothing is copied then; the photos that stay out are counted.
        QList<QByteArray> photos;
        int code = 0;
        if (listBackupPhotos(QFile::encodeName(photoFolder), &photos, &code) && !photos.isEmpty())
            out.photoErrors = QStringLiteral("semua %1 foto di %2")
                                  .arg(photos.size())
                                  .arg(QDir::toNativeSeparators(photoFolder));
        return out;
    }
    if (QFileInfo(photoFolder).isDir()) {
        copyPhotos(photoFolder, destination, &out.photoErrors, watch, stop, &out.stopped, photosListed);
        if (out.stopped)
            return out;
    } else {
        qCWarning(lcShell) << "photos folder" << photoFolder << "not found, no photo is backed up";
        out.photoFolderMissing = true;
        if (photosListed)
            *photosListed = 0;
    }
    // Every photo is on the disk before the database copy takes its name, so
    // that a folder holding the copy is a finished backup even after a power
    // cut.
    if (const int code = flushFolder(destination, true)) {
        qCWarning(lcShell) << "backup folder" << destination << "cannot be flushed:" << std::strerror(code);
        out.databaseError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(destination), writeFailureText(code));
        return out;
    }
    if (stopAsked(stop)) {
        out.stopped = true;
        return out;
    }
    copyDatabaseInto(database, dated, &out.databaseError, watch, stop, &out.stopped);
    return out;
}

bool isBackupPhotoName(const QString& fileName)
{
    // "*.jpg*": ".jpg" anywhere in the name, whatever follows it; and the
    // photos the program stores as PNG, which that pattern leaves out.
    return fileName.contains(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

bool copyBackupPhotos(const QString& photoFolder, const QString& destination, QString* error,
                      const BackupWatcher& watch)
{
    return copyPhotos(photoFolder, destination, error, watch, nullptr, nullptr, nullptr);
}

namespace {

bool copyPhotos(const QString& photoFolder, const QString& destination, QString* error, const BackupWatcher& watch,
                const std::atomic<bool>* stop, bool* stopped, std::atomic<int>* listed)
{
    // Names are listed and copied as the system spells them: a name that is
    // no valid text (a byte no character) is copied all the same, under the
    // same bytes.
    const QByteArray from = QFile::encodeName(photoFolder);
    const QByteArray to = QFile::encodeName(destination);
    QList<QByteArray> photos;
    int code = 0;
    // A folder that cannot be listed is told, never taken for one without photos.
    const bool read = listBackupPhotos(from, &photos, &code);
    if (listed)
        *listed = int(photos.size());
    if (!read) {
        qCWarning(lcShell) << "photos folder" << photoFolder << "cannot be listed:" << std::strerror(code);
        if (error)
            *error = QStringLiteral("semua foto di %1 (%2)")
                         .arg(QDir::toNativeSeparators(photoFolder),
                              code == EACCES || code == EPERM ? QStringLiteral("folder tidak boleh dibaca")
                                                              : QStringLiteral("folder tidak dapat dibaca"));
        return false;
    }
    QStringList failed;
    int failures = 0;
    // Every name the folder lists is tried, also a link whose file is gone
    // and a file this account may not read: each that does not copy is named.
    for (const QByteArray& name : std::as_const(photos)) {
        if (stopAsked(stop)) {
            qCInfo(lcShell) << "backup into" << destination << "stopped after" << (&name - photos.constData())
                            << "of" << photos.size() << "photos";
            *stopped = true;
            break;
        }
        QString why;
        if (!replaceFile(from + '/' + name, to, to + '/' + name, &why)) {
            // The first ten by name, then how many more.
            if (++failures <= kNamedPhotoFailures)
                failed << QStringLiteral("%1 (%2)").arg(QFile::decodeName(name), why);
        } else if (watch) {
            watch(BackupStep::PhotoCopied);
        }
    }
    if (failures > kNamedPhotoFailures)
        failed << QStringLiteral("\u2026 dan %1 foto lainnya").arg(failures - kNamedPhotoFailures);
    if (!failed.isEmpty()) {
        if (error)
            *error = failed.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

} // namespace

// ---- The window ------------------------------------------------------------

BackupWindow::BackupWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Back Up"));
    setObjectName(QLatin1String(backupwindow::Window));
    form::centreWhenFirstShown(this);
    form::answerKeys(this); // no control of the window answers Escape
    databasePath_ = databasePath();

    auto* image1 = new QLabel(this);
    image1->setObjectName(QLatin1String(backupwindow::Image1));
    image1->setFrameShape(QFrame::Box);
    image1->setLineWidth(1);
    image1->setScaledContents(true);
    image1->setFixedSize(104, 150);
    image1->setPixmap(backupPicture(QSize(104, 150)));

    QLabel* label14 = windowHeading(this, backupwindow::Label14, QStringLiteral("Backup Database"));

    auto* label1 = new QLabel(QStringLiteral("Backup Destination"), this);
    label1->setObjectName(QLatin1String(backupwindow::Label1));
    txtDestination_ = new QLineEdit(this);
    txtDestination_->setObjectName(QLatin1String(backupwindow::txtDestination));
    txtDestination_->setReadOnly(true);
    txtDestination_->setMinimumWidth(300);
    label1->setBuddy(txtDestination_);

    auto* cmdBrowse = cmdBrowse_ = new QPushButton(QStringLiteral("Open"), this);
    cmdBrowse->setObjectName(QLatin1String(backupwindow::cmdbrowse));
    cmdBrowse->setToolTip(QStringLiteral("Browse"));
    cmdBrowse->setAutoDefault(false);
    auto* command1 = command1_ = new QPushButton(QStringLiteral("Tutup"), this);
    command1->setObjectName(QLatin1String(backupwindow::Command1));
    command1->setAutoDefault(false);
    command1->setMinimumWidth(84);

    const QString status = QStringLiteral("color: #000080; font-weight: bold;");
    lblInform_ = new QLabel(QStringLiteral("Creating backup......."), this);
    lblInform_->setObjectName(QLatin1String(backupwindow::lblInform));
    lblInform_->setStyleSheet(status);
    lblCount_ = new QLabel(QStringLiteral("(0%)..."), this);
    lblCount_->setObjectName(QLatin1String(backupwindow::lblCount));
    lblCount_->setStyleSheet(status);
    {
        QFont f = lblCount_->font();
        f.setBold(true);
        lblCount_->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("(100%)...")) + 4);
    }
    progStat_ = new QProgressBar(this);
    progStat_->setObjectName(QLatin1String(backupwindow::progStat));
    progStat_->setRange(0, 100);
    progStat_->setValue(0);
    progStat_->setTextVisible(false);
    // The status keeps its place while hidden, so the window does not jump.
    for (QWidget* wdg : {static_cast<QWidget*>(lblInform_), static_cast<QWidget*>(lblCount_),
                         static_cast<QWidget*>(progStat_)}) {
        QSizePolicy sp = wdg->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        wdg->setSizePolicy(sp);
        wdg->hide();
    }

    auto* destRow = new QHBoxLayout;
    destRow->addWidget(txtDestination_, 1);
    destRow->addWidget(cmdBrowse);

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(lblInform_);
    statusRow->addWidget(lblCount_);
    statusRow->addStretch(1);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(command1);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(label14);
    right->addSpacing(6);
    right->addWidget(label1);
    right->addLayout(destRow);
    right->addSpacing(4);
    right->addLayout(statusRow);
    right->addWidget(progStat_);
    right->addStretch(1);
    right->addLayout(closeRow);

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(12, 12, 14, 12);
    main->setSpacing(14);
    main->addWidget(image1, 0, Qt::AlignTop);
    main->addLayout(right, 1);
    main->setSizeConstraint(QLayout::SetFixedSize);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QLatin1String(backupwindow::Timer1));
    timer1_->setInterval(25);
    connect(timer1_, &QTimer::timeout, this, &BackupWindow::tick);
    connect(cmdBrowse, &QPushButton::clicked, this, &BackupWindow::onBrowse);
    connect(command1, &QPushButton::clicked, this, &QDialog::reject);
    timer1_->start();
}

namespace {

std::function<void(BackupStep)>& backupStepHook()
{
    static std::function<void(BackupStep)> hook;
    return hook;
}

} // namespace

void setBackupStepHook(std::function<void(BackupStep)> hook)
{
    backupStepHook() = std::move(hook);
}

// A backup under way: what its thread and the window's timer share.
struct BackupWindow::Run {
    QString destination;
    std::atomic<bool> stop{false};
    int databaseSteps = 0;       // the steps of the database copy
    std::atomic<int> photos{-1}; // the photos it copies, once listed
    std::atomic<int> done{0};    // the steps it was told of so far
    std::atomic<bool> ended{false};
    BackupOutcome outcome; // read once the thread is joined
};

BackupWindow::~BackupWindow()
{
    // Never left running without its window: it stops after the file being copied.
    if (run_)
        run_->stop = true;
    if (worker_.joinable())
        worker_.join();
}

void BackupWindow::onBrowse()
{
    const QString folder = browseForBackupFolder(this, QStringLiteral("Select backup path"));
    if (folder.isEmpty())
        return;
    txtDestination_->setText(folder);
    // Another folder: the backup under way stops after the file being
    // copied, and the next tick starts it again into the folder chosen; the
    // same folder again lets it go on. After a failure, a folder chosen
    // again is backed up afresh.
    if (run_ && run_->destination != folder)
        run_->stop = true;
    halted_ = false;
    if (!timer1_->isActive())
        timer1_->start();
}

void BackupWindow::halt()
{
    timer1_->stop();
    halted_ = true;
    // A backup that failed is not shown as partly done: the bar goes back.
    if (progStat_->isVisible())
        showProgress(0);
}

void BackupWindow::tick()
{
    if (run_) {
        follow();
        return;
    }
    if (halted_ || progStat_->value() >= 100 || closing_)
        return;
    const QString dest = txtDestination_->text();
    if (dest.isEmpty())
        return;
    if (!QFileInfo(dest).isDir()) {
        qCWarning(lcShell) << "backup folder" << dest << "not found";
        halt();
        msgBox(this, dest + QStringLiteral("tidak ditemukan"), MsgIcon::Critical, QStringLiteral("NISN"));
        return;
    }
    start(dest);
}

void BackupWindow::start(const QString& destination)
{
    auto run = std::make_shared<Run>();
    run->destination = destination;
    run_ = run;
    showProgress(0);
    // What the thread needs is read here, on the thread of the windows:
    // the program's connection is never touched by the backup's thread.
    const BackupDatabase database = backupDatabase(databasePath_);
    run->databaseSteps = database.steps;
    const QString photos = photosFolder();
    const QDate day = QDate::currentDate();
    worker_ = std::thread([run, database, photos, day, hook = backupStepHook()] {
        run->outcome = runBackup(
            database, photos, run->destination, day,
            [&run, &hook](BackupStep step) {
                if (hook)
                    hook(step);
                ++run->done;
            },
            &run->stop, &run->photos);
        run->ended = true;
    });
}

void BackupWindow::showProgress(int percent)
{
    lblCount_->setVisible(true);
    lblInform_->setVisible(true);
    progStat_->setVisible(true);
    progStat_->setValue(percent);
    lblCount_->setText(QStringLiteral("(%1%)...").arg(percent));
}

void BackupWindow::follow()
{
    // The share of the files copied; 100 only once the backup is whole.
    const int photos = run_->photos;
    const int total = photos < 0 ? 0 : photos + run_->databaseSteps;
    if (total > 0)
        showProgress(std::min(99, int(qint64(run_->done) * 100 / total)));
    if (!run_->ended)
        return;
    worker_.join();
    const std::shared_ptr<Run> run = std::move(run_);
    const BackupOutcome& out = run->outcome;
    if (closing_) {
        const int result = *closing_;
        closing_.reset();
        cmdBrowse_->setEnabled(true);
        command1_->setEnabled(true);
        timer1_->stop();
        QDialog::done(result);
        return;
    }
    if (out.stopped || run->destination != txtDestination_->text()) {
        // Another folder was chosen meanwhile: the next tick backs it up.
        showProgress(0);
        return;
    }
    if (!out.databaseError.isEmpty()) {
        // The photos that were not copied are told with it.
        QString text = QStringLiteral("Backup database gagal.\n") + out.databaseError;
        if (!out.photoErrors.isEmpty())
            text += QStringLiteral("\nFoto berikut juga gagal dicopy:\n") + out.photoErrors;
        else if (out.photoFolderMissing)
            text += QLatin1Char('\n') + QDir::toNativeSeparators(photosFolder())
                    + QStringLiteral(" folder tidak ditemukan");
        halt();
        msgBox(this, text, MsgIcon::Critical, QStringLiteral("Backup"));
        return;
    }
    if (out.photoFolderMissing) {
        halt();
        msgBox(this, QDir::toNativeSeparators(photosFolder()) + QStringLiteral(" folder tidak ditemukan"),
               MsgIcon::Exclamation, QStringLiteral("NISN"));
        return;
    }
    if (!out.photoErrors.isEmpty()) {
        halt();
        msgBox(this, QStringLiteral("Backup belum lengkap, foto berikut gagal dicopy:\n") + out.photoErrors,
               MsgIcon::Critical, QStringLiteral("Backup"));
        return;
    }
    timer1_->stop();
    showProgress(100);
    msgBox(this, QStringLiteral("Backup database complete"), MsgIcon::Information, QStringLiteral("Backup"));
    accept();
}

void BackupWindow::done(int r)
{
    if (run_) {
        // The backup stops after the file being copied; the window closes
        // once it has (the timer keeps watching it).
        run_->stop = true;
        if (!closing_)
            qCInfo(lcShell) << "backup into" << run_->destination << "asked to stop";
        closing_ = r;
        cmdBrowse_->setEnabled(false);
        command1_->setEnabled(false);
        if (!timer1_->isActive())
            timer1_->start();
        return;
    }
    timer1_->stop();
    QDialog::done(r);
}

void openBackupWindow(QWidget* owner)
{
    BackupWindow w(owner);
    w.exec();
}

} // namespace lumadex
