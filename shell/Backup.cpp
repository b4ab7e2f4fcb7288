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
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

// Why a photo could not be copied, in the operator's words: reading the
// photo, or writing into the chosen folder.
QString readFailureText(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("file tidak ditemukan");
    case EACCES:
    case EPERM:
        return QStringLiteral("file tidak boleh dibaca");
    default:
        return QStringLiteral("file tidak dapat dibaca");
    }
}

QString writeFailureText(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("disk tujuan penuh");
    case EROFS:
        return QStringLiteral("folder tujuan hanya dapat dibaca");
    case EACCES:
    case EPERM:
        return QStringLiteral("folder tujuan tidak boleh ditulis");
    default:
        return QStringLiteral("tidak dapat ditulis ke folder tujuan");
    }
}

// Copies src over dst through a temporary file, so a failed copy never
// leaves half a file under the final name. On failure, *why says what
// failed in the operator's words and the log has the system's reason.
bool replaceFile(const QString& src, const QString& dst, QString* why)
{
    const QByteArray in = QFile::encodeName(src);
    const QByteArray tmp = QFile::encodeName(dst + QStringLiteral(".part"));
    const auto failedFor = [&](const QString& text, const char* reason) {
        qCWarning(lcShell) << "copy of" << src << "to" << dst << "failed:" << reason;
        *why = text;
        return false;
    };
    const auto failed = [&](const QString& text, int code) { return failedFor(text, std::strerror(code)); };
    // Without waiting: a pipe or a device under a photo's name is named, not
    // waited for or read without end.
    const int from = ::open(in.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0)
        return failed(readFailureText(errno), errno);
    struct stat st {};
    if (::fstat(from, &st) != 0) {
        const int code = errno;
        ::close(from);
        return failed(readFailureText(code), code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(from);
        return failedFor(QStringLiteral("bukan file biasa"), "not a regular file");
    }
    ::unlink(tmp.constData());
    const int to = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (to < 0) {
        const int code = errno;
        ::close(from);
        return failed(writeFailureText(code), code);
    }
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    int readCode = 0;
    int writeCode = 0;
    for (;;) {
        const ssize_t n = ::read(from, chunk.data(), std::size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readCode = errno;
        if (n <= 0)
            break;
        if ((writeCode = writeAllTo(to, chunk.constData(), n)) != 0)
            break;
    }
    ::close(from);
    if (::close(to) != 0 && writeCode == 0 && errno != EINTR)
        writeCode = errno;
    if (readCode == 0 && writeCode == 0 && ::rename(tmp.constData(), QFile::encodeName(dst).constData()) != 0)
        writeCode = errno;
    if (readCode != 0 || writeCode != 0) {
        ::unlink(tmp.constData());
        return readCode != 0 ? failed(readFailureText(readCode), readCode)
                             : failed(writeFailureText(writeCode), writeCode);
    }
    return true;
}

} // namespace

bool copyDatabaseToBackup(const QString& databaseFile, const QString& destination, QString* error,
                          const QDate& day)
{
    QDir dest(destination);
    if (destination.isEmpty() || !dest.exists()) {
        qCWarning(lcShell) << "backup folder" << destination << "not found";
        if (error)
            *error = QStringLiteral("%1 tidak ditemukan").arg(QDir::toNativeSeparators(destination));
        return false;
    }
    const QString folderName = backupFolderName(day);
    if (!dest.exists(folderName) && !dest.mkdir(folderName)) {
        qCWarning(lcShell) << "backup folder" << dest.filePath(folderName) << "cannot be made";
        if (error)
            *error = QStringLiteral("Folder %1 tidak dapat dibuat")
                         .arg(QDir::toNativeSeparators(dest.filePath(folderName)));
        return false;
    }
    // The copy is written under a new name and checked like a restore checks
    // its file; only a whole copy takes the place of an older one.
    const QString dated = dest.filePath(folderName);
    const QString name = QFileInfo(databaseFile).fileName();
    const QString target = QDir(dated).filePath(name);
    QString why;
    QString copy;
    if (hasDbConnection() && dbConnection().isOpen() && sameFile(dbConnection().path(), databaseFile)) {
        QTemporaryFile slot(QDir(dated).filePath(name + QStringLiteral(".backup-XXXXXX")));
        if (slot.open()) {
            try {
                dbConnection().backupTo(slot.fileName());
                slot.setAutoRemove(false);
                copy = slot.fileName();
            } catch (const DbError& e) {
                qCWarning(lcDb) << "backup of" << databaseFile << "failed:" << e.text();
                why = databaseErrorText(e);
            }
        } else {
            why = slot.errorString();
        }
    } else {
        copy = copyToNewFile(databaseFile, dated, name + QStringLiteral(".backup-"), &why);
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
    if (!renameOver(copy, target, &why)) {
        qCWarning(lcDb) << "backup copy" << copy << "cannot take the name" << target << ":" << why;
        QFile::remove(copy);
        if (error)
            *error = QStringLiteral("%1 tidak dapat ditulis: %2").arg(QDir::toNativeSeparators(target), why);
        return false;
    }
    return true;
}

bool isBackupPhotoName(const QString& fileName)
{
    // "*.jpg*": ".jpg" anywhere in the name, whatever follows it; and the
    // photos the program stores as PNG, which that pattern leaves out.
    return fileName.contains(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

bool copyBackupPhotos(const QString& photoFolder, const QString& destination, QString* error)
{
    // A folder that cannot be listed is told, never taken for one without photos.
    if (DIR* listing = ::opendir(QFile::encodeName(photoFolder).constData())) {
        ::closedir(listing);
    } else {
        const int code = errno;
        qCWarning(lcShell) << "photos folder" << photoFolder << "cannot be listed:" << std::strerror(code);
        if (error)
            *error = QStringLiteral("semua foto di %1 (%2)")
                         .arg(QDir::toNativeSeparators(photoFolder),
                              code == EACCES || code == EPERM ? QStringLiteral("folder tidak boleh dibaca")
                                                              : QStringLiteral("folder tidak dapat dibaca"));
        return false;
    }
    QDir src(photoFolder);
    QStringList failed;
    int failures = 0;
    // Every name the folder lists is tried, also a link whose file is gone
    // (which a listing of files alone leaves out) and a file this account
    // may not read: each that does not copy is named.
    const QFileInfoList files = src.entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (!isBackupPhotoName(fi.fileName()))
            continue;
        QString why;
        if (!replaceFile(fi.filePath(), QDir(destination).filePath(fi.fileName()), &why)) {
            // The first ten by name, then how many more.
            if (++failures <= kNamedPhotoFailures)
                failed << QStringLiteral("%1 (%2)").arg(fi.fileName(), why);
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

// ---- The window ------------------------------------------------------------

BackupWindow::BackupWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Back Up"));
    setObjectName(QLatin1String(backupwindow::Window));
    form::centreWhenFirstShown(this);
    form::answerEscape(this); // no control of the window answers Escape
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

    auto* cmdBrowse = new QPushButton(QStringLiteral("Open"), this);
    cmdBrowse->setObjectName(QLatin1String(backupwindow::cmdbrowse));
    cmdBrowse->setToolTip(QStringLiteral("Browse"));
    cmdBrowse->setAutoDefault(false);
    auto* command1 = new QPushButton(QStringLiteral("Tutup"), this);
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

void BackupWindow::onBrowse()
{
    const QString folder = browseForBackupFolder(this, QStringLiteral("Select backup path"));
    if (folder.isEmpty())
        return;
    txtDestination_->setText(folder);
    // A folder chosen again, or another one: its copies are made at the next tick.
    copiedFor_.clear();
    halted_ = false;
    if (!timer1_->isActive())
        timer1_->start();
}

void BackupWindow::halt()
{
    timer1_->stop();
    halted_ = true;
}

void BackupWindow::tick()
{
    if (halted_ || progStat_->value() >= 100)
        return;
    const QString dest = txtDestination_->text();
    if (dest.isEmpty())
        return;

    if (copiedFor_ != dest) {
        // The copies are made once per chosen folder; no tick runs meanwhile.
        const bool wasRunning = timer1_->isActive();
        timer1_->stop();
        if (!QFileInfo(dest).isDir()) {
            qCWarning(lcShell) << "backup folder" << dest << "not found";
            halt();
            msgBox(this, dest + QStringLiteral("tidak ditemukan"), MsgIcon::Critical, QStringLiteral("NISN"));
            return;
        }
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool copied = copyDatabaseToBackup(databasePath_, dest, &error);
        QApplication::restoreOverrideCursor();
        if (!copied) {
            halt();
            msgBox(this, QStringLiteral("Backup database gagal.\n") + error, MsgIcon::Critical,
                   QStringLiteral("Backup"));
            return;
        }
        const QString photos = photosFolder();
        if (!QFileInfo(photos).isDir()) {
            qCWarning(lcShell) << "photos folder" << photos << "not found, no photo is backed up";
            halt();
            msgBox(this, QDir::toNativeSeparators(photos) + QStringLiteral(" folder tidak ditemukan"),
                   MsgIcon::Exclamation, QStringLiteral("NISN"));
            return;
        }
        if (!copyBackupPhotos(photos, dest, &error)) {
            halt();
            msgBox(this, QStringLiteral("Backup belum lengkap, foto berikut gagal dicopy:\n") + error,
                   MsgIcon::Critical, QStringLiteral("Backup"));
            return;
        }
        copiedFor_ = dest;
        if (wasRunning)
            timer1_->start();
    }

    lblCount_->setVisible(true);
    lblInform_->setVisible(true);
    progStat_->setVisible(true);
    progStat_->setValue(qMin(100, progStat_->value() + 2));
    updateProgressLabel();
    if (progStat_->value() >= 100) {
        timer1_->stop();
        msgBox(this, QStringLiteral("Backup database complete"), MsgIcon::Information,
               QStringLiteral("Backup"));
        accept();
    }
}

void BackupWindow::updateProgressLabel()
{
    if (percent_ < 100) {
        percent_ += 2;
        lblCount_->setText(QStringLiteral("(%1%)...").arg(percent_));
    }
}

void BackupWindow::done(int r)
{
    timer1_->stop();
    QDialog::done(r);
}

void openBackupWindow(QWidget* owner)
{
    BackupWindow w(owner);
    w.exec();
}

} // namespace lumadex
