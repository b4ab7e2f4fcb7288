/*
 * Replaces the program's database with a file the operator chose, and provides the window for it.
 * restoreDatabaseFrom copies the source beside the database under a staging name and checks the
 * copy. It then takes the live connection's exclusive lock, keeps the live file under a second
 * name, renames the copy over the database and reopens the connection, putting the old file back
 * if the reopen fails. Leftover staging files are recognised by isRestoreStagingName and removed
 * by sweepRestoreStaging, and restoreNotice signals each completed restore.
 */
#include "shell/Restore.h"

#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileCopy.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/Prompts.h"
#include "shell/Db.h"
#include "shell/WindowPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

namespace lumadex {

namespace {

// Logs the reason and builds a Failed result whose text tells the operator the old database stays,
// with the reason on the line below.
RestoreResult failed(const QString& why)
{
    qCWarning(lcDb) << "restore failed:" << why;
    return {RestoreOutcome::Failed,
            QStringLiteral("Restore gagal, database lama tetap dipakai.\n") + why};
}

// Used when the copy fails checkDatabaseCopy: the fault's text comes first, with the cancellation
// note on its own line below.
RestoreResult refused(const QString& source, const DbError& e)
{
    qCWarning(lcDb) << "restore refused" << source << ":" << e.text();
    return {RestoreOutcome::Refused,
            databaseFaultText(e.fault()) + QStringLiteral("\nRestore dibatalkan, database lama tetap dipakai.")};
}

// A restore's own files in the database folder: a copy of the chosen file
// (".restore-" and six letters or digits after the database's name) and the
// live file's second name while the copy takes its place (the same, ".old").
const QLatin1String kStagingInfix(".restore-");
const QLatin1String kOldSuffix(".old");
constexpr int kStagingRandomLength = 6; // as many as the "XXXXXX" of the copy's name

} // namespace

bool isRestoreStagingName(const QString& fileName)
{
    // The ".old" suffix is cut only when exactly six characters come before it, so with base.mdb,
    // "base.mdb.restore-a1B2c3.old" is checked as "a1B2c3".
    const QString prefix = QFileInfo(databasePath()).fileName() + kStagingInfix;
    QStringView rest(fileName);
    if (!rest.startsWith(prefix))
        return false;
    rest = rest.mid(prefix.size());
    if (rest.size() == kStagingRandomLength + kOldSuffix.size() && rest.endsWith(kOldSuffix))
        rest.chop(kOldSuffix.size());
    return isRandomNamePart(rest, kStagingRandomLength);
}

int sweepRestoreStaging()
{
    const QString databaseFile = databasePath();
    const QDir folder = QFileInfo(databaseFile).absoluteDir();
    if (!folder.exists())
        return 0;
    // restoreDatabaseFrom holds the shared lock on this folder for its whole run, so this
    // exclusive lock, asked for without waiting, is refused while one is under way, and the sweep
    // then removes nothing.
    const FolderLock lock(folder.path(), LOCK_EX | LOCK_NB);
    if (lock.takenElsewhere()) {
        qCInfo(lcDb) << "a restore is under way in" << folder.path() << "- its files stay";
        return 0;
    }
    return removeLeftovers(folder.path(), isRestoreStagingName, lcDb(), "unfinished restore files");
}

RestoreResult restoreDatabaseFrom(const QString& source)
{
    const QString target = databasePath();
    const QFileInfo src(source);
    // An empty name or anything that is not a regular file, such as a folder or a missing path,
    // gives NoSuchFile with no reason.
    if (source.isEmpty() || !src.isFile()) {
        qCInfo(lcDb) << "restore: no file" << source;
        return {RestoreOutcome::NoSuchFile, QString()};
    }
    const QFileInfo tgt(target);
    // canonicalFilePath resolves links and relative parts, so the live database chosen by another
    // path is still caught; the check is skipped when no database file exists yet.
    if (tgt.exists() && src.canonicalFilePath() == tgt.canonicalFilePath()) {
        qCInfo(lcDb) << "restore refused:" << source << "is the database in use";
        return {RestoreOutcome::Refused,
                QStringLiteral("File tersebut adalah database yang sedang dipakai.")};
    }

    // The chosen file is only ever read: it is copied to a new file of its
    // own name beside the database, and that copy is checked and swapped in.
    const QString folder = tgt.absolutePath();
    QDir().mkpath(folder);
    // The restore's files beside the database are its own until it ends.
    const FolderLock underWay(folder, LOCK_SH);
    if (!underWay.held())
        qCInfo(lcDb) << "restore: the database folder" << folder << "is not locked; it goes on without";
    CopyFailure copyFailure;
    // The copy's name starts with the database's name and ".restore-", which is what
    // isRestoreStagingName and the sweep look for.
    const QString copy = copyToNewFile(source, folder, tgt.fileName() + kStagingInfix, &copyFailure);
    if (copy.isEmpty()) {
        qCWarning(lcDb) << "restore: copy of" << source << "into" << folder << "failed:" << copyFailure.reason();
        return failed(QStringLiteral("File tidak dapat dicopy: ") + copyFailure.text());
    }
    // RemoveLater deletes its path when it goes out of scope unless the path was cleared, so
    // copyGuard removes the copy on every early return.
    struct RemoveLater {
        QString path;
        ~RemoveLater() { if (!path.isEmpty()) QFile::remove(path); }
    } copyGuard{copy};
    try {
        checkDatabaseCopy(copy);
    } catch (const DbError& e) {
        return refused(source, e);
    }
    // The copy takes on the live file's permissions, so the swap does not change who may read or
    // write the database.
    if (tgt.exists())
        QFile::setPermissions(copy, QFile::permissions(target));

    // Without an open shared connection no lock is taken and no reopen follows; the swap then runs
    // without the database lock.
    Connection* conn = hasDbConnection() && dbConnection().isOpen() ? &dbConnection() : nullptr;
    // No other program may be inside a transaction on the file while it is
    // swapped: hold its exclusive lock until the new file has the name.
    if (conn) {
        try {
            conn->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        } catch (const DbError& e) {
            qCWarning(lcDb) << "restore: no exclusive lock on" << target << ":" << e.text();
            return failed(databaseFaultText(e.fault()));
        }
    }
    // letGo ends the exclusive transaction by rolling it back; a failure there is only logged and
    // does not change the result.
    auto letGo = [conn] {
        try {
            if (conn)
                conn->rollback();
        } catch (const DbError& e) {
            qCWarning(lcDb) << "restore: the lock was not let go:" << e.text();
        }
    };

    // The live file keeps a second name until the connection works on the
    // restored one, so a failure can put it back.
    RemoveLater oldGuard;
    if (tgt.exists()) {
        const QString old = copy + kOldSuffix;
        // link gives the live file a second name without copying it, so its contents stay
        // reachable under the ".old" name after the rename takes the database's name.
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(old).constData()) != 0) {
            // A file system without second names for a file: a copy keeps
            // the live file, under a restore's own name while it is written.
            const int linkCode = errno;
            CopyFailure keepFailure;
            const QString kept = copyToNewFile(target, folder, tgt.fileName() + kStagingInfix, &keepFailure);
            int code = 0;
            // The kept copy is renamed to the ".old" name. If that rename fails, the partial copy
            // is removed and keepFailure is reset to the rename's error code, so the message names
            // the step that failed.
            if (kept.isEmpty() || !renameOver(kept, old, &code)) {
                if (!kept.isEmpty()) {
                    QFile::remove(kept);
                    keepFailure = {CopyFailure::Step::Writing, code};
                }
                qCWarning(lcDb) << "restore:" << target << "not kept as" << old << "- no link:"
                                << std::strerror(linkCode) << "- no copy:" << keepFailure.reason();
                letGo();
                return failed(QStringLiteral("%1 tidak dapat disimpan sementara: %2")
                                  .arg(QDir::toNativeSeparators(target), keepFailure.text()));
            }
        }
        // From here the kept old file is removed when the function returns, on success or failure,
        // unless it has been renamed back over the database.
        oldGuard.path = old;
    }
    if (int code = 0; !renameOver(copy, target, &code)) {
        qCWarning(lcDb) << "restore:" << copy << "cannot take the name" << target << ":" << std::strerror(code);
        letGo();
        return failed(QStringLiteral("%1 tidak dapat diganti: %2")
                          .arg(QDir::toNativeSeparators(target), writeFailureText(code)));
    }
    // The copy now holds the database's name, so its guard must not remove it.
    copyGuard.path.clear();
    letGo();
    if (conn) {
        try {
            // If the restored file does not open, the kept old file is renamed back and the
            // connection reopened on it. A failure of either step is logged as critical, and the
            // result is Failed either way.
            conn->reopen();
        } catch (const DbError& e) {
            int back = 0;
            if (!oldGuard.path.isEmpty() && renameOver(oldGuard.path, target, &back))
                oldGuard.path.clear();
            else
                qCCritical(lcDb) << "restore: the old database could not be put back:"
                                 << (back != 0 ? std::strerror(back) : "it was not kept");
            try {
                conn->reopen();
            } catch (const DbError& again) {
                qCCritical(lcDb) << "restore: the old database does not open again:" << again.text();
            }
            qCWarning(lcDb) << "restore: the restored database does not open:" << e.text();
            return failed(databaseErrorText(e));
        }
    }
    // The card layout in memory came from the old file.
    discardSharedLayout();
    // Reached after a successful swap and reopen, or after a swap done with no open connection.
    emit restoreNotice().databaseRestored();
    return {RestoreOutcome::Restored, QString()};
}

