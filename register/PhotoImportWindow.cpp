/*
 * The "Import Foto" window. The user picks a folder; onImport plans it and hands the plan to a
 * PhotoImportRun owned by the window, and onImportEnded reports the outcome and deletes the run.
 * While run_ is set, the buttons and the folder box are greyed and the wait cursor shows. A
 * progress dialog appears only after progressDelay_'s 400 ms, and it steps aside while the run
 * asks whether to continue after a failed photo. Closing the window cancels a running import
 * without any message.
 */
#include "register/PhotoImportWindow.h"

#include "platform/ui/FormTable.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/Prompts.h"
#include "register/PhotoImport.h"
#include "register/RegisterLog.h"
#include "shell/FolderPicker.h"
#include "shell/KeyFieldCaption.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <limits>

namespace lumadex {

namespace {

using form::Kind;
namespace n = photoimportwindow;

constexpr form::Font kFont = {"Trebuchet MS", 8.25};

const form::Window kWindow = {n::Window, "Import Foto", 7920, 3090, kFont};
// Label2 keeps within the window (two lines) where its design width ran
// past the window's edge and cut its text.
const form::Control kControls[] = {
    {n::Label9, Kind::Label, "Untuk Import Foto Ke Database", 120, 240, 7215, 615, {"Arial Black", 14.25, true},
     form::NoFocus},
    {n::Label2, Kind::Label,
     "Pilih Folder dimana Anda menyimpan file Foto lalu klik import untuk memasukkan foto kedalam database", 120,
     720, 7680, 615, kFont, form::WordWrap | form::NoFocus},
    {n::Label1, Kind::Label, "Nama Folder", 240, 1560, 1815, 255, kFont, form::NoFocus},
    {n::Text1, Kind::TextBox, "", 1680, 1560, 4695, 375, kFont},
    {n::Cmdopen, Kind::Button, "Buka Folder", 6480, 1560, 1095, 375, kFont},
    {n::Cmdimport, Kind::Button, "Import", 6480, 2040, 1095, 375, kFont},
    {n::Cmdtutup, Kind::Button, "Tutup", 6480, 2520, 1095, 375, kFont},
    {n::Label3, Kind::Label, "", 1680, 2160, 4695, 615, kFont, form::WordWrap | form::NoFocus},
};

const QString kErrorTitle = QStringLiteral("Error");

} // namespace

PhotoImportWindow::PhotoImportWindow(ImportHooks hooks, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , hooks_(std::move(hooks))
{
    // An unset showList falls back to showImportList, so onImportEnded can call it without a
    // check.
    if (!hooks_.showList)
        hooks_.showList = showImportList;
    form::build(this, kWindow, kControls);
    form::centreWhenFirstShown(this);
    folder_ = form::find<QLineEdit>(this, n::Text1);

    auto* heading = form::find<QLabel>(this, n::Label9);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, kHeadingColour);
    heading->setPalette(palette);

    const auto button = [this](const char* name) { return form::find<QPushButton>(this, name); };
    button(n::Cmdopen)->setToolTip(QStringLiteral("Memilih Folder Yang bersisi foto"));
    button(n::Cmdimport)->setToolTip(QStringLiteral("Import foto kedalam database"));
    button(n::Cmdtutup)->setToolTip(QStringLiteral("Tekan Untuk Keluar"));
    connect(button(n::Cmdopen), &QPushButton::clicked, this, &PhotoImportWindow::onOpenFolder);
    connect(button(n::Cmdimport), &QPushButton::clicked, this, &PhotoImportWindow::onImport);
    connect(button(n::Cmdtutup), &QPushButton::clicked, this, &QDialog::close);
    busyControls_.emplace(
        std::initializer_list<QWidget*>{button(n::Cmdopen), button(n::Cmdimport), button(n::Cmdtutup), folder_});

    // The progress shows after a moment, never by itself while a question
    // waits, and never once the import has ended.
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(400);
    // The timer shows only a progress that still exists and is not set aside for a question. A
    // timeout that falls during a question is made up for by the question's lambda.
    connect(progressDelay_, &QTimer::timeout, this, [this] {
        if (progress_ && !asking_)
            progress_->show();
    });

    // The note names the key field by its caption; a caption that cannot be
    // read is told, never replaced by the design name.
    QString unread;
    auto* note = form::find<QLabel>(this, n::Label3);
    // On failure readKeyFieldCaption fills unread, which is shown both in the note, its line
    // breaks made spaces, and in an error box.
    if (const std::optional<QString> caption = readKeyFieldCaption(&unread)) {
        note->setText(QStringLiteral("Catatatan : Nama File foto harus sama dengan ") + *caption
                      + QStringLiteral(" masing-masing siswa dan berformat *.jpg."));
    } else {
        note->setText(QStringLiteral("Catatatan : ") + QString(unread).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        msgBox(this, unread, MsgIcon::Critical, kErrorTitle);
    }
}

PhotoImportWindow::~PhotoImportWindow() = default;

void PhotoImportWindow::onOpenFolder()
{
    const QString chosen = browseForFolder(this);
    if (!chosen.isEmpty())
        folder_->setText(chosen);
}

void PhotoImportWindow::onImport()
{
    // A run still under way ignores another click; run_ is cleared only by onImportEnded or
    // closeEvent.
    if (run_)
        return;
    const QString folder = folder_->text();
    if (folder.isEmpty()) {
        msgBox(this, QStringLiteral("pilih folder terlebih dahulu"), MsgIcon::Exclamation);
        return;
    }
    PhotoImportPlan plan;
    QString error;
    // A folder that is missing, is not a folder or cannot be read is reported, and no run is made.
    if (!planPhotoImport(folder, &plan, &error)) {
        qCWarning(lcRegister) << "photo import from" << folder << "not started:" << error;
        msgBox(this, error, MsgIcon::None, kErrorTitle);
        return;
    }
    qCInfo(lcRegister) << "photo import from" << folder << ":" << plan.files.size() << "pictures,"
                       << plan.unsafe.size() << "unsafe names";

    run_ = new PhotoImportRun(std::move(plan), [this](const QString& reason) {
        // The progress stands aside while the question waits: it would
        // cover the question and block its buttons.
        asking_ = true;
        const bool progressShown = progress_ && progress_->isVisible();
        if (progressShown)
            progress_->hide();
        // msgBox runs a nested event loop in which more pictures finish; writeReady's writing_
        // guard keeps them waiting until the answer.
        const bool goOn = msgBox(this, reason + QStringLiteral("\nContinue?"), MsgIcon::None, kErrorTitle,
                                 MsgButtons::YesNo)
            == MsgResult::Yes;
        asking_ = false;
        // Back once its moment has come (also when it came during the question).
        if (progress_ && (progressShown || !progressDelay_->isActive()))
            progress_->show();
        return goOn;
    }, this);
    // The maximum is at least 1 so that an empty plan does not give a 0..0 range, which
    // QProgressDialog shows as a busy bar.
    progress_ = new QProgressDialog(QStringLiteral("Mengimport foto ..."), QStringLiteral("Batal"), 0,
                                    std::max(1, run_->total()), this);
    progress_->setWindowTitle(windowTitle());
    progress_->setWindowModality(Qt::WindowModal);
    // Shown by progressDelay_ alone.
    progress_->setMinimumDuration(std::numeric_limits<int>::max());
    // With no auto close or reset, the dialog stays at its last value until endProgress discards
    // it, instead of hiding itself when the count reaches the maximum.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    progressDelay_->start();
    connect(progress_, &QProgressDialog::canceled, this, &PhotoImportWindow::cancelImport);
    // setValue takes only the first argument of progressed, so the bar follows done: 3 of 10 files
    // handled gives 3.
    connect(run_, &PhotoImportRun::progressed, progress_, &QProgressDialog::setValue);
    connect(run_, &PhotoImportRun::finished, this, &PhotoImportWindow::onImportEnded);
    setBusy(true);
    run_->start();
}

void PhotoImportWindow::cancelImport()
{
    if (run_)
        run_->cancel();
}

void PhotoImportWindow::onImportEnded()
{
    // run_ is cleared first, so a click during the messages below may start a new run. The old run
    // is deleted only after this slot returns, so its counters can still be read here.
    PhotoImportRun* run = run_;
    run_ = nullptr;
    endProgress();
    setBusy(false);
    run->deleteLater();
    qCInfo(lcRegister) << "photo import:" << run->written() << "of" << run->total() << "written"
                       << (run->cancelled() ? "(cancelled)" : run->stopped() ? "(stopped)" : "");

    // A cancelled run reports how many photos were written, e.g. "3 dari 10". A run stopped by a
    // No to the question shows nothing more. Only a complete run reports success and lists the
    // files not imported.
    if (run->cancelled()) {
        msgBox(this, QStringLiteral("Import foto dibatalkan.\n%1 dari %2 foto sudah diimport.")
                         .arg(run->written())
                         .arg(run->total()),
               MsgIcon::Exclamation, windowTitle());
    } else if (!run->stopped()) {
        msgBox(this, QStringLiteral("Foto Berhasil di import"), MsgIcon::Information);
        const QStringList notImported = run->notImported();
        if (!notImported.isEmpty())
            hooks_.showList(this, QStringLiteral("Foto yang tidak diimport"),
                            QStringLiteral("File berikut tidak diimport:"), notImported);
    }
}

void PhotoImportWindow::endProgress()
{
    // Nothing shows the progress again; it is gone before any message.
    progressDelay_->stop();
    discardProgress(progress_.data());
    progress_ = nullptr;
}

void PhotoImportWindow::setBusy(bool busy)
{
    // Each busy call is paired with a not-busy one from onImportEnded or closeEvent, which keeps
    // the override cursor stack balanced.
    busyControls_->setBusy(busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void PhotoImportWindow::paintEvent(QPaintEvent* event)
{
    // The window's background: a soft wash from the top left.
    QPainter p(this);
    QLinearGradient wash(0, 0, width(), height());
    wash.setColorAt(0, QColor(222, 234, 248));
    wash.setColorAt(1, QColor(250, 251, 253));
    // The wash is painted before the dialog's own painting, so that painting goes on top of it.
    p.fillRect(rect(), wash);
    QDialog::paintEvent(event);
}

void PhotoImportWindow::closeEvent(QCloseEvent* event)
{
    // Closing stops a running import quietly; what was written stays.
    if (run_) {
        // Disconnecting first keeps the finished signal, which cancel may emit at once, from
        // reaching onImportEnded, so no message appears while closing.
        run_->disconnect(this);
        run_->cancel();
        run_->deleteLater();
        run_ = nullptr;
        endProgress();
        setBusy(false);
    }
    QDialog::closeEvent(event);
}

void openPhotoImport(QWidget* owner, const ImportHooks& hooks)
{
    // exec blocks until the window closes. The window lives on the stack, so it and the run it
    // owns go when this returns.
    PhotoImportWindow window(hooks, owner);
    window.exec();
}

} // namespace lumadex
