#include "shell/Restore.h"

#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/Prompts.h"
#include "shell/Db.h"
#include "shell/WindowPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumadex {

namespace {

const QString kStudentTable = QStringLiteral("tblanggota");

bool opensAsOurDatabase(Connection* conn, const QString& file)
{
    if (conn)
        return conn->fileOpensWithKey(file, kStudentTable);
    try {
        return Connection::open(file, databasePassword())->hasTable(kStudentTable);
    } catch (const DbError&) {
        return false;
    }
}

RestoreResult failed(const QString& why)
{
    return {RestoreOutcome::Failed,
            QStringLiteral("Restore gagal, database lama tetap dipakai.\n") + why};
}

} // namespace

RestoreResult restoreDatabaseFrom(const QString& source)
{
    const QString target = databasePath();
    const QFileInfo src(source);
    if (source.isEmpty() || !src.isFile())
        return {RestoreOutcome::NoSuchFile, QString()};
    const QFileInfo tgt(target);
    if (tgt.exists() && src.canonicalFilePath() == tgt.canonicalFilePath())
        return {RestoreOutcome::Refused,
                QStringLiteral("File tersebut adalah database yang sedang dipakai.")};

    Connection* conn = hasDbConnection() ? &dbConnection() : nullptr;
    if (conn && !conn->isOpen())
        conn = nullptr;
    if (!opensAsOurDatabase(conn, source))
        return {RestoreOutcome::Refused,
                QStringLiteral("File tersebut bukan database yang dapat di-restore.")};

    // Copy beside the database first, so the swap itself is two renames.
    QDir().mkpath(tgt.absolutePath());
    const QString tmp = target + QStringLiteral(".restore");
    const QString old = target + QStringLiteral(".old");
    QFile::remove(tmp);
    QFile in(source);
    if (!in.copy(tmp)) {
        const QString why = in.errorString();
        QFile::remove(tmp);
        return failed(why);
    }
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::WriteOwner);
    if (!opensAsOurDatabase(conn, tmp)) {
        QFile::remove(tmp);
        return failed(QStringLiteral("Salinan file tidak dapat dibaca."));
    }

    auto reopenOld = [conn] {
        if (!conn)
            return;
        try {
            conn->reopen();
        } catch (const DbError&) {
        }
    };

    if (conn)
        conn->close();
    QFile::remove(old);
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld && !QFile::rename(target, old)) {
        QFile::remove(tmp);
        reopenOld();
        return failed(QStringLiteral("%1 tidak dapat diganti.").arg(QDir::toNativeSeparators(target)));
    }
    if (!QFile::rename(tmp, target)) {
        if (hadOld)
            QFile::rename(old, target);
        QFile::remove(tmp);
        reopenOld();
        return failed(QStringLiteral("%1 tidak dapat ditulis.").arg(QDir::toNativeSeparators(target)));
    }
    if (conn) {
        try {
            conn->reopen();
        } catch (const DbError& e) {
            QFile::remove(target);
            if (hadOld)
                QFile::rename(old, target);
            reopenOld();
            return failed(e.text());
        }
    }
    QFile::remove(old);
    // The card layout in memory came from the old file.
    discardSharedLayout();
    return {RestoreOutcome::Restored, QString()};
}

// ---- The window ------------------------------------------------------------

Frmrestore::Frmrestore(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Restore"));
    setObjectName(QStringLiteral("Frmrestore"));

    picture1_ = new QLabel(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    const QPixmap pic = restorePicture(QSize(96, 96));
    picture1_->setPixmap(pic);
    picture1_->setFixedSize(pic.size());

    auto* label14 = new QLabel(QStringLiteral("Restore Database"), this);
    label14->setObjectName(QStringLiteral("Label14"));
    QFont big = label14->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    label14->setFont(big);

    auto* label1 = new QLabel(QStringLiteral("Pilih file database"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setMinimumWidth(300);
    label1->setBuddy(text1_);

    command1_ = new QPushButton(QStringLiteral("..."), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    QFont bold = command1_->font();
    bold.setBold(true);
    command1_->setFont(bold);
    command1_->setFixedWidth(36);
    cmdRestore_ = new QPushButton(QStringLiteral("Restore"), this);
    cmdRestore_->setObjectName(QStringLiteral("cmdrestore"));
    command2_ = new QPushButton(QStringLiteral("Tutup"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {command1_, cmdRestore_, command2_})
        b->setAutoDefault(false);
    cmdRestore_->setMinimumWidth(84);
    command2_->setMinimumWidth(84);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(text1_, 1);
    fileRow->addWidget(command1_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdRestore_);
    buttons->addWidget(command2_);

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
    main->addWidget(picture1_, 0, Qt::AlignTop);
    main->addLayout(right, 1);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(command1_, &QPushButton::clicked, this, &Frmrestore::onChoose);
    connect(cmdRestore_, &QPushButton::clicked, this, &Frmrestore::onRestore);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);
}

void Frmrestore::onChoose()
{
    // Like the open dialog of old, a cancel leaves its last file name, which
    // the box then shows again.
    const QString chosen = prompts().openFile(this, QStringLiteral("Pilih  Database"),
                                              QStringLiteral("Acces File (*.mdb)"), QString());
    if (!chosen.isEmpty())
        dialogFileName_ = chosen;
    text1_->setText(dialogFileName_);
}

void Frmrestore::onRestore()
{
    const QString source = text1_->text();
    if (source.isEmpty()) {
        msgBox(this, QStringLiteral("Pilih File database terlebihdahulu"), MsgIcon::Information,
               QStringLiteral("Restore"));
        return;
    }
    const RestoreResult r = restoreDatabaseFrom(source);
    switch (r.outcome) {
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

void Frmrestore::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void openRestoreWindow(QWidget* owner)
{
    Frmrestore w(owner);
    w.exec();
}

} // namespace lumadex