RestoreNotice& restoreNotice()
{
    // One notice object for the whole program, created on first use.
    static RestoreNotice notice;
    return notice;
}

// ---- The window ------------------------------------------------------------

RestoreWindow::RestoreWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Restore"));
    setObjectName(QLatin1String(restorewindow::Window));
    form::centreWhenFirstShown(this);
    form::answerKeys(this); // no control of the window answers Escape

    auto* picture1 = new QLabel(this);
    picture1->setObjectName(QLatin1String(restorewindow::Picture1));
    const QPixmap pic = restorePicture(QSize(96, 96));
    picture1->setPixmap(pic);
    picture1->setFixedSize(pic.size());

    QLabel* label14 = windowHeading(this, restorewindow::Label14, QStringLiteral("Restore Database"));

    auto* label1 = new QLabel(QStringLiteral("Pilih file database"), this);
    label1->setObjectName(QLatin1String(restorewindow::Label1));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QLatin1String(restorewindow::Text1));
    text1_->setMinimumWidth(300);
    label1->setBuddy(text1_);

    auto* command1 = new QPushButton(QStringLiteral("..."), this);
    command1->setObjectName(QLatin1String(restorewindow::Command1));
    QFont bold = command1->font();
    bold.setBold(true);
    command1->setFont(bold);
    command1->setFixedWidth(36);
    auto* cmdRestore = new QPushButton(QStringLiteral("Restore"), this);
    cmdRestore->setObjectName(QLatin1String(restorewindow::cmdrestore));
    auto* command2 = new QPushButton(QStringLiteral("Tutup"), this);
    command2->setObjectName(QLatin1String(restorewindow::Command2));
    // No button becomes the default, so Enter in the file box neither starts a restore nor closes
    // the window.
    for (QPushButton* b : {command1, cmdRestore, command2})
        b->setAutoDefault(false);
    cmdRestore->setMinimumWidth(84);
    command2->setMinimumWidth(84);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(text1_, 1);
    fileRow->addWidget(command1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRestore);
    buttons->addWidget(command2);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(label14);
    right->addSpacing(6);
    right->addWidget(label1);
    right->addLayout(fileRow);
    right->addStretch(1);
    right->addSpacing(8);
    right->addLayout(buttons);

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(12, 12, 14, 12);
    main->setSpacing(14);
    main->addWidget(picture1, 0, Qt::AlignTop);
    main->addLayout(right, 1);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(command1, &QPushButton::clicked, this, &RestoreWindow::onChoose);
    connect(cmdRestore, &QPushButton::clicked, this, &RestoreWindow::onRestore);
    connect(command2, &QPushButton::clicked, this, &QDialog::reject);
}

