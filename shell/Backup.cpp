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

// Copies src over dst through a temporary file, so a failed copy never
// leaves half a file under the final name.
bool replaceFile(const QString& src, const QString& dst, QString* error)
{
    const QString tmp = dst + QStringLiteral(".part");
    QFile::remove(tmp);
    QFile in(src);
    if (!in.copy(tmp)) {
        if (error)
            *error = in.errorString();
        QFile::remove(tmp);
        return false;
    }
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::WriteOwner);
    if (QFileInfo::exists(dst) && !QFile::remove(dst)) {
        if (error)
            *error = QStringLiteral("%1 tidak dapat ditimpa").arg(QDir::toNativeSeparators(dst));
        QFile::remove(tmp);
        return false;
    }
    if (!QFile::rename(tmp, dst)) {
        if (error)
            *error = QStringLiteral("%1 tidak dapat ditulis").arg(QDir::toNativeSeparators(dst));
        QFile::remove(tmp);
        return false;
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
    // "*.jpg*": ".jpg" anywhere in the name, whatever follows it.
    const int at = fileName.indexOf(QLatin1String(".jpg"), 0, Qt::CaseInsensitive);
    return at >= 0;
}

bool copyBackupPhotos(const QString& photoFolder, const QString& destination, QString* error)
{
    QDir src(photoFolder);
    QStringList failed;
    const QFileInfoList files = src.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files) {
        if (!isBackupPhotoName(fi.fileName()))
            continue;
        QString why;
        if (!replaceFile(fi.filePath(), QDir(destination).filePath(fi.fileName()), &why)) {
            qCWarning(lcShell) << "backup of photo" << fi.filePath() << "failed:" << why;
            failed << fi.fileName();
        }
    }
    if (!failed.isEmpty()) {
        if (error)
            *error = failed.join(QStringLiteral(", "));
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
            msgBox(this, QStringLiteral("Foto gagal dicopy: ") + error, MsgIcon::Critical,
                   QStringLiteral("Backup"));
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
