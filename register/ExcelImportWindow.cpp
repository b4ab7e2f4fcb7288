/*
 * A fixed-size dialog that previews a filled import workbook and then imports it. "Browser" starts
 * readPreview on a worker thread through QtConcurrent, sharing a cancel flag and a progress count
 * from 0 to 1000 with it. A timer copies that count into a window-modal progress dialog, and the
 * future watcher's finished signal leads to onReadingEnded, which fills the list or explains the
 * failure. While a reading runs the three action buttons are busy, and onBrowse and onImport
 * return at once; closing or destroying the window cancels the reading and waits for it. "Import"
 * rebuilds a preview from the list's rows and the raw numbers kept beside them, and passes it to
 * importStudents.
 */
#include "register/ExcelImportWindow.h"

#include "platform/Database.h"
#include "platform/FileOpener.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/Prompts.h"
#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"
#include "register/RegisterLog.h"
#include "register/StudentExport.h"
#include "shell/StudentRecords.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace lumadex {

namespace {

using form::Kind;
namespace n = excelimportwindow;

constexpr form::Font kFont = {"Trebuchet MS", 9};
const QString kImportTitle = QStringLiteral("Import");

const form::Window kWindow = {n::Window, "Import File Excel", 12975, 7935};
const form::Control kControls[] = {
    {n::Label9, Kind::Label, "Digunakan Untuk Import File Excel", 240, 0, 7215, 615, {"Arial Black", 12, true},
     form::NoFocus},
    {n::Label1, Kind::Label,
     "Untuk Import file Excel, Gunakan File Excel 2003/2007. Jika Anda Menggunakan Excel 2010, sebelum di import "
     "save as terlebih dahulu menjadi format axcel 2003/2007",
     240, 360, 9255, 495, kFont, form::WordWrap | form::NoFocus},
    {n::Labelpath, Kind::Label, "File Name", 240, 1080, 975, 375, kFont, form::NoFocus},
    {n::Textpath, Kind::TextBox, "", 1200, 960, 5175, 375},
    {n::CmdCariFileExcel, Kind::Button, "Browser", 6720, 960, 975, 375, kFont},
    {n::CmdImportToAccess, Kind::Button, "Import ", 7800, 960, 975, 375, kFont},
    {n::Command2, Kind::Button, "Buat Form Import", 8880, 960, 1815, 375, kFont},
    {n::Command1, Kind::Button, "Tutup", 10800, 960, 1095, 375, kFont},
    {n::LvwList, Kind::Custom, "", 240, 1440, 12495, 6255},
};

// Column widths of the preview in twips: "No", the ten fields, "Filter".
constexpr int kColumnWidths[kImportColumns] = {750, 1250, 1250, 2500, 1500, 1500, 1500, 1000, 1000, 1000, 1000, 1000};

// What the columns are called when the caption tables cannot be read.
const char* const kColumnNames[10] = {"NIS", "nisn", "Nama", "ttl", "agama", "kelamin", "alamat", "kelas",
                                      "textdata8", "textdata9"};

// Runs on the worker thread. The callback stores the share done scaled by 1000 (0.25 becomes 250)
// and asks to go on only while cancel is unset. A cancel surfaces as a WorkbookError whose fault
// is Cancelled, which leaves read false so that onReadingEnded shows no message.
PreviewReading readPreview(const QString& path, std::shared_ptr<std::atomic_bool> cancel,
                           std::shared_ptr<std::atomic_int> progress)
{
    PreviewReading r;
    try {
        r.preview = readImportPreview(path, [&](double done) {
            progress->store(int(done * 1000));
            return !cancel->load();
        });
        r.read = true;
    } catch (const WorkbookError& e) {
        r.cancelled = e.fault() == WorkbookFault::Cancelled;
        r.reason = e.reason();
    } catch (const std::bad_alloc&) {
        r.reason = QStringLiteral("memori tidak cukup untuk membaca file ini");
    }
    return r;
}

} // namespace