void RestoreWindow::onChoose()
{
    // Like the open dialog of old, a cancel leaves its last file name, which
    // the box then shows again.
    const QString chosen = prompts().openFile(this, QStringLiteral("Pilih  Database"),
                                              QStringLiteral("Acces File (*.mdb)"), QString());
    if (!chosen.isEmpty())
        dialogFileName_ = chosen;
    // The box is always set to the dialog's last name, so after a cancel it replaces whatever the
    // operator had typed.
    text1_->setText(dialogFileName_);
}

void RestoreWindow::onRestore()
{
    const QString source = text1_->text();
    if (source.isEmpty()) {
        msgBox(this, QStringLiteral("Pilih File database terlebihdahulu"), MsgIcon::Information,
               QStringLiteral("Restore"));
        return;
    }
    const RestoreResult r = restoreDatabaseFrom(source);
    switch (r.outcome) {
    // A name that names no file gets no message; the window just stays open.
    case RestoreOutcome::NoSuchFile:
        return;
    case RestoreOutcome::Refused:
    case RestoreOutcome::Failed:
        msgBox(this, r.reason, MsgIcon::Critical, QStringLiteral("Restore"));
        return;
    case RestoreOutcome::Restored:
        msgBox(this, QStringLiteral("Restore Complete"), MsgIcon::Information, QStringLiteral("Restore"));
        return;
    }
}

void openRestoreWindow(QWidget* owner)
{
    // exec() blocks until the window closes, and the window is destroyed on return.
    RestoreWindow w(owner);
    w.exec();
}

} // namespace lumadex