// The flags leave a title and close button with a fixed size. Hooks left unset fall back to the
// desktop opener and showImportList.
ExcelImportWindow::ExcelImportWindow(ImportHooks hooks, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , hooks_(std::move(hooks))
{
    if (!hooks_.opener)
        hooks_.opener = &desktopFileOpener();
    if (!hooks_.showList)
        hooks_.showList = showImportList;
    form::centreWhenFirstShown(this);
    // The factory is used for the Custom kind; LvwList is the one Custom control here, so it
    // becomes a ListView.
    form::build(this, kWindow, kControls,
                [](const form::Control&, QWidget* parent) -> QWidget* { return new ListView(parent); });
    list_ = form::find<ListView>(this, n::LvwList);
    path_ = form::find<QLineEdit>(this, n::Textpath);

    auto* heading = form::find<QLabel>(this, n::Label9);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, kHeadingColour);
    heading->setPalette(palette);

    const auto button = [this](const char* name) { return form::find<QPushButton>(this, name); };
    connect(button(n::Command2), &QPushButton::clicked, this, &ExcelImportWindow::onTemplate);
    connect(button(n::CmdCariFileExcel), &QPushButton::clicked, this, &ExcelImportWindow::onBrowse);
    connect(button(n::CmdImportToAccess), &QPushButton::clicked, this, &ExcelImportWindow::onImport);
    connect(button(n::Command1), &QPushButton::clicked, this, &QDialog::close);
    // "Tutup" is not among the busy controls, so the window can still be closed during a reading;
    // closeEvent then stops it.
    busyControls_.emplace(std::initializer_list<QWidget*>{button(n::CmdCariFileExcel), button(n::CmdImportToAccess),
                                                           button(n::Command2)});
    connect(&watcher_, &QFutureWatcher<PreviewReading>::finished, this, &ExcelImportWindow::onReadingEnded);

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(50);
    // Polls every 50 ms and clamps to 999, so the bar stays just short of its maximum of 1000
    // while the dialog lasts.
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (progressDialog_ && progress_)
            progressDialog_->setValue(std::min(999, progress_->load()));
    });

    setupColumns();
}

ExcelImportWindow::~ExcelImportWindow()
{
    // Cancels and waits, so the worker has returned before the window is destroyed.
    stopReading();
}

void ExcelImportWindow::stopReading()
{
    // A reading under way stops first; nothing of it is kept.
    if (isReading()) {
        cancelReading();
        watcher_.waitForFinished();
    }
}

void ExcelImportWindow::setupColumns()
{
    // On failure the ASCII kColumnNames stand in, after the critical message. captions_ later
    // gives the number caption (0) for the export check and the number and name captions (0 and 2)
    // for the import's skipped lines.
    try {
        captions_ = studentFieldCaptions(dbConnection());
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "field captions cannot be read:" << e.text();
        msgBox(this, fieldCaptionsUnreadText(databaseErrorText(e)), MsgIcon::Critical,
               QStringLiteral("Error"));
        captions_.clear();
        for (const char* name : kColumnNames)
            captions_ << QString::fromLatin1(name);
    }
    const QStringList headers = importTemplateHeaders(captions_);
    QVector<ListView::Column> columns;
    for (int c = 0; c < kImportColumns; ++c)
        columns.append({headers.value(c), kColumnWidths[c]});
    list_->setColumns(columns);
}

void ExcelImportWindow::onTemplate()
{
    QString path;
    try {
        // Captions are read again rather than taken from captions_, so when they cannot be read no
        // template is written.
        const QStringList headers = importTemplateHeaders(studentFieldCaptions(dbConnection()));
        path = newTemplatePath(userDocumentsFolder());
        writeImportTemplate(path, headers);
    } catch (const DbError& e) {
        qCWarning(lcRegister) << "import template: captions not read:" << e.text();
        msgBox(this, fieldCaptionsUnreadText(databaseErrorText(e)));
        return;
    } catch (const XlsxError& e) {
        // path is declared before the try so this line can name the file that failed.
        qCWarning(lcRegister) << "import template" << path << "not written:" << e.code() << e.description();
        msgBox(this, e.description());
        return;
    }
    openWrittenWorkbook(this, path, *hooks_.opener, windowTitle());
}

void ExcelImportWindow::onBrowse()
{
    // Ignored while a reading runs, as onImport is.
    if (isReading())
        return;
    const QString chosen = prompts().openFile(this, QStringLiteral("Pilih File Excel"),
                                              QStringLiteral("Excel (*.xls *.xlsx *.XLS *.XLSX)"), chosen_);
    // The dialog keeps the file chosen last: cancelling gives it back, and
    // the list stays as it is.
    if (chosen.isEmpty()) {
        path_->setText(chosen_);
        return;
    }
    chosen_ = chosen;
    path_->setText(chosen);
    startReading(chosen);
}

void ExcelImportWindow::startReading(const QString& path)
{
    // The list and the numbers are emptied first, so a failed, cancelled or refused reading leaves
    // nothing importable.
    list_->clear();
    numbers_.clear();
    readingPath_ = path;
    // A fresh flag and counter for each reading, so an earlier cancel cannot stop this one.
    cancel_ = std::make_shared<std::atomic_bool>(false);
    progress_ = std::make_shared<std::atomic_int>(0);
    setBusy(true);

    progressDialog_ = new QProgressDialog(QStringLiteral("Membaca %1 ...").arg(QFileInfo(path).fileName()),
                                          QStringLiteral("Batal"), 0, 1000, this);
    progressDialog_->setWindowTitle(windowTitle());
    progressDialog_->setWindowModality(Qt::WindowModal);
    progressDialog_->setMinimumDuration(400);
    progressDialog_->setAutoClose(false);
    progressDialog_->setAutoReset(false);
    connect(progressDialog_, &QProgressDialog::canceled, this, &ExcelImportWindow::cancelReading);
    progressDialog_->setValue(0);
    progressTimer_->start();

    watcher_.setFuture(QtConcurrent::run(readPreview, path, cancel_, progress_));
}

void ExcelImportWindow::cancelReading()
{
    // Only raises the flag; the worker stops at its next progress callback.
    if (cancel_)
        cancel_->store(true);
}

void ExcelImportWindow::onReadingEnded()
{
    progressTimer_->stop();
    // Gone before any message: its own delay would show it over the message.
    discardProgress(std::exchange(progressDialog_, nullptr));
    // Taken out of the future: the rows live on in the list alone.
    PreviewReading r = watcher_.future().takeResult();
    setBusy(false);
    // An export chosen by mistake is refused, and the list stays empty from startReading.
    if (r.read && isStudentExportHeader(r.preview.header, captions_.value(0))) {
        qCInfo(lcRegister) << "preview of" << readingPath_ << "refused: row 1 is the student list's export header";
        msgBox(this, exportNotImportText(readingPath_), MsgIcon::Exclamation, windowTitle());
    } else if (r.read) {
        list_->setRows(std::move(r.preview.rows));
        // numbers_ is kept beside the list because the list's column B holds the cleaned number,
        // while the import cleans the raw one.
        numbers_ = std::move(r.preview.numbers);
    } else if (r.cancelled) {
        qCInfo(lcRegister) << "preview of" << readingPath_ << "cancelled";
    } else {
        qCWarning(lcRegister) << "preview of" << readingPath_ << "failed:" << r.reason;
        msgBox(this,
               QStringLiteral("File \"%1\" tidak dapat dibaca:\n%2.").arg(QDir::toNativeSeparators(readingPath_), r.reason),
               MsgIcon::Exclamation, windowTitle());
    }
}

void ExcelImportWindow::setBusy(bool busy)
{
    busyControls_->setBusy(busy);
}

void ExcelImportWindow::onImport()
{
    if (isReading())
        return;
    // Nothing has been read yet, or the last reading failed or was refused.
    if (list_->count() == 0) {
        msgBox(this, QStringLiteral("Tidak ada data yang akan diimport.\nPilih file Excel dengan tombol \"Browser\" "
                                    "terlebih dahulu."),
               MsgIcon::Exclamation, kImportTitle);
        return;
    }
    ImportPreview rows;
    rows.rows.reserve(std::size_t(list_->count()));
    // The rows are taken back from the list, since onReadingEnded moved the preview rows into it.
    for (int r = 0; r < list_->count(); ++r)
        rows.rows.push_back(list_->rowAt(r));
    rows.numbers = numbers_;

    ImportOutcome outcome;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        outcome = importStudents(dbConnection(), rows, captions_.value(0), captions_.value(2));
    } catch (const DbError& e) {
        // The wait cursor is restored before the message, on this path as on success.
        QApplication::restoreOverrideCursor();
        qCWarning(lcRegister) << "import of" << chosen_ << "failed, nothing added:" << e.text();
        msgBox(this, QStringLiteral("Data gagal diimport, tidak ada data yang ditambahkan.\n") + databaseErrorText(e),
               MsgIcon::Critical, kImportTitle);
        return;
    }
    QApplication::restoreOverrideCursor();
    qCInfo(lcRegister) << "import of" << chosen_ << ":" << outcome.imported << "added," << outcome.existing
                       << "existing," << outcome.repeated << "repeated," << outcome.incomplete << "incomplete";
    const bool offerList = !outcome.skipped.isEmpty();
    // The information icon shows only when at least one student was added. Yes and No are offered
    // only when lines were skipped, and only Yes shows them through the showList hook.
    const MsgResult answer =
        msgBox(this, importSummary(outcome), outcome.imported > 0 ? MsgIcon::Information : MsgIcon::Exclamation,
               kImportTitle, offerList ? MsgButtons::YesNo : MsgButtons::Ok);
    if (offerList && answer == MsgResult::Yes)
        hooks_.showList(this, QStringLiteral("Baris yang dilewati"),
                        QStringLiteral("Baris file %1 yang tidak diimport:").arg(QFileInfo(chosen_).fileName()),
                        outcome.skipped);
}

void ExcelImportWindow::closeEvent(QCloseEvent* event)
{
    // Cancels and waits for a running reading before the window closes.
    stopReading();
    QDialog::closeEvent(event);
}

void openExcelImport(QWidget* owner, const ImportHooks& hooks)
{
    // The window lives on the stack for the modal run; its destructor stops any reading left.
    ExcelImportWindow window(hooks, owner);
    window.exec();
}

} // namespace lumadex
